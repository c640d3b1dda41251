// A grenade from the pool: spins as it flies an arc (a Catmull-Rom curve through a point
// arcHeight above the middle) from the thrower to the target's spot, then bursts ("Boom") and
// hurts every unit within blastRadius that is not of the thrower's side (trees and other sides'
// buildings included). An enemy barrel takes four times the thrower's damage. The explosion clip
// raises ReturnToPool when it has played.
//
// A grenade whose thrower no longer exists when it lands bursts harmlessly.
// Cost: one circle query per burst.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/Tween.h"

class Unit;
namespace cf {
class Animator;
}

class GrenadeController : public cf::Component {
public:
    float arcHeight = 2.5f;
    float duration = 1.f;
    float blastRadius = 1.f;
    cf::TweenPtr rotateTween;
    cf::TweenPtr pathTween;
    cf::Ref<Unit> owner;

    GrenadeController();

    cf::Animator* anim() const;

    void ThrowAnimation(cf::Vector3 start, cf::Vector3 end, Unit* owner);
    // The explosion clip's last event.
    void ReturnToPool();

    // Seconds of one full turn of the spin.
    static constexpr float kSpinSeconds = 0.15f;
    static constexpr int kBarrelDamageFactor = 4;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ResetTween();
    void OnHitTarget();
    void DoDamage();
};
