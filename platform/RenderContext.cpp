/*
 * Turns world-space boxes, quads and lines into pixel-space calls on Graphics. The constructor
 * works out the view rectangle and one pixels-per-unit scale, and the later methods map through
 * these stored values, so moving the camera afterwards does not affect a context already made. The
 * drawing helpers return at once while Graphics::IsDrawing() is false.
 */
#include "platform/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Camera.h"
#include "platform/SceneObject.h"

namespace cf {

RenderContext::RenderContext(const Camera* camera, int targetWidth, int targetHeight)
    : m_camera(camera), m_width(targetWidth), m_height(targetHeight) {
    // A camera that cannot give a scale is dropped too, so camera() returning null tells callers
    // to skip world drawing. The scale then keeps its default of 1.
    if (!camera || targetWidth <= 0 || targetHeight <= 0 || camera->orthographicSize <= 0) {
        m_camera = nullptr;
        m_view = {0, 0, 0, 0};
        return;
    }
    Vector3 p = camera->transform().position();
    float h = camera->orthographicSize;
    // The orthographic size is half the view's height. Size 5 on a 1600x800 target gives w = 10, a
    // view of 20 by 10 units and 800 / 10 = 80 pixels per unit on both axes.
    float w = h * static_cast<float>(targetWidth) / static_cast<float>(targetHeight);
    m_view = {p.x - w, p.y - h, 2 * w, 2 * h};
    m_ppu = static_cast<float>(targetHeight) / (2 * h);
}

Rect RenderContext::WorldToScreen(Rect world) const {
    Vector2 a = WorldToScreen(Vector2{world.x, world.y});
    return {a.x, a.y, world.w * m_ppu, world.h * m_ppu};
}

bool RenderContext::IsVisible(Rect b) const {
    // A negative width marks a box that is never culled.
    if (b.w < 0) return true;
    return b.x <= m_view.x + m_view.w && b.x + b.w >= m_view.x && b.y <= m_view.y + m_view.h &&
           b.y + b.h >= m_view.y;
}

void RenderContext::DrawSpriteRect(const Sprite& sprite, Rect world, Color tint,
                                   const Material* material) const {
    if (!Graphics::IsDrawing()) return;
    Vector2 a = WorldToScreen(Vector2{world.x, world.y});
    Vector2 b = WorldToScreen(Vector2{world.x + world.w, world.y + world.h});
    // Rounding both edges, not a position and a size, lets neighbours share an edge: tiles 10.4
    // pixels wide starting at 0 get edges 0, 10 and 21, so one is 10 wide and the next 11.
    float x0 = std::round(a.x), y0 = std::round(a.y), x1 = std::round(b.x), y1 = std::round(b.y);
    DrawOptions opt;
    opt.tint = tint;
    opt.material = material;
    if (x1 < x0) {
        std::swap(x0, x1);
        opt.flipX = true;
    }
    if (y1 < y0) {
        std::swap(y0, y1);
        opt.flipY = true;
    }
    Graphics::DrawSprite(sprite, Rect{x0, y0, x1 - x0, y1 - y0}, opt);
}

void RenderContext::DrawSpriteQuad(const Sprite& sprite, Vector2 bl, Vector2 br, Vector2 tl,
                                   const DrawOptions& opt) const {
    if (!Graphics::IsDrawing()) return;
    Vector2 o = WorldToScreen(bl);
    Vector2 u = WorldToScreen(br) - o;
    Vector2 v = WorldToScreen(tl) - o;
    float w = u.magnitude(), h = v.magnitude();
    // A side this short has no dependable direction to take the angle from.
    if (w < 1e-3f || h < 1e-3f) return;
    // Corners turning clockwise mean a mirror: draw flipped and measure the turn from the
    // picture's mirrored x axis, so a mirrored upright sprite stays upright.
    bool mirrored = u.x * v.y - u.y * v.x < 0;
    // With u = (-10, 0) and v = (0, 20) the cross product is -200, so the axis becomes (10, 0):
    // angle 0, drawn flipped.
    Vector2 axis = mirrored ? -u : u;
    float angle = std::atan2(axis.y, axis.x) * MathUtil::Rad2Deg;
    Vector2 c = o + (u + v) * 0.5f;
    DrawOptions d = opt;
    // Two flips cancel: a sprite already flipped comes out unflipped in a mirrored frame.
    d.flipX = opt.flipX != mirrored;
    d.pivot = {0.5f, 0.5f};
    d.rotation = std::fabs(angle) < 0.01f ? 0.f : angle;
    if (d.rotation == 0) {
        // Upright: snap to whole pixels like tiles, so sprites do not shimmer while panning.
        float x0 = std::round(c.x - w / 2), y0 = std::round(c.y - h / 2);
        float x1 = std::round(c.x + w / 2), y1 = std::round(c.y + h / 2);
        Graphics::DrawSprite(sprite, Rect{x0, y0, x1 - x0, y1 - y0}, d);
        return;
    }
    Graphics::DrawSprite(sprite, Rect{c.x - w / 2, c.y - h / 2, w, h}, d);
}

void RenderContext::DrawPolyline(const Vector2* points, const float* widths, const Color* colors,
                                 int count, bool loop, Color tint) const {
    if (!Graphics::IsDrawing() || count < 2) return;
    auto mul = [&](Color c) {
        return Color{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
    };
    std::vector<Vertex> tris;
    tris.reserve(static_cast<size_t>(count + 1) * 6);
    int segments = loop ? count : count - 1;
    for (int i = 0; i < segments; ++i) {
        int j = (i + 1) % count;
        Vector2 a = WorldToScreen(points[i]), b = WorldToScreen(points[j]);
        Vector2 d = b - a;
        float len = d.magnitude();
        // Coinciding points have no direction, and dividing by their distance would spoil the
        // vertices.
        if (len < 1e-4f) continue;
        Vector2 dir = d / len;
        // Half the width in pixels, from a full width of at least 1: 0.005 units at 80 per unit is
        // 0.4, raised to 1, so 0.5 each side.
        float wa = std::max(widths[i] * m_ppu, 1.f) * 0.5f;
        float wb = std::max(widths[j] * m_ppu, 1.f) * 0.5f;
        // Interior joints overlap by half a width so corners close without gaps.
        bool joinA = loop || i > 0, joinB = loop || j < count - 1;
        if (joinA) a = a - dir * wa;
        if (joinB) b = b + dir * wb;
        Vector2 n{-dir.y, dir.x};
        Color ca = mul(colors[i]), cb = mul(colors[j]);
        Vertex a0{a + n * wa, ca, {}}, a1{a - n * wa, ca, {}};
        Vertex b0{b + n * wb, cb, {}}, b1{b - n * wb, cb, {}};
        tris.insert(tris.end(), {a0, a1, b1, a0, b1, b0});
    }
    Graphics::DrawTriangles(tris.data(), static_cast<int>(tris.size()), nullptr);
}

}  // namespace cf
