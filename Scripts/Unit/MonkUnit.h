// The healer: finds the first injured friend of its side, and when it is within reach casts a
// heal that lands on the clip's TakeHealing event on the injured friends around (itself too):
// one is healed by half its maximum, two by 0.4 each, and from three on three picks by 0.3
// each. While the cast runs it ignores move orders. It does not walk to the injured by itself.
#pragma once

#include <vector>

#include "Unit/HumanoidUnit.h"
#include "platform/Object.h"

namespace cf {
class Transform;
}

class MonkUnit : public HumanoidUnit {
public:
    // The candidates of the last heal.
    std::vector<cf::Ref<Unit>> targets;
    // From the start of a heal animation to its end.
    bool isTakeHealing = false;

    void UpdateBehaviour() override;
    void MoveToDestination(cf::Vector2 position) override;
    using HumanoidUnit::MoveToDestination;
    void AnimationFinishTrigger_3() override;

    // The heal, on the cast clip's event.
    void HealInjuredUnits();
    // The pooled heal effect at the feet of `target`, following it.
    void GenerateHealEffect(cf::Transform& target);

private:
    void Heal(Unit* target, float fraction);
};
