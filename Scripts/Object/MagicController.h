// The shaman's explosion from the pool, placed on the target: at its clip's burst event
// (TakeMagicDamage) it pulls every living enemy walker within adsorbRadius to its centre over
// half a second, and hurts every living enemy within attackRadius (buildings and trees too)
// with the shaman's damage. Buildings and trees are never pulled. The clip returns it to the
// pool through DestroyObject.
//
// An explosion whose shaman no longer exists when it bursts neither pulls nor hurts.
// Cost: two circle queries per burst.
#pragma once

#include "platform/Component.h"
#include "platform/Object.h"

class Unit;

class MagicController : public cf::Component {
public:
    float adsorbRadius = 0.f;
    float attackRadius = 0.f;
    cf::Ref<Unit> owner;

    MagicController();

    void RegisterMagic(Unit* shaman);
    void TakeMagicDamage();

    static constexpr float kPullSeconds = 0.5f;
};
