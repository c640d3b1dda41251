/*
 * Holds the stateless steps that combat units and their projectiles share: the timed check, the
 * attack gate, aiming, area queries and pool handling. The timers and the target live on the unit
 * passed in, so the calls change that unit. Engage must come before AttackDue, since it settles
 * the target and AttackDue spends the interval.
 */
#include "Unit/CombatCheck.h"

#include <cmath>

#include "Manager/AudioManager.h"
#include "Manager/GameObjectPool.h"
#include "Unit/AI.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/Unit.h"
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/SceneObject.h"
#include "platform/Physics.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"
#include "platform/TrailRenderer.h"

using namespace cf;

// Returns true at most once per check interval, so an attack can start only on a check tick. With
// checks every 0.5 s and an AttackFrequency of 1.2 s, attacks come about 1.5 s apart.
bool CombatCheck::Engage(HumanoidUnit& unit, Search search) {
    if (unit.IsDead) return false;
    const float now = Time::time();
    if (now - unit.CheckTimer < unit.CheckFrequency) return false;
    if (search == Search::Enemies)
        unit.FindClosestEnemyInRange();
    else
        unit.FindFriendlyForce();
    // The interval restarts even when the search finds nothing, which keeps idle units from
    // searching every frame.
    unit.CheckTimer = now;
    // HasRegisteredTarget goes first because it drops a dead target, so the range test only ever
    // sees a living one.
    if (!unit.HasRegisteredTarget() || !unit.CanAttackTarget()) return false;
    if (AI* walker = unit.ai()) walker->ClearPath();
    return unit.anim() != nullptr;
}

bool CombatCheck::AttackDue(HumanoidUnit& unit) {
    const float now = Time::time();
    if (now - unit.AttackTimer < unit.AttackFrequency) return false;
    // A true answer uses up the interval, so ask only when the attack will really start.
    unit.AttackTimer = now;
    return true;
}

Vector2 CombatCheck::Position(const Component& c) {
    return Vector2(c.transform().position());
}

float CombatCheck::Distance(const Component& a, const Component& b) {
    return Vector2::Distance(Position(a), Position(b));
}

float CombatCheck::AimAngle(const Component& from, const Component& to) {
    // A target one unit left and one up gives atan2(1, -1) = 135 degrees, which ConvertAngle
    // mirrors to 45. Two components on the same spot give 0.
    Vector2 d = Position(to) - Position(from);
    // In double, so that a target straight above measures exactly 90 and sets no direction.
    double degrees = std::atan2(static_cast<double>(d.y), static_cast<double>(d.x)) * 180.0 /
                     3.14159265358979323846;
    return HumanoidUnit::ConvertAngle(static_cast<float>(degrees));
}

bool CombatCheck::IsLive(const Unit* unit) {
    return unit && unit->IsAlive() && !unit->IsDead;
}

std::vector<Unit*> CombatCheck::UnitsInCircle(Vector2 centre, float radius,
                                              const Collider* except) {
    std::vector<Unit*> found;
    for (Collider* c : Physics::CollidersInCircle(centre, radius)) {
        if (c == except) continue;
        // The unit is looked up on the collider's own object, so a collider whose object carries
        // no Unit is skipped.
        if (Unit* u = c->sceneObject()->GetComponent<Unit>()) found.push_back(u);
    }
    return found;
}

void CombatCheck::PlaySFX(int index) {
    AudioManager::Get()->PlaySFX(index);
}

SceneObject* CombatCheck::TakeFromPool(const RecipePtr& prefab) {
    if (!prefab) return nullptr;
    return GameObjectPool::Get()->GetFromPool(prefab->name());
}

// Sets one flag and clears none; the AnimationFinishTrigger methods of HumanoidUnit reset them.
// With a threshold of 0.5, a unit at y 3 and a target at y 2 give "Attack_Down", while a
// difference of exactly 0.5 still gives "Attack".
void CombatCheck::SetStrikeHeight(HumanoidUnit& unit, float threshold) {
    cf::Animator* a = unit.anim();
    if (!a || !unit.Target) return;
    float above = unit.transform().position().y - unit.Target->transform().position().y;
    if (above > threshold)
        a->SetBool("Attack_Down", true);
    else if (above < -threshold)
        a->SetBool("Attack_Up", true);
    else
        a->SetBool("Attack", true);
}

bool CombatCheck::LandsOn(const cf::Component& projectile, Unit* target, float hitDistance) {
    return IsLive(target) &&
           cf::Vector2::Distance(Position(projectile), Position(*target)) <= hitDistance;
}

cf::Routine CombatCheck::ReturnAfterTrail(cf::Component& projectile) {
    auto* sprite = projectile.GetComponent<cf::SpriteRenderer>();
    auto* trail = projectile.GetComponent<cf::TrailRenderer>();
    if (sprite) sprite->SetEnabled(false);
    co_await cf::WaitSeconds(trail ? trail->time : 0.f);
    // The sprite is shown again before the return, because the pool hands the same object out
    // later and it would otherwise start its next flight hidden.
    if (sprite) sprite->SetEnabled(true);
    cf::SceneObject* obj = projectile.sceneObject();
    GameObjectPool::Get()->ReturnToPool(GameObjectPool::KeyOf(obj), obj);
}
