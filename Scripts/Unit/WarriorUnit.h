// The swordsman: swings at the closest enemy in reach, alternating two combo swings, or strikes
// up or down at a target well above or below it. The blow itself lands on the clip's event
// (UnitAnimationTrigger's AttackTrigger); the end-of-attack event advances the combo.
#pragma once

#include "Unit/HumanoidUnit.h"

class WarriorUnit : public HumanoidUnit {
public:
    void UpdateBehaviour() override;

    // Sets "Attack_Down", "Attack_Up" or "Attack" by the height of the target.
    void AdjustAttackAngle();

    // A target more than this far above or below is struck up or down.
    static constexpr float kVerticalThreshold = 1.0f;
};
