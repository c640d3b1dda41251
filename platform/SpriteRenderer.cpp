/*
 * Places a sprite's local rectangle in the world and hands the corners to the render context.
 * Drawing and bounds share WorldCorners, so both follow the same flips and transform.
 */
#include "platform/SpriteRenderer.h"

#include <algorithm>

#include "platform/RenderContext.h"
#include "platform/SceneObject.h"

namespace cf {

namespace {
struct Corners {
    // Three corners are enough: the transformed rectangle is a parallelogram, so the fourth
    // follows from them.
    Vector3 bl, br, tl;
};

Corners WorldCorners(const SpriteRenderer& r) {
    Rect l = r.sprite->localRect();
    float x0 = l.x, x1 = l.x + l.w, y0 = l.y, y1 = l.y + l.h;
    // Flips mirror about the pivot, like a negative local scale.
    if (r.flipX) x0 = -x0, x1 = -x1;
    // With pivot y 0 and height 2, the edges 0 and 2 become 0 and -2: the picture hangs below its
    // position.
    if (r.flipY) y0 = -y0, y1 = -y1;
    const Vector3 local[3] = {{x0, y0, 0}, {x1, y0, 0}, {x0, y1, 0}};
    Vector3 world[3];
    r.transform().TransformPoints(local, world, 3);
    return {world[0], world[1], world[2]};
}
}  // namespace

Rect SpriteRenderer::WorldBounds() const {
    if (!sprite) {
        Vector3 p = transform().position();
        return {p.x, p.y, 0, 0};
    }
    Corners c = WorldCorners(*this);
    Vector3 tr = c.br + c.tl - c.bl;
    float xs[4] = {c.bl.x, c.br.x, c.tl.x, tr.x}, ys[4] = {c.bl.y, c.br.y, c.tl.y, tr.y};
    auto [xmin, xmax] = std::minmax_element(xs, xs + 4);
    // Flips and rotation can put any corner outermost, so the box is taken from all four.
    auto [ymin, ymax] = std::minmax_element(ys, ys + 4);
    return {*xmin, *ymin, *xmax - *xmin, *ymax - *ymin};
}

Bounds SpriteRenderer::bounds() const {
    Rect r = WorldBounds();
    float z = transform().position().z;
    return Bounds{{r.x + r.w / 2, r.y + r.h / 2, z}, {r.w / 2, r.h / 2, 0}};
}

void SpriteRenderer::Draw(RenderContext& ctx) {
    // Fully transparent sprites are skipped before any corner is computed.
    if (!sprite || !sprite->texture || color.a <= 0) return;
    Corners c = WorldCorners(*this);
    DrawOptions opt;
    opt.tint = color;
    opt.material = &EffectiveMaterial();
    ctx.DrawSpriteQuad(*sprite, c.bl, c.br, c.tl, opt);
}

}  // namespace cf
