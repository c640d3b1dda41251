/*
 * Draws the visible part of a Tilemap. Draw takes the grid's placement from LayoutOf, turns the
 * camera view into a range of cells within the map's bounds, and for each filled cell gets a
 * sprite through SpriteFor and passes a tinted rectangle to the context. The map and the sprites
 * are cached between frames. WorldBounds uses the same layout, so its box and the drawn cells
 * agree.
 */
#include "platform/TilemapRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/Graphics.h"
#include "platform/RenderContext.h"
#include "platform/Resources.h"
#include "platform/SceneObject.h"
#include "platform/Tilemap.h"

namespace cf {

namespace {
Color Mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The map's cell grid in world space: origin of cell (0, 0) and the size of one cell.
struct Layout {
    Vector2 origin;
    Vector2 cell;
};
// Measures the grid by the world distance between neighbouring cells, so the transform's scale and
// the Grid's cell size are both included. A mirrored map gives a negative cell size, which
// WorldBounds and Draw allow for.
Layout LayoutOf(const Tilemap& m) {
    Vector3 o = m.CellToWorld({0, 0, 0});
    Vector3 x = m.CellToWorld({1, 0, 0});
    Vector3 y = m.CellToWorld({0, 1, 0});
    return {{o.x, o.y}, {x.x - o.x, y.y - o.y}};
}
}  // namespace

const Tilemap* TilemapRenderer::map() const {
    if (!m_map && sceneObject()) m_map = sceneObject()->GetComponent<Tilemap>();
    return m_map.get();
}

SpritePtr TilemapRenderer::SpriteFor(const TilePtr& tile) {
    auto it = m_sprites.find(tile.get());
    if (it != m_sprites.end() && it->second.tile.lock() == tile) return it->second.sprite;
    SpritePtr s = tile->sprite.empty() ? nullptr : Resources::LoadSprite(tile->sprite);
    // A null sprite is stored as well, so a tile without a picture is not looked up again each
    // frame.
    m_sprites[tile.get()] = Resolved{tile, s};
    return s;
}

Rect TilemapRenderer::WorldBounds() const {
    const Tilemap* m = map();
    if (!m) return {0, 0, 0, 0};
    CellBounds b = m->cellBounds();
    Layout l = LayoutOf(*m);
    float x0 = l.origin.x + l.cell.x * static_cast<float>(b.xMin());
    float x1 = l.origin.x + l.cell.x * static_cast<float>(b.xMax());
    float y0 = l.origin.y + l.cell.y * static_cast<float>(b.yMin());
    float y1 = l.origin.y + l.cell.y * static_cast<float>(b.yMax());
    return {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
}

void TilemapRenderer::Draw(RenderContext& ctx) {
    // The layers look the same from frame to frame while the camera and the cells stay.
    Graphics::SteadyDraws steady;
    // Reset before the early returns, so a frame that draws nothing reports 0.
    m_cellsDrawn = 0;
    const Tilemap* m = map();
    if (!m || m->tileCount() == 0) return;
    Layout l = LayoutOf(*m);
    // range divides by these sizes.
    if (std::fabs(l.cell.x) < 1e-6f || std::fabs(l.cell.y) < 1e-6f) return;
    CellBounds b = m->cellBounds();
    Rect v = ctx.view();
    // The cells the view touches, clamped to the map.
    auto range = [](float lo, float hi, float origin, float size, int min, int max) {
        float a = (lo - origin) / size, c = (hi - origin) / size;
        if (a > c) std::swap(a, c);
        // The upper end is exclusive: a view from 2.5 to 5.2 over unit cells with origin 0 gives 2
        // to 6, so cells 2 to 5. A view off the map yields an empty range.
        return std::pair<int, int>{std::max(min, static_cast<int>(std::floor(a))),
                                   std::min(max, static_cast<int>(std::floor(c)) + 1)};
    };
    auto [cx0, cx1] = range(v.x, v.x + v.w, l.origin.x, l.cell.x, b.xMin(), b.xMax());
    auto [cy0, cy1] = range(v.y, v.y + v.h, l.origin.y, l.cell.y, b.yMin(), b.yMax());
    const Color tint = Mul(m->color, EffectiveMaterial().color);
    const Material* mat = &EffectiveMaterial();
    for (int y = cy0; y < cy1; ++y)
        for (int x = cx0; x < cx1; ++x) {
            IntVec3 cell{x, y, 0};
            TilePtr tile = m->GetTile(cell);
            if (!tile) continue;
            SpritePtr s = SpriteFor(tile);
            if (!s) continue;
            Color c = Mul(tint, m->GetColor(cell));
            if (c.a <= 0) continue;
            Rect r{l.origin.x + l.cell.x * static_cast<float>(x),
                   l.origin.y + l.cell.y * static_cast<float>(y), l.cell.x, l.cell.y};
            ctx.DrawSpriteRect(*s, r, c, mat);
            ++m_cellsDrawn;
        }
}

}  // namespace cf
