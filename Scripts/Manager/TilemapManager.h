// The match scene's view of the map's tile layers: may a unit walk on a cell, may a building
// stand on it, is it water. Owns the path-finding grid built from those answers and forwards path
// and node queries to it.
//
// The grid is built once, at the manager's start step (or at the first forwarded query, should
// one come earlier), from the layers and the colliders in the scene at that moment; afterwards it
// changes only through UpdateNodesInArea and UpdateNodesOverMap.
//
// Cost: CanWalkAtTile and the placement tests run one physics box query per cell. A refresh of
// an area (UpdateNodesOverMap, UpdateNodesInArea) gives the same answers for less: it reads the
// layers row by row, finds the colliders near the area with one query, and runs the box query
// only for the cells one of them comes near.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Manager/SingletonManager.h"
#include "PathFinding/Node.h"
#include "PathFinding/PathFinding.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Tilemap.h"

class TilemapManager : public SingletonManager<TilemapManager> {
public:
    static constexpr const char* kClassName = "TilemapManager";

    // Ground: a unit may walk only where this layer has a tile. Its cell bounds are the grid's
    // extent and its cell size is used for all cell arithmetic.
    cf::Ref<cf::Tilemap> WalkableTilemap;
    // Overlay on which building placement paints its footprint.
    cf::Ref<cf::Tilemap> PlacementTilemap;
    // Obstacles (cliffs, water...): a tile on any of them blocks walking and building. Index 2 is
    // the water layer.
    std::vector<cf::Ref<cf::Tilemap>> UnreachableTilemap;
    // Where the player's buildings may stand.
    cf::Ref<cf::Tilemap> BuildingAreaTilemap;

    std::vector<Node*> FindPath(cf::Vector3 start, cf::Vector3 end);
    Node* FindNode(cf::Vector3 position);
    bool CanReachDestination(cf::Vector3 start, cf::Vector3 end);
    void UpdateNodesInArea(cf::IntVec3 start, int width, int height);
    void UpdateNodesOverMap();

    // A ground tile, no obstacle tile, and no collider on the "Building" or "Tree" layer within
    // the cell (a box of 0.95 cell).
    bool CanWalkAtTile(cf::IntVec3 cell);
    bool IsUnderWaterTile(cf::IntVec3 cell);
    // In the building area and not over an obstacle tile, a unit or a tree.
    bool CanPlaceBuinding(cf::IntVec3 cell);
    bool IsPlaceOverUnreachbleArea(cf::IntVec3 cell);
    // A collider of a unit, or of an object tagged "Tree", within the cell (a box of 0.9 cell).
    bool IsPlaceAreaOverObstacle(cf::IntVec3 cell);
    // Paints the cell of the placement overlay red.
    void SetTile(cf::IntVec3 cell);

    // The grid (null until the manager has started).
    PathFinding* pathFinding() const { return m_PathFinding.get(); }

protected:
    void Start() override;

private:
    bool IsBlockedByBuilding(cf::IntVec3 cell);
    // CanWalkAtTile for every cell of the area, row by row.
    void CanWalkInArea(cf::CellBounds area, std::vector<std::uint8_t>& out);
    // Marks (1 -> 2) the cells of `out` whose building box a Building or Tree collider may meet.
    void MarkCellsNearColliders(cf::CellBounds area, std::vector<std::uint8_t>& out);
    bool IsUnreachableMapHasTile(cf::IntVec3 cell);
    PathFinding& EnsureGrid();
    cf::Vector3 CellSize() const;

    std::unique_ptr<PathFinding> m_PathFinding;
};
