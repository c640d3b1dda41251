// A castle: where workers hand in their loads, and for the commander the source of passive gold
// and of the building area. Every completed commander castle yields BaseProductionAmount plus
// AddProductionAmount for each of the commander's completed castles at every tick, and paints a
// 17 x 17 square of building-area tiles around itself; when any castle dies its square is
// cleared and the commander's surviving castles paint theirs again, so an overlap stays.
//
// Cost: a tick counts the castles of the registry once; painting sets 289 cells.
#pragma once

#include "Unit/StructureUnit.h"
#include "platform/Recipe.h"
#include "platform/Tile.h"

namespace cf {
class Transform;
}

class CastleUnit : public StructureUnit {
public:
    // The passive gold's pop-up ("+ " and the amount on a text among its children).
    cf::RecipePtr goldImagePrefab;
    int BaseProductionAmount = 0;
    int AddProductionAmount = 0;
    float ProductionFrequency = 0.f;
    float ProductionTimer = 0.f;
    // What this castle paints on the building-area layer; none paints nothing.
    cf::TilePtr placementTile;

    // The square is 2 * kAreaReach + 1 cells wide, centred on the castle's cell.
    static constexpr int kAreaReach = 8;
    static constexpr float kPopUpRise = 2.f;
    static constexpr float kPopUpTime = 0.8f;
    static constexpr int kProductionSound = 31;

    void UpdateBehaviour() override;
    void Death() override;

    // Paints (or, with no tile, clears) the square around the castle standing at `castle`.
    void PlaceTile(const cf::Transform& castle, const cf::TilePtr& tile);
    void SetTile(const cf::Transform& castle);
    // This castle's square cleared, then every living commander castle's square painted again.
    void ClearTile();

protected:
    void Start() override;

private:
    void ProduceGold();
};
