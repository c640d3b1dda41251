// The walking bomb: it hunts the closest enemy and, once in reach, dies on purpose; its death
// clip raises TakeBomb, the explosion. The blast hits every unit around (friends, trees and
// buildings too) with damage falling from 90% at the centre to 5% at the rim, sets other live
// barrels off (they explode at their own death event: a chain), and may leave fire on the nine
// cells around. Its death is silent; the explosion has the sound.
//
// Cost: one circle query per explosion and nine draws for the fire.
#pragma once

#include "Unit/HumanoidUnit.h"
#include "platform/Recipe.h"

class BarrelUnit : public HumanoidUnit {
public:
    // A burning patch (FlameController).
    cf::RecipePtr flamePrefab;

    void UpdateBehaviour() override;
    void SelectedUnit() override;
    void UnselectedUnit() override;

    // The explosion, on the death clip's event.
    void TakeBomb();
    // The share of the barrel's damage a unit takes at `distance` (a fraction of
    // ObjectCheckRadius): 0.9 below 0.1, then falling to 0.05 at 0.95 and beyond.
    static float FalloffFactor(float distance);
    // ceil(factor x damage) for the blast's falloff.
    static int FalloffDamage(float distance, int damage);

    // A roll of 0..99 at or below this lights a cell (21 chances in 100).
    static constexpr int kFireRoll = 20;
};
