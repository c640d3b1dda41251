// An arrow from the pool: flies straight to where its target stood at launch, hits when the
// target is still alive and within 1.5 of that point, and otherwise flies on for two seconds.
// Either way it hides, lets its trail fade and goes back to its pool. No homing.
//
// An arrow whose archer no longer exists when it lands deals nothing: the hit needs the archer's
// statistics.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"

class Unit;

class ArrowController : public cf::Component {
public:
    // World units per second; above 0.
    float FlySpeed = 0.f;
    cf::Ref<Unit> Owner;
    cf::Ref<Unit> Target;

    // Launches the arrow; the caller has placed and turned it at the owner.
    void RegisterArrow(Unit* owner, Unit* target);

    static constexpr float kHitDistance = 1.5f;
    static constexpr float kFlyOnSeconds = 2.f;

private:
    void Arrive();
    cf::Routine FlyOn();

    // Where the owner stood at launch: the fly-on direction when the owner is gone.
    cf::Vector2 m_LaunchPoint;
};
