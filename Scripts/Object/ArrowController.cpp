/*
 * Moves an arrow from launch to landing and settles its damage. RegisterArrow starts a tween whose
 * end calls Arrive, which either deals damage or starts FlyOn; both ways finish in
 * ReturnAfterTrail.
 */
#include "Object/ArrowController.h"

#include "Manager/GameObjectPool.h"
#include "Unit/CombatCheck.h"
#include "Unit/Unit.h"
#include "Unit/UnitStats.h"
#include "platform/SceneObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"
#include "platform/TrailRenderer.h"
#include "platform/Tween.h"

using namespace cf;

void ArrowController::RegisterArrow(Unit* owner, Unit* target) {
    Owner = owner;
    Target = target;
    if (!owner || !target) return;
    m_LaunchPoint = CombatCheck::Position(*owner);
    float distance = CombatCheck::Distance(*owner, *target);
    // A speed of 0 would divide by zero, so the flight then takes no time.
    float seconds = FlySpeed > 0.f ? distance / FlySpeed : 0.f;
    // The end point is copied once, so a target that moves away can escape the hit.
    Vector3 end = target->transform().position();
    MoveTo(transform(), end, seconds)->WithEase(Ease::Linear)->WhenDone([this] { Arrive(); });
}

void ArrowController::Arrive() {
    // Taken out of play while flying (a scene clean-up): it is no longer anyone's arrow.
    if (!sceneObject()->activeInTree()) {
        cf::Destroy(sceneObject());
        return;
    }
    Unit* target = Target.get();
    bool hit = CombatCheck::LandsOn(*this, target, kHitDistance);
    if (!hit) {
        StartRoutine(FlyOn());
        return;
    }
    if (Unit* owner = Owner.get()) {
        if (UnitStats* mine = owner->stats())
            if (UnitStats* theirs = target->stats()) mine->TakeDamage(theirs);
        CombatCheck::PlaySFX(10);
    }
    StartRoutine(CombatCheck::ReturnAfterTrail(*this));
}

Routine ArrowController::FlyOn() {
    // The direction runs from the archer's present position while it exists, not from the launch
    // point.
    Vector2 from = Owner ? CombatCheck::Position(*Owner) : m_LaunchPoint;
    Vector3 direction = Vector3(CombatCheck::Position(*this) - from).normalized();
    float timer = 0.f;
    while (timer < kFlyOnSeconds) {
        co_await NextFrame();
        transform().Translate(direction * (FlySpeed * Time::deltaTime()));
        // At a FlySpeed of 10 the arrow covers about 20 more units before the loop ends.
        timer += Time::deltaTime();
    }
    co_await CombatCheck::ReturnAfterTrail(*this);
}
