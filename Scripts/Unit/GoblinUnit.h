// The goblin: a quick stab that now and then kills a walker outright, without a number and
// without experience for the goblin. The blow lands on the clip's GoblinAttackTrigger event.
#pragma once

#include "Unit/HumanoidUnit.h"

class GoblinUnit : public HumanoidUnit {
public:
    void UpdateBehaviour() override;

    void GoblinAttackTrigger();

    // A roll of 0..99 at or below this kills a walker at once (21 chances in 100).
    static constexpr int kInstantKillRoll = 20;
};
