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
    static const int mask = cf::PhysicsLayers::MaskFor({"Building", "Tree"});
    return mask;
}
}  // namespace

void TilemapManager::Start() {
    EnsureGrid();
}

PathFinding& TilemapManager::EnsureGrid() {
    if (!m_PathFinding) {
        cf::CellBounds bounds = WalkableTilemap ? WalkableTilemap->cellBounds() : cf::CellBounds{};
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
    if (!WalkableTilemap || !WalkableTilemap->HasTile(cell)) return false;
    if (IsUnreachableMapHasTile(cell)) return false;
    return !IsBlockedByBuilding(cell);
}

bool TilemapManager::IsBlockedByBuilding(cf::IntVec3 cell) {
    cf::Vector3 size = CellSize();
    cf::Vector3 corner = WalkableTilemap->CellToWorld(cell);
    cf::Vector2 centre{corner.x + size.x * 0.5f, corner.y + size.y * 0.5f};
    // Asking only the two layers is the same as finding every collider and checking its layer.
    return cf::Physics::AnyColliderInBox(centre, {size.x * 0.95f, size.y * 0.95f}, 0,
                                         BuildingOrTreeMask());
}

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
            if (out[i] == 2) out[i] = IsBlockedByBuilding({x, y, 0}) ? 0 : 1;
        }
    }
}

void TilemapManager::MarkCellsNearColliders(cf::CellBounds area, std::vector<std::uint8_t>& out) {
    const cf::Vector3 size = CellSize();
    const cf::Vector3 origin = WalkableTilemap->CellToWorld(area.position);
    const cf::Vector3 stepX =
        WalkableTilemap->CellToWorld({area.xMin() + 1, area.yMin(), 0}) - origin;
    const cf::Vector3 stepY =
        WalkableTilemap->CellToWorld({area.xMin(), area.yMin() + 1, 0}) - origin;
    auto markAll = [&out] {
        for (std::uint8_t& v : out) v = v == 1 ? 2 : v;
    };
    // Cells laid out other than in upright columns and rows: test every one.
    if (stepX.y != 0 || stepY.x != 0 || !(stepX.x > 0) || !(stepY.y > 0)) return markAll();

    // A cell's box (see IsBlockedByBuilding) spans corner + size * (0.5 -+ 0.475) on each axis.
    // The cells are found from the colliders' boxes with a margin of a cell on either side, so
    // rounding never leaves out a cell whose box a collider meets.
    const float lowX = size.x * 0.025f;
    const float highX = size.x * 0.975f;
    const float lowY = size.y * 0.025f;
    const float highY = size.y * 0.975f;
    const cf::Rect whole{origin.x + lowX - stepX.x, origin.y + lowY - stepY.y,
                         stepX.x * static_cast<float>(area.size.x + 2) + highX - lowX,
                         stepY.y * static_cast<float>(area.size.y + 2) + highY - lowY};
    if (!std::isfinite(whole.x) || !std::isfinite(whole.y) || !std::isfinite(whole.w) ||
        !std::isfinite(whole.h)) {
        return markAll();
    }
    for (const cf::Rect& r : cf::Physics::ColliderBoundsInArea(whole, BuildingOrTreeMask())) {
        const double x0 = std::floor((r.x - origin.x - highX) / stepX.x) - 1;
        const double x1 = std::ceil((r.x + r.w - origin.x - lowX) / stepX.x) + 1;
        const double y0 = std::floor((r.y - origin.y - highY) / stepY.y) - 1;
        const double y1 = std::ceil((r.y + r.h - origin.y - lowY) / stepY.y) + 1;
        const int c0 = static_cast<int>(std::max(0.0, x0));
        const int c1 = static_cast<int>(std::min<double>(area.size.x - 1, x1));
        const int r0 = static_cast<int>(std::max(0.0, y0));
        const int r1 = static_cast<int>(std::min<double>(area.size.y - 1, y1));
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
    return UnreachableTilemap.size() > 2 && UnreachableTilemap[2] &&
           UnreachableTilemap[2]->HasTile(cell);
}

bool TilemapManager::CanPlaceBuinding(cf::IntVec3 cell) {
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
    for (cf::Collider* c : cf::Physics::CollidersInBox(centre, {size.x * 0.9f, size.y * 0.9f}, 0)) {
        cf::SceneObject* obj = c->attachedObject();
        if (obj->GetComponent<UnitMarker>() || obj->HasTag("Tree")) return true;
    }
    return false;
}

void TilemapManager::SetTile(cf::IntVec3 cell) {
    if (!PlacementTilemap) return;
    PlacementTilemap->SetTile(cell, cf::MakeTile("Image/PlacementTile"));
    PlacementTilemap->SetTileFlags(cell, cf::TileFlags::None);
    PlacementTilemap->SetColor(cell, cf::Color::Red());
}
