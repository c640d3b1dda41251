/*
 * Runs one throw from launch to pool. ThrowAnimation starts an endless spin and a timed path; the
 * path's end calls OnHitTarget, which stops both, triggers the burst clip and deals the damage at
 * once. The clip's event then calls ReturnToPool, which starts the routine that hands the grenade
 * back. The tweens are killed before each throw, at the landing and on disable, so neither carries
 * over into the next use.
 */
#include "Object/GrenadeController.h"

#include "Manager/GameObjectPool.h"
#include "Unit/BarrelUnit.h"
#include "Unit/CombatCheck.h"
#include "Unit/Unit.h"
#include "Unit/UnitStats.h"
#include "platform/Animator.h"
#include "platform/AnimationGraph.h"
#include "platform/SceneObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/TrailRenderer.h"

using namespace cf;

GrenadeController::GrenadeController() {
    BindEvent("ReturnToPool", [this] { ReturnToPool(); });
}

Animator* GrenadeController::anim() const {
    return GetComponent<Animator>();
}

void GrenadeController::OnEnable() {
    // A copy taken again from the pool starts in flight, whatever its last clip was.
    if (Animator* a = anim())
        if (a->controller() && a->GetCurrentStateName() != a->controller()->defaultState)
            a->Play(a->controller()->defaultState);
}

void GrenadeController::OnDisable() {
    ResetTween();
}

void GrenadeController::ResetTween() {
    if (rotateTween) rotateTween->Kill();
    if (pathTween) pathTween->Kill();
    rotateTween.reset();
    pathTween.reset();
    Tweens::Kill(sceneObject());
}

void GrenadeController::ThrowAnimation(Vector3 start, Vector3 end, Unit* thrower) {
    transform().SetPosition(start);
    transform().SetEulerAngles({});
    owner = thrower;
    ResetTween();
    rotateTween = RotateTo(transform(), {0.f, 0.f, 360.f}, kSpinSeconds, RotateMode::FastBeyond360)
                      ->WithEase(Ease::Linear)
                      ->WithLoops(-1);
    // A throw from (0, 0) to (4, 0) passes through (2, 2.5).
    Vector3 middle = (start + end) * 0.5f + Vector3(0.f, arcHeight, 0.f);
    pathTween = FollowPath(transform(), {middle, end}, duration, PathType::CatmullRom)
                    ->WithEase(Ease::Linear)
                    ->WhenDone([this] { OnHitTarget(); });
}

void GrenadeController::OnHitTarget() {
    // The spin loops without end, so it has to be stopped before the angle is set.
    ResetTween();
    // The burst is drawn upright, not at whatever angle the spin stopped.
    transform().SetEulerAngles({});
    CombatCheck::PlaySFX(8);
    if (Animator* a = anim()) a->SetTrigger("Boom");
    DoDamage();
}

void GrenadeController::DoDamage() {
    Unit* thrower = owner.get();
    UnitStats* mine = thrower ? thrower->stats() : nullptr;
    if (!mine) return;
    // Held as references and checked again below, in case an earlier hit removes a later unit.
    std::vector<Ref<Unit>> hit;
    for (Unit* u : CombatCheck::UnitsInCircle(CombatCheck::Position(*this), blastRadius))
        if (!u->HasTag(thrower->tag())) hit.emplace_back(u);
    for (const Ref<Unit>& r : hit) {
        Unit* u = r.get();
        UnitStats* theirs = u ? u->stats() : nullptr;
        if (!theirs) continue;
        // With a thrower's damage of 10 a barrel is dealt 40; other units take the ordinary hit.
        if (dynamic_cast<BarrelUnit*>(u))
            mine->TakeDamage(theirs, kBarrelDamageFactor * mine->Damage.GetValue());
        else
            mine->TakeDamage(theirs);
    }
}

void GrenadeController::ReturnToPool() {
    if (isActiveAndEnabled()) StartRoutine(CombatCheck::ReturnAfterTrail(*this));
}
