// The heavy knight: a two-swing combo, and a defence stance while the player holds it selected
// (70 more damage reduction, the "Defense" pose). An attack order ends the protection while it
// stays selected; a walk lowers the shield until it arrives. A selected knight never picks its
// own targets.
#pragma once

#include "Unit/HumanoidUnit.h"

class PowerWarriorUnit : public HumanoidUnit {
public:
    void UpdateBehaviour() override;
    void SelectedUnit() override;
    void UnselectedUnit() override;
    void MoveToDestination(cf::Vector2 position) override;
    using HumanoidUnit::MoveToDestination;
    void FindClosestEnemyInRange() override;
    void AssignTarget(Unit* unit) override;

    // Starts the combo swing and advances the combo.
    void AttackEnemy();
    // On arrival: the shield is up again while the knight is selected.
    void KeepDefenseState();

    static constexpr int kDefenseReduction = 70;

protected:
    void Start() override;
};
