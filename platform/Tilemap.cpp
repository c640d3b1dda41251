/*
 * Stores a layer's tiles in a row-by-row array over the box m_store, while m_bounds is the box
 * callers see. A write goes from SetTile to Reach, which enlarges the array when needed, and then
 * to Acquire and Release, which keep the palette's use counts equal to the number of cells showing
 * each tile. Readers go through Find and treat a cell outside the array like an empty one.
 * Conversions between cells and world points scale by the Grid's cell size and apply the
 * transform.
 */
#include "platform/Tilemap.h"

#include <algorithm>
#include <cmath>

#include "platform/SceneObject.h"
#include "platform/Grid.h"

namespace cf {

namespace {
bool IsEmpty(const CellBounds& b) {
    return b.size.x <= 0 || b.size.y <= 0;
}

CellBounds Span(int x0, int y0, int x1, int y1) {  // x1, y1 exclusive
    return {{x0, y0, 0}, {x1 - x0, y1 - y0, 1}};
}

CellBounds Union(const CellBounds& b, IntVec3 c) {
    // An empty box has no corner worth keeping, so the first cell replaces it instead of
    // stretching it from (0, 0).
    if (IsEmpty(b)) return Span(c.x, c.y, c.x + 1, c.y + 1);
    return Span(std::min(b.xMin(), c.x), std::min(b.yMin(), c.y), std::max(b.xMax(), c.x + 1),
                std::max(b.yMax(), c.y + 1));
}
}  // namespace

const Tilemap::Cell* Tilemap::Find(IntVec3 c) const {
    if (!m_store.Contains(c)) return nullptr;
    // Row by row: with a store that starts at (-2, -1) and is 4 cells wide, cell (0, 1) has index
    // 2 * 4 + 2 = 10.
    size_t i = static_cast<size_t>(c.y - m_store.yMin()) * static_cast<size_t>(m_store.size.x) +
               static_cast<size_t>(c.x - m_store.xMin());
    return &m_cells[i];
}

Tilemap::Cell* Tilemap::Find(IntVec3 c) {
    return const_cast<Cell*>(static_cast<const Tilemap*>(this)->Find(c));
}

// Copies tiles by cell position, since an index means another cell once the origin or width
// changes. Tiles outside the new box are dropped without Release or a change to m_tileCount, so
// callers must clear them first.
void Tilemap::Reallocate(CellBounds store) {
    std::vector<Cell> cells(static_cast<size_t>(store.size.x) * static_cast<size_t>(store.size.y));
    for (int y = m_store.yMin(); y < m_store.yMax(); ++y)
        for (int x = m_store.xMin(); x < m_store.xMax(); ++x) {
            const Cell& from = *Find({x, y});
            if (from.tile < 0 || !store.Contains({x, y})) continue;
            size_t i = static_cast<size_t>(y - store.yMin()) * static_cast<size_t>(store.size.x) +
                       static_cast<size_t>(x - store.xMin());
            cells[i] = from;
        }
    m_cells = std::move(cells);
    m_store = store;
}

Tilemap::Cell& Tilemap::Reach(IntVec3 c) {
    if (Cell* cell = Find(c)) return *cell;
    CellBounds want = Union(m_store, c);
    if (!IsEmpty(m_store)) {
        // Grow by at least the current size on the side that ran out, so painting a map cell by
        // cell reallocates O(log n) times.
        int growX = want.size.x > m_store.size.x ? m_store.size.x : 0;
        int growY = want.size.y > m_store.size.y ? m_store.size.y : 0;
        // Only the side the cell lies beyond gets the extra room: with x from 0 to 4 (exclusive)
        // and a cell at x = 4, want is 0 to 5, growX is 4 and the new range is 0 to 9.
        int x0 = c.x < m_store.xMin() ? want.xMin() - growX : want.xMin();
        int x1 = c.x >= m_store.xMax() ? want.xMax() + growX : want.xMax();
        int y0 = c.y < m_store.yMin() ? want.yMin() - growY : want.yMin();
        int y1 = c.y >= m_store.yMax() ? want.yMax() + growY : want.yMax();
        want = Span(x0, y0, x1, y1);
    }
    Reallocate(want);
    return *Find(c);
}

int32_t Tilemap::Acquire(const TilePtr& tile) {
    auto it = m_paletteIndex.find(tile.get());
    int32_t index;
    if (it != m_paletteIndex.end()) {
        index = it->second;
    } else {
        if (!m_freePalette.empty()) {
            index = m_freePalette.back();
            m_freePalette.pop_back();
        } else {
            index = static_cast<int32_t>(m_palette.size());
            m_palette.emplace_back();
        }
        // Owning the tile here keeps its address from being reused while it is a key in
        // m_paletteIndex.
        m_palette[static_cast<size_t>(index)].tile = tile;
        m_paletteIndex.emplace(tile.get(), index);
    }
    ++m_palette[static_cast<size_t>(index)].uses;
    return index;
}

void Tilemap::Release(int32_t index) {
    PaletteEntry& e = m_palette[static_cast<size_t>(index)];
    if (--e.uses > 0) return;
    // The key comes from the pointer, so the erase has to precede the reset. The slot itself
    // stays, because cells refer to the palette by index.
    m_paletteIndex.erase(e.tile.get());
    e.tile.reset();
    m_freePalette.push_back(index);
}

bool Tilemap::HasTile(IntVec3 cell) const {
    const Cell* c = Find(cell);
    return c && c->tile >= 0;
}

TilePtr Tilemap::GetTile(IntVec3 cell) const {
    const Cell* c = Find(cell);
    return c && c->tile >= 0 ? m_palette[static_cast<size_t>(c->tile)].tile : nullptr;
}

void Tilemap::SetTile(IntVec3 cell, TilePtr tile) {
    cell.z = 0;
    if (!tile) {
        Cell* c = Find(cell);
        if (!c || c->tile < 0) return;
        Release(c->tile);
        *c = Cell{};
        --m_tileCount;
        return;
    }
    Cell& c = Reach(cell);
    // Taking the new use before giving up the old one keeps the entry when a cell gets the tile it
    // already has: uses goes 1, 2, 1.
    int32_t index = Acquire(tile);
    if (c.tile >= 0)
        Release(c.tile);
    else
        ++m_tileCount;
    c.tile = index;
    // Copied per cell, so writing the same tile again also undoes colour and flag changes made to
    // the cell.
    c.flags = tile->flags;
    c.color = tile->color;
    m_bounds = Union(m_bounds, cell);
}

void Tilemap::ClearAllTiles() {
    m_cells.clear();
    m_store = {};
    m_bounds = {};
    m_palette.clear();
    m_freePalette.clear();
    m_paletteIndex.clear();
    m_tileCount = 0;
}

TileFlags Tilemap::GetTileFlags(IntVec3 cell) const {
    const Cell* c = Find(cell);
    return c && c->tile >= 0 ? c->flags : TileFlags::None;
}

void Tilemap::SetTileFlags(IntVec3 cell, TileFlags flags) {
    Cell* c = Find(cell);
    if (c && c->tile >= 0) c->flags = flags;
}

void Tilemap::RemoveTileFlags(IntVec3 cell, TileFlags flags) {
    Cell* c = Find(cell);
    if (c && c->tile >= 0) c->flags = c->flags & ~flags;
}

Color Tilemap::GetColor(IntVec3 cell) const {
    const Cell* c = Find(cell);
    return c && c->tile >= 0 ? c->color : Color::White();
}

void Tilemap::SetColor(IntVec3 cell, Color color) {
    Cell* c = Find(cell);
    if (c && c->tile >= 0 && !HasFlag(c->flags, TileFlags::LockColor)) c->color = color;
}

void Tilemap::CompressBounds() {
    CellBounds used;
    for (int y = m_store.yMin(); y < m_store.yMax(); ++y)
        for (int x = m_store.xMin(); x < m_store.xMax(); ++x)
            if (Find({x, y})->tile >= 0) used = Union(used, {x, y});
    m_bounds = used;
}

void Tilemap::SetCellBounds(CellBounds bounds) {
    bounds.position.z = 0;
    bounds.size.z = IsEmpty(bounds) ? 0 : 1;
    // Must run before Reallocate, while the dropped cells still exist, so that ClearTile settles
    // the use counts and m_tileCount.
    for (int y = m_store.yMin(); y < m_store.yMax(); ++y)
        for (int x = m_store.xMin(); x < m_store.xMax(); ++x)
            if (!bounds.Contains({x, y})) ClearTile({x, y});
    m_bounds = IsEmpty(bounds) ? CellBounds{} : bounds;
    if (!IsEmpty(bounds)) Reallocate(bounds);
}

const Grid* Tilemap::layoutGrid() const {
    if (!m_grid && sceneObject()) m_grid = sceneObject()->FindInParents<Grid>();
    return m_grid.get();
}

Vector3 Tilemap::cellSize() const {
    const Grid* g = layoutGrid();
    return g ? g->cellSize : Vector3{1, 1, 0};
}

Vector3 Tilemap::CellToWorld(IntVec3 cell) const {
    Vector3 s = cellSize();
    return transform().TransformPoint(
        {static_cast<float>(cell.x) * s.x, static_cast<float>(cell.y) * s.y, 0});
}

IntVec3 Tilemap::WorldToCell(Vector3 world) const {
    Vector3 local = transform().InverseTransformPoint(world);
    Vector3 s = cellSize();
    if (s.x <= 0) s.x = 1;
    if (s.y <= 0) s.y = 1;
    // Floor, not a cast, so points left of or below the origin land in the right cell: local x
    // -0.2 with size 1 gives -1, where truncation would give 0.
    return {MathUtil::FloorToInt(local.x / s.x), MathUtil::FloorToInt(local.y / s.y), 0};
}

Vector3 Tilemap::GetCellCenterWorld(IntVec3 cell) const {
    Vector3 s = cellSize();
    return transform().TransformPoint({(static_cast<float>(cell.x) + tileAnchor.x) * s.x,
                                       (static_cast<float>(cell.y) + tileAnchor.y) * s.y, 0});
}

}  // namespace cf
