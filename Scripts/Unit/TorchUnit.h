// The goblin torch-bearer: the warrior's up, down or level strike without the combo. The blow
// lands on the clip's AttackTrigger event.
#pragma once

#include "Unit/HumanoidUnit.h"

class TorchUnit : public HumanoidUnit {
public:
    void UpdateBehaviour() override;

    // Sets "Attack_Down", "Attack_Up" or "Attack" by the height of the target.
    void AttackEnemyInRange();

    static constexpr float kVerticalThreshold = 1.0f;
};
