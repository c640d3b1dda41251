// A crossbow bolt from the pool: flies an arc (a Catmull-Rom curve through a point 2 above the
// middle) to where its target stood at launch, turning along its path. Within 1.0 of the live
// target it hits and vanishes; otherwise it lies there broken for ten trail times. Then it goes
// back to its pool with its own sprite restored.
//
// A bolt whose archer no longer exists when it lands deals nothing.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/Sprite.h"

class Unit;
namespace cf {
class SpriteRenderer;
class TrailRenderer;
}  // namespace cf

class BigArrowController : public cf::Component {
public:
    float flySpeed = 25.f;
    // Shown where a missed bolt landed.
    cf::SpritePtr brokenArrow;
    cf::Ref<Unit> Owner;
    cf::Ref<Unit> Target;
    cf::Vector3 lastPos;
    // The bolt's own sprite, put back before it returns to the pool.
    cf::SpritePtr originSR;

    cf::SpriteRenderer* sr() const;
    cf::TrailRenderer* trail() const;

    // Launches the bolt; the caller has placed it at the owner.
    void RegisterArrow(Unit* owner, Unit* target);
    // The end of the flight.
    void OnHitTarget();

    static constexpr float kArcHeight = 2.f;
    static constexpr float kHitDistance = 1.f;
    static constexpr float kMissedTrailTimes = 10.f;

private:
    void TurnAlongPath();
    cf::Routine Return(float trailTimes);
};
