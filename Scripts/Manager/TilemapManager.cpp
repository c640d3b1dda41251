#include "Manager/TilemapManager.h"

#include "Manager/UnitMarker.h"
#include "platform/Collider.h"
#include "platform/SceneObject.h"
#include "platform/PhysicsLayers.h"
#include "platform/Physics.h"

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
            bounds, CellSize(), [this](cf::IntVec3 cell) { return CanWalkAtTile(cell); });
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
    for (cf::Collider* c :
         cf::Physics::CollidersInBox(centre, {size.x * 0.9f, size.y * 0.9f}, 0)) {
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
