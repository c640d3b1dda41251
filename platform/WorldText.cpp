/*
 * Measures and draws a text box placed around the object's position. Both paths turn font points
 * into world units and use the absolute lossy scale, so a mirrored parent never yields a negative
 * size. Bounds come from measuring at one fixed layout size, while drawing picks the pixel height
 * the text has on screen.
 */
#include "platform/WorldText.h"

#include <algorithm>
#include <cmath>

#include "platform/SceneObject.h"
#include "platform/RenderContext.h"

namespace cf {

namespace {
// Text is laid out at this pixel size and scaled to world units: 10 points per unit.
constexpr int kLayoutPx = 64;
constexpr float kPointsPerUnit = 10.f;

// Reads the anchor's value as a cell of a 3x3 grid, so the enum's order matters. Value 5 gives
// column 2, row 1: the box starts a full width left of pos and half a height below it.
Rect Placed(Vector2 pos, Vector2 size, TextAlign anchor) {
    int a = static_cast<int>(anchor), col = a % 3, row = a / 3;
    float x = col == 0 ? pos.x : col == 1 ? pos.x - size.x / 2 : pos.x - size.x;
    float y = row == 0 ? pos.y - size.y : row == 1 ? pos.y - size.y / 2 : pos.y;
    return {x, y, size.x, size.y};
}
}  // namespace

Vector2 WorldText::worldSize() const {
    if (text.empty() || fontSize <= 0) return {0, 0};
    Vector2 px = Graphics::MeasureText(text, kLayoutPx);
    // With fontSize 6 this is 6 / 10 / 64 = 0.009375, so 64 measured pixels span 0.6 units before
    // scaling.
    float unitsPerPx = fontSize / kPointsPerUnit / static_cast<float>(kLayoutPx);
    Vector3 s = transform().lossyScale();
    return {px.x * unitsPerPx * std::fabs(s.x), px.y * unitsPerPx * std::fabs(s.y)};
}

Rect WorldText::WorldBounds() const {
    return Placed(transform().position(), worldSize(), anchor);
}

void WorldText::Draw(RenderContext& ctx) {
    if (text.empty() || fontSize <= 0 || color.a <= 0) return;
    Vector3 s = transform().lossyScale();
    float heightPx = fontSize / kPointsPerUnit * std::fabs(s.y) * ctx.pixelsPerUnit();
    int px = static_cast<int>(std::lround(heightPx));
    if (px < 3) return;  // too small to read; skip rather than rasterise a smudge
    Vector2 at = ctx.WorldToScreen(Vector2(transform().position()));
    Graphics::DrawText(text, Rect{at.x, at.y, 0, 0}, TextStyle{px, color, anchor, false});
}

}  // namespace cf
