// One kind of building: its pictures, the structure template placed on the map, what it costs
// the commander (gold, wood, crystal; never meat) and its footprint on the tile grid.
//
// The footprint at a placement point o is BuildingSize.x columns by BuildingSize.y rows of
// cells, the first at (trunc(o.x + BuildingOffset.x), trunc(o.y + BuildingOffset.y)); z is not
// used. Loaded assets have a size of at least 1 x 1.
#pragma once

#include <memory>

#include "Actions/ActionSO.h"
#include "platform/Math.h"
#include "platform/Recipe.h"

class BuildingActionSO : public ActionSO, public std::enable_shared_from_this<BuildingActionSO> {
public:
    const cf::SpritePtr& FoundationSprite() const { return m_FoundationSprite; }
    const cf::SpritePtr& CompletionSprite() const { return m_CompletionSprite; }
    const cf::RecipePtr& StructurePrefab() const { return m_StructurePrefab; }
    int GoldCost() const { return m_GoldCost; }
    int WoodCost() const { return m_WoodCost; }
    int CrystalCost() const { return m_CrystalCost; }
    cf::IntVec3 BuildingSize() const { return m_BuildingSize; }
    cf::IntVec3 BuildingOffset() const { return m_BuildingOffset; }

    // Hands over to building placement: GameManager::StartBuildingProcess(this), which shows the
    // footprint and the costs. Nothing without a match controller, or for an asset not held by a
    // shared pointer (catalogue assets always are).
    void ExecuteAction() const override;

private:
    friend class ActionCatalogLoader;

    cf::SpritePtr m_FoundationSprite;
    cf::SpritePtr m_CompletionSprite;
    cf::RecipePtr m_StructurePrefab;
    int m_GoldCost = 0;
    int m_WoodCost = 0;
    int m_CrystalCost = 0;
    cf::IntVec3 m_BuildingSize;
    cf::IntVec3 m_BuildingOffset;
};

using BuildingActionSOPtr = std::shared_ptr<const BuildingActionSO>;
