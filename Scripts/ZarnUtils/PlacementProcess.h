// A building placement in progress. The commander's placement keeps an outline object whose
// position is the snapped placement point and paints the footprint on the placement layer, green
// where the building may stand and red where it may not; the enemy's test placement has neither
// and only answers whether a spot is free.
//
// The footprint at a point o is BuildingSize.x by BuildingSize.y cells from
// (trunc(o.x + BuildingOffset.x), trunc(o.y + BuildingOffset.y)), stored row by row.
//
// Cost: while shown, each frame repaints the footprint and runs one physics box query per cell.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Actions/BuildingActionSO.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Tile.h"

class TilemapManager;
namespace cf {
class SceneObject;
}

class PlacementProcess {
public:
    // The commander's placement: an outline at the world origin and an empty footprint.
    PlacementProcess(BuildingActionSOPtr action, TilemapManager* tilemapManager);
    // A test placement for the enemy agent: no outline, nothing painted. The flag only picks
    // this form.
    PlacementProcess(BuildingActionSOPtr action, TilemapManager* tilemapManager, bool _IsEnemyAI);
    ~PlacementProcess();
    PlacementProcess(const PlacementProcess&) = delete;
    PlacementProcess& operator=(const PlacementProcess&) = delete;

    const BuildingActionSOPtr& BuildingAction() const { return m_BuildingAction; }

    // The frame step while the placement is shown: repaint the footprint where the outline is,
    // then move the outline under a held pointer. A released pointer leaves it where it was.
    void Update();
    // The outline to the cell under a world point, as a held pointer there moves it; the next
    // frame step paints the footprint there.
    void MoveOutline(cf::Vector3 world);
    // Every cell of the last computed footprint is placeable (an empty one passes).
    bool IsPlacementValid() const;
    // Destroys the outline and removes every painted tile.
    void ClearupPlacement();
    // The commander's test, always of the footprint at the outline's current position: true with
    // the outline's position in *position, else false with (0, 0, 0).
    bool CanPlaceBuilding(cf::Vector3* position);
    // The enemy's test: no footprint cell over an obstacle tile, a unit or a tree. The building
    // area is not asked.
    bool CanPlaceBuilding(cf::Vector3 position);

    // The footprint's cells for `action` at placement point o.
    static std::vector<cf::IntVec3> Footprint(const BuildingActionSO& action, cf::Vector3 o);

    // For tests and the HUD.
    cf::SceneObject* outline() const { return m_PlacementOutline.get(); }
    const std::optional<std::vector<cf::IntVec3>>& highlightedArea() const {
        return m_HighlightedArea;
    }

private:
    static cf::IntVec3 SnapToGrid(cf::Vector3 p);
    void HighlightArea(cf::Vector3 o);
    void ClearHighlightArea();
    void InitiaizeGrid(cf::Vector3 o);

    cf::Ref<cf::SceneObject> m_PlacementOutline;
    BuildingActionSOPtr m_BuildingAction;
    cf::Ref<TilemapManager> m_TilemapManager;
    std::optional<std::vector<cf::IntVec3>> m_HighlightedArea;
    cf::TilePtr m_PlacementTile;
};
