// Small value types shared by the engine and the game: points, whole-number cells, colours,
// rectangles. Plain structs, no hidden state; cheap to copy.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace cf {

// A 2D point or direction. The operators work on each axis by itself, and dividing by zero is left
// to float rules.
struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Exact comparison of both floats, with no tolerance; compare a distance when values were
    // computed.
    constexpr bool operator==(const Vector2&) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Saves the square root; compare it with a squared radius.
    float sqrMagnitude() const { return x * x + y * y; }
    Vector2 normalized() const {
        float m = magnitude();
        // A vector too short to have a reliable direction gives zero instead of dividing by almost
        // nothing. (3, 4) has length 5 and gives (0.6, 0.8).
        return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
    }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    // Unsigned angle in degrees between two directions, 0..180.
    static float Angle(Vector2 a, Vector2 b) {
        float d = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
        // With a zero-length input there is no angle, so the answer is 0 and the division below is
        // skipped.
        if (d < 1e-15f) return 0.f;
        // Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN. For
        // (1, 0) and (0, 2), d is 2 and the dot 0, so the angle is 90.
        float c = std::clamp(Dot(a, b) / d, -1.f, 1.f);
        return std::acos(c) * 57.29578f;
    }
    // t is not clamped: from (0, 0) to (10, 0), t = 1.5 gives (15, 0).
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Converts both ways without a cast: going up sets z to 0, going down drops z, so a round trip
    // through Vector2 loses the depth.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}  // NOLINT: implicit like the host's
    constexpr operator Vector2() const { return {x, y}; }   // NOLINT
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr bool operator==(const Vector3&) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    // Unclamped, as in Vector2.
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
};

struct IntVec2 {
    int x = 0, y = 0;
    constexpr bool operator==(const IntVec2&) const = default;
};

// A whole-number cell position; z is 0 for every cell of a 2D map.
struct IntVec3 {
    int x = 0, y = 0, z = 0;
    constexpr IntVec3() = default;
    constexpr IntVec3(int x_, int y_, int z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr IntVec3 operator+(IntVec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr IntVec3 operator-(IntVec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr bool operator==(const IntVec3&) const = default;
    // The cell that holds a world point: floor on each axis (x = -0.5 lies in cell -1).
    static IntVec3 FloorToCell(Vector3 p) {
        // A plain cast rounds toward zero and would put -2.3 in cell -2; floor gives -3. z is
        // dropped.
        return {static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)), 0};
    }
};

// Cell bounds of a tile layer: the lowest corner and the size in cells.
struct CellBounds {
    IntVec3 position;  // lowest corner (xMin, yMin, zMin)
    IntVec3 size;
    constexpr int xMin() const { return position.x; }
    constexpr int yMin() const { return position.y; }
    // One past the last cell: position 2 with size 3 covers 2, 3 and 4, and xMax is 5.
    constexpr int xMax() const { return position.x + size.x; }  // exclusive
    constexpr int yMax() const { return position.y + size.y; }  // exclusive
    // Tests x and y but not z. A size of zero or less on either axis holds no cell.
    constexpr bool Contains(IntVec3 c) const {
        return c.x >= xMin() && c.x < xMax() && c.y >= yMin() && c.y < yMax();
    }
};

// World-space axis-aligned box given by centre and half-extents.
struct Bounds {
    Vector3 center;
    Vector3 extents;
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.f; }
    // Edges count as inside, and z is ignored although the box stores it.
    bool Contains(Vector3 p) const {
        return p.x >= center.x - extents.x && p.x <= center.x + extents.x &&
               p.y >= center.y - extents.y && p.y <= center.y + extents.y;
    }
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    // All four edges are inside, unlike CellBounds, so a point on a shared edge lies in both
    // neighbours. A negative width or height contains nothing.
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

// Channels are floats with 1 as full; the default is opaque white.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // Blends the four channels alike, without clamping t. Halfway from Clear to White is (0.5,
    // 0.5, 0.5, 0.5), a half-transparent grey, because Clear has black channels.
    static Color Lerp(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                a.a + (b.a - a.a) * t};
    }
};

namespace MathUtil {
constexpr float PI = 3.14159265358979f;
constexpr float Deg2Rad = PI / 180.f;
constexpr float Rad2Deg = 180.f / PI;
inline float Clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}
// Clamps t, unlike the Lerp of the vector and colour types: from 0 to 10, t = 1.5 gives 10.
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline int FloorToInt(float v) {
    return static_cast<int>(std::floor(v));
}
inline int RoundToInt(float v) {
    return static_cast<int>(std::nearbyint(v));
}
}  // namespace MathUtil

}  // namespace cf

// Lets a cell key the standard hash containers. Equality also compares z, so cells with different
// z are different keys.
template <>
struct std::hash<cf::IntVec3> {
    size_t operator()(const cf::IntVec3& v) const noexcept {
        // Going through uint32_t first gives negative coordinates a defined value without sign
        // extension: -1 becomes 4294967295. A different multiplier per axis keeps (1, 2) and (2,
        // 1) apart.
        return (static_cast<size_t>(static_cast<uint32_t>(v.x)) * 73856093u) ^
               (static_cast<size_t>(static_cast<uint32_t>(v.y)) * 19349663u) ^
               (static_cast<size_t>(static_cast<uint32_t>(v.z)) * 83492791u);
    }
};
