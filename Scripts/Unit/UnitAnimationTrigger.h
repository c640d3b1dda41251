// The relay on a unit's animated body: every named event the unit's clips raise arrives here
// (the animator sends clip events to the components of its own object) and is forwarded to the
// unit, the first HumanoidUnit on this object or its parents. Blows, launches, heals and
// explosions all land through it, on the frame the clip chose.
//
// What an event does belongs to the unit's class: the relay takes every event some class
// registered (UnitClassRegistry) and passes it on when the unit is of that class. A unit-type
// event (LaunchArrow, TakeBomb, ...) that reaches a unit of another type is a wiring fault of
// the clips and is ignored.
//
// Cost: one handler per registered event on each relay; a relayed event is one dynamic_cast.
#pragma once

#include "platform/Component.h"
#include "platform/Object.h"

class HumanoidUnit;

class UnitAnimationTrigger : public cf::Component {
public:
    UnitAnimationTrigger();

    // The unit the events go to; null when there is none above this object.
    HumanoidUnit* unit();

    // The blow of the types without one of their own (warrior, torch, power warrior): sound,
    // turn to the live target and hit it.
    static void AttackTrigger(HumanoidUnit& unit);

    // Destroy the unit's object this long after DestroyUnitWithDelay.
    static constexpr float kDestroyDelay = 5.f;

protected:
    void OnCreate() override;

private:
    cf::Ref<HumanoidUnit> m_unit;
};
