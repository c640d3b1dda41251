// A tile layer: one optional tile per cell of its Grid (on this object or a parent; without one,
// cells are 1 x 1), each cell with its own colour and flags. Cells are whole-number (x, y); z is
// ignored.
//
// cellBounds is the box of cells the layer spans: it grows to take in every cell that gets a
// tile and shrinks only on CompressBounds (to the cells that hold tiles) or SetCellBounds.
//
// Storage is a dense array over a box that grows by doubling, so HasTile and the per-cell
// accessors are O(1) and painting a region costs amortised O(cells). Tiles are kept once per
// distinct TilePtr in a palette with use counts.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Tile.h"

namespace cf {

class Grid;

class Tilemap : public Component {
public:
    // Tint over every cell's own colour.
    Color color = Color::White();
    // Where a tile's picture sits in its cell, as a fraction of the cell (used for drawing and
    // GetCellCenterWorld).
    Vector3 tileAnchor{0.5f, 0.5f, 0};

    bool HasTile(IntVec3 cell) const;
    // Null when the cell is empty.
    TilePtr GetTile(IntVec3 cell) const;
    // Puts the tile in the cell with the tile's colour and flags; null clears the cell.
    void SetTile(IntVec3 cell, TilePtr tile);
    void ClearTile(IntVec3 cell) { SetTile(cell, nullptr); }
    void ClearAllTiles();
    // Cells that hold a tile.
    int tileCount() const { return m_tileCount; }

    // Flags and colour of a cell; an empty cell answers None and white and ignores changes.
    TileFlags GetTileFlags(IntVec3 cell) const;
    void SetTileFlags(IntVec3 cell, TileFlags flags);
    void RemoveTileFlags(IntVec3 cell, TileFlags flags);
    Color GetColor(IntVec3 cell) const;
    // Ignored while the cell's flags hold LockColor.
    void SetColor(IntVec3 cell, Color c);

    CellBounds cellBounds() const { return m_bounds; }
    // Shrinks cellBounds to the cells that hold tiles (empty: size 0).
    void CompressBounds();
    // The layer spans exactly `bounds`; tiles outside it are removed.
    void SetCellBounds(CellBounds bounds);

    Vector3 cellSize() const;
    // World position of the cell's lowest corner.
    Vector3 CellToWorld(IntVec3 cell) const;
    // The cell that holds a world point.
    IntVec3 WorldToCell(Vector3 world) const;
    Vector3 GetCellCenterWorld(IntVec3 cell) const;

private:
    struct Cell {
        int32_t tile = -1;  // palette index, -1 empty
        TileFlags flags = TileFlags::None;
        Color color = Color::White();
    };
    struct PaletteEntry {
        TilePtr tile;
        int uses = 0;
    };

    const Cell* Find(IntVec3 cell) const;
    Cell* Find(IntVec3 cell);
    Cell& Reach(IntVec3 cell);  // grows the storage to hold the cell
    void Reallocate(CellBounds store);
    int32_t Acquire(const TilePtr& tile);
    void Release(int32_t index);
    const Grid* layoutGrid() const;

    CellBounds m_bounds;
    CellBounds m_store;  // the cells `m_cells` holds, row by row; contains m_bounds
    std::vector<Cell> m_cells;
    std::vector<PaletteEntry> m_palette;
    std::vector<int32_t> m_freePalette;
    std::unordered_map<const Tile*, int32_t> m_paletteIndex;
    int m_tileCount = 0;
    mutable Ref<Grid> m_grid;  // looked up again only while there is none
};

}  // namespace cf
