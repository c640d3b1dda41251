/*
 * Flies an arrow along an arc, turning it as it goes, and settles the hit at the end.
 * RegisterArrow starts the path; each step calls TurnAlongPath and the last calls OnHitTarget,
 * which hands over to Return after a hit or a miss.
 */
#include "Object/BigArrowController.h"

#include <cmath>

#include "Manager/GameObjectPool.h"
#include "Unit/CombatCheck.h"
#include "Unit/Unit.h"
#include "Unit/UnitStats.h"
#include "platform/SceneObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/TrailRenderer.h"
#include "platform/Tween.h"

using namespace cf;

SpriteRenderer* BigArrowController::sr() const {
    return GetComponent<SpriteRenderer>();
}
TrailRenderer* BigArrowController::trail() const {
    return GetComponent<TrailRenderer>();
}

void BigArrowController::RegisterArrow(Unit* owner, Unit* target) {
    Owner = owner;
    Target = target;
    if (!owner || !target) return;
    // Remembered because a miss swaps in brokenArrow; Return puts this sprite back.
    if (SpriteRenderer* r = sr()) originSR = r->sprite;
    Vector3 start = transform().position();
    lastPos = start;
    Vector3 end = target->transform().position();
    Vector3 middle = (start + end) * 0.5f + Vector3(0.f, kArcHeight, 0.f);
    float seconds = flySpeed > 0.f ? CombatCheck::Distance(*owner, *target) / flySpeed : 0.f;
    FollowPath(transform(), {middle, end}, seconds, PathType::CatmullRom)
        ->WithEase(Ease::Linear)
        ->EachStep([this] { TurnAlongPath(); })
        ->WhenDone([this] { OnHitTarget(); });
}

void BigArrowController::TurnAlongPath() {
    Vector3 now = transform().position();
    Vector3 moved = now - lastPos;
    // Moves shorter than about 0.03 units keep the old angle, since so small a step gives no
    // dependable direction. A move of (1, 1) turns the arrow to 45 degrees.
    if (moved.sqrMagnitude() > 0.001f) {
        float degrees = static_cast<float>(
            std::atan2(static_cast<double>(moved.y), static_cast<double>(moved.x)) * 180.0 /
            3.14159265358979323846);
        transform().SetEulerAngles({0.f, 0.f, degrees});
    }
    lastPos = now;
}

void BigArrowController::OnHitTarget() {
    if (!sceneObject()->activeInTree()) {
        cf::Destroy(sceneObject());
        return;
    }
    Unit* target = Target.get();
    bool hit = CombatCheck::LandsOn(*this, target, kHitDistance);
    SpriteRenderer* r = sr();
    if (!hit) {
        if (r) r->sprite = brokenArrow;
        StartRoutine(Return(kMissedTrailTimes));
        return;
    }
    if (Unit* owner = Owner.get()) {
        CombatCheck::PlaySFX(55);
        if (UnitStats* mine = owner->stats())
            if (UnitStats* theirs = target->stats()) mine->TakeDamage(theirs);
    }
    // Hides the arrow but not its object, so the trail can fade and Return can run.
    if (r) r->SetEnabled(false);
    StartRoutine(Return(1.f));
}

Routine BigArrowController::Return(float trailTimes) {
    TrailRenderer* t = trail();
    // Without a trail the wait is 0 seconds.
    co_await WaitSeconds((t ? t->time : 0.f) * trailTimes);
    // The look must be restored before pooling, as the next RegisterArrow saves whatever sprite it
    // finds as the original.
    if (SpriteRenderer* r = sr()) {
        r->SetEnabled(true);
        r->sprite = originSR;
    }
    GameObjectPool::Get()->ReturnToPool(GameObjectPool::KeyOf(sceneObject()), sceneObject());
}
