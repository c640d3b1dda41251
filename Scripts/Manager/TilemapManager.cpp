/*
 * Answers whether a cell can be walked on or built on by combining tile layers with physics
 * queries, and feeds the walking answers to the path-finding grid. Path and node queries all pass
 * through EnsureGrid, which builds the grid on first use and hands it two callbacks: one for a
 * single cell, one for a whole area. Both callbacks read the tile layers first and leave the last
 * word on colliders to IsBlockedByBuilding, which is why they agree. The area version merely
 * narrows down which cells need that costly test, so a change to the box or the layers there must
 * be matched in MarkCellsNearColliders.
 */
#include "Manager/TilemapManager.h"

#include <algorithm>
#include <cmath>

#include "Manager/UnitMarker.h"
#include "platform/Collider.h"
#include "platform/Physics.h"
#include "platform/PhysicsLayers.h"
#include "platform/SceneObject.h"

namespace {
int BuildingOrTreeMask() {
    // The mask is worked out on the first call and kept for the rest of the run.
    static const int mask = cf::PhysicsLayers::MaskFor({"Building", "Tree"});
    return mask;
}
// The first and last of the indices [0, last] that a range of reals may cover; a range that is
// not a number covers them all.
int LowIndex(double v, int last) {
    // The negated comparison also catches NaN. The limits are tested before the cast because
    // converting a double outside int's range is undefined. A start past the end gives last + 1,
    // which makes the range empty: with last = 9, 12 becomes 10.
    if (!(v > 0)) return 0;
    return v > last ? last + 1 : static_cast<int>(v);
}
int HighIndex(double v, int last) {
    // The counterpart of LowIndex: NaN or anything from last upwards gives last, and an end before
    // the first cell gives -1, so the caller's loop does not run.
    if (!(v < last)) return last;
    return v < 0 ? -1 : static_cast<int>(v);
}
}  // namespace

void TilemapManager::Start() {
    EnsureGrid();
}

PathFinding& TilemapManager::EnsureGrid() {
    if (!m_PathFinding) {
        cf::CellBounds bounds = WalkableTilemap ? WalkableTilemap->cellBounds() : cf::CellBounds{};
        // The callbacks capture this, which holds because the manager owns the grid. The bounds
        // are read only here, so later growth of the ground layer is not passed on.
        m_PathFinding = std::make_unique<PathFinding>(
            bounds, CellSize(), [this](cf::IntVec3 cell) { return CanWalkAtTile(cell); },
            [this](cf::CellBounds area, std::vector<std::uint8_t>& out) {
                CanWalkInArea(area, out);
            });
    }
    return *m_PathFinding;
}

cf::Vector3 TilemapManager::CellSize() const {
    return WalkableTilemap ? WalkableTilemap->cellSize() : cf::Vector3{1, 1, 0};
}

std::vector<Node*> TilemapManager::FindPath(cf::Vector3 start, cf::Vector3 end) {
    return EnsureGrid().FindPath(start, end);
}

Node* TilemapManager::FindNode(cf::Vector3 position) {
    return EnsureGrid().FindNode(position);
}

bool TilemapManager::CanReachDestination(cf::Vector3 start, cf::Vector3 end) {
    return EnsureGrid().CanReachDestination(start, end);
}

void TilemapManager::UpdateNodesInArea(cf::IntVec3 start, int width, int height) {
    EnsureGrid().UpdateNodesInArea(start, width, height);
}

void TilemapManager::UpdateNodesOverMap() {
    EnsureGrid().UpdateNodesOverMap();
}

bool TilemapManager::CanWalkAtTile(cf::IntVec3 cell) {
    // This test has to come first: IsBlockedByBuilding uses WalkableTilemap without checking it.
    // The tile look-ups also spare a physics query for cells that are closed anyway.
    if (!WalkableTilemap || !WalkableTilemap->HasTile(cell)) return false;
    if (IsUnreachableMapHasTile(cell)) return false;
    return !IsBlockedByBuilding(cell);
}

bool TilemapManager::IsBlockedByBuilding(cf::IntVec3 cell) {
    cf::Vector3 size = CellSize();
    cf::Vector3 corner = WalkableTilemap->CellToWorld(cell);
    // CellToWorld gives the cell's lower corner, so half a cell is added to reach the centre. The
    // box of 0.95 cell leaves 0.025 free on each side, which keeps a collider ending on the shared
    // border from blocking the neighbour.
    cf::Vector2 centre{corner.x + size.x * 0.5f, corner.y + size.y * 0.5f};
    // Asking only the two layers is the same as finding every collider and checking its layer.
    return cf::Physics::AnyColliderInBox(centre, {size.x * 0.95f, size.y * 0.95f}, 0,
                                         BuildingOrTreeMask());
}

// While this runs, an entry of out is 0 for closed, 1 for open and 2 for open by the layers but
// near a collider. By the end each 2 has been turned into 0 or 1. Cell (x, y) sits at (y - yMin) *
// width + (x - xMin).
void TilemapManager::CanWalkInArea(cf::CellBounds area, std::vector<std::uint8_t>& out) {
    out.assign(static_cast<std::size_t>(std::max(area.size.x, 0)) * std::max(area.size.y, 0), 0);
    if (!WalkableTilemap || out.empty()) return;
    // The layers first, row by row as they are stored.
    bool anyLeft = false;
    std::size_t i = 0;
    for (int y = area.yMin(); y < area.yMax(); ++y) {
        for (int x = area.xMin(); x < area.xMax(); ++x, ++i) {
            const cf::IntVec3 cell{x, y, 0};
            const bool open = WalkableTilemap->HasTile(cell) && !IsUnreachableMapHasTile(cell);
            out[i] = open ? 1 : 0;
            anyLeft = anyLeft || open;
        }
    }
    // Without a cell left to test, ask the physics nothing (not even to catch up), as cell by
    // cell would.
    if (!anyLeft) return;
    MarkCellsNearColliders(area, out);
    i = 0;
    for (int y = area.yMin(); y < area.yMax(); ++y) {
        for (int x = area.xMin(); x < area.xMax(); ++x, ++i) {
            // Entries still at 1 have no collider near them and stay open without a query of their
            // own.
            if (out[i] == 2) out[i] = IsBlockedByBuilding({x, y, 0}) ? 0 : 1;
        }
    }
}

void TilemapManager::MarkCellsNearColliders(cf::CellBounds area, std::vector<std::uint8_t>& out) {
    const cf::Vector3 size = CellSize();
    const cf::Vector3 origin = WalkableTilemap->CellToWorld(area.position);
    // Steps are measured between neighbouring corners rather than taken from CellSize(), so a
    // layout whose spacing differs from the cell size is still followed.
    const cf::Vector3 stepX =
        WalkableTilemap->CellToWorld({area.xMin() + 1, area.yMin(), 0}) - origin;
    const cf::Vector3 stepY =
        WalkableTilemap->CellToWorld({area.xMin(), area.yMin() + 1, 0}) - origin;
    auto markAll = [&out] {
        // Only open cells are raised to 2; a cell closed by the layers must stay 0, or the later
        // box test could open it.
        for (std::uint8_t& v : out) v = v == 1 ? 2 : v;
    };
    // Cells laid out other than in upright columns and rows: test every one.
    if (stepX.y != 0 || stepY.x != 0 || !(stepX.x > 0) || !(stepY.y > 0)) return markAll();

    // A cell's box (see IsBlockedByBuilding) spans corner + size * (0.5 -+ 0.475) on each axis.
    // Cells are found from the colliders' boxes widened by a margin far above the rounding of
    // the corners' arithmetic and far below a cell, so none whose box a collider meets is missed.
    const float lowX = size.x * 0.025f;
    const float highX = size.x * 0.975f;
    const float lowY = size.y * 0.025f;
    const float highY = size.y * 0.975f;
    // Covers all the cells' boxes with room to spare: one step beyond the first box and two beyond
    // the last on each axis.
    const cf::Rect whole{origin.x + lowX - stepX.x, origin.y + lowY - stepY.y,
                         stepX.x * static_cast<float>(area.size.x + 2) + highX - lowX,
                         stepY.y * static_cast<float>(area.size.y + 2) + highY - lowY};
    // With an infinite or NaN extent neither the query nor the index arithmetic means anything, so
    // each open cell is tested instead.
    if (!std::isfinite(whole.x) || !std::isfinite(whole.y) || !std::isfinite(whole.w) ||
        !std::isfinite(whole.h)) {
        return markAll();
    }
    // Float rounding grows with the size of the coordinates, so the margin does too: with cells of
    // 1 and coordinates up to 100 it is 0.001 + 0.001 = 0.002.
    const double reach = std::max({std::fabs(whole.x), std::fabs(whole.y),
                                   std::fabs(whole.x + whole.w), std::fabs(whole.y + whole.h)});
    const double marginX = 1e-3 * stepX.x + 1e-5 * reach;
    const double marginY = 1e-3 * stepY.y + 1e-5 * reach;
    for (const cf::Rect& r : cf::Physics::ColliderBoundsInArea(whole, BuildingOrTreeMask())) {
        // Solves for the columns whose box overlaps the collider. With origin 0, cells of 1 and a
        // collider from 2.5 to 3.5, x0 is ceil(about 1.52) = 2 and x1 is floor(about 3.48) = 3, so
        // columns 2 and 3 are marked. Rows work the same way.
        const double x0 = std::ceil((r.x - marginX - origin.x - highX) / stepX.x);
        const double x1 = std::floor((r.x + r.w + marginX - origin.x - lowX) / stepX.x);
        const double y0 = std::ceil((r.y - marginY - origin.y - highY) / stepY.y);
        const double y1 = std::floor((r.y + r.h + marginY - origin.y - lowY) / stepY.y);
        const int c0 = LowIndex(x0, area.size.x - 1);
        const int c1 = HighIndex(x1, area.size.x - 1);
        const int r0 = LowIndex(y0, area.size.y - 1);
        const int r1 = HighIndex(y1, area.size.y - 1);
        for (int row = r0; row <= r1; ++row) {
            std::uint8_t* line = out.data() + static_cast<std::size_t>(row) * area.size.x;
            for (int column = c0; column <= c1; ++column) {
                if (line[column] == 1) line[column] = 2;
            }
        }
    }
}

bool TilemapManager::IsUnreachableMapHasTile(cf::IntVec3 cell) {
    for (const auto& layer : UnreachableTilemap)
        if (layer && layer->HasTile(cell)) return true;
    return false;
}

bool TilemapManager::IsUnderWaterTile(cf::IntVec3 cell) {
    // A map with fewer than three obstacle layers, or an empty slot at index 2, has no water.
    return UnreachableTilemap.size() > 2 && UnreachableTilemap[2] &&
           UnreachableTilemap[2]->HasTile(cell);
}

bool TilemapManager::CanPlaceBuinding(cf::IntVec3 cell) {
    // The building-area look-up comes first, so cells outside it cost no physics query.
    if (!BuildingAreaTilemap || !BuildingAreaTilemap->HasTile(cell)) return false;
    return !IsPlaceOverUnreachbleArea(cell);
}

bool TilemapManager::IsPlaceOverUnreachbleArea(cf::IntVec3 cell) {
    return IsUnreachableMapHasTile(cell) || IsPlaceAreaOverObstacle(cell);
}

bool TilemapManager::IsPlaceAreaOverObstacle(cf::IntVec3 cell) {
    cf::Vector3 size = CellSize();
    cf::Vector2 centre{static_cast<float>(cell.x) + 0.5f * size.x,
                       static_cast<float>(cell.y) + 0.5f * size.y};
    // No layer mask is given here, because units are recognised by their UnitMarker component and
    // trees by their tag.
    for (cf::Collider* c : cf::Physics::CollidersInBox(centre, {size.x * 0.9f, size.y * 0.9f}, 0)) {
        cf::SceneObject* obj = c->attachedObject();
        if (obj->GetComponent<UnitMarker>() || obj->HasTag("Tree")) return true;
    }
    return false;
}

void TilemapManager::SetTile(cf::IntVec3 cell) {
    // Without an overlay there is nothing to paint.
    if (!PlacementTilemap) return;
    PlacementTilemap->SetTile(cell, cf::MakeTile("Image/PlacementTile"));
    PlacementTilemap->SetTileFlags(cell, cf::TileFlags::None);
    PlacementTilemap->SetColor(cell, cf::Color::Red());
}
