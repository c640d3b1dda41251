/*
 * Gives walking units their targets, movement orders, facing and animation flags. Each Update
 * first lets the subclass act through UpdateBehaviour, then measures how far the unit moved.
 * Searches fill the shared Enemies list and set Target; the range tests and ArriveDestination then
 * work from Target, ordering a new walk while it is out of reach. Target is a Ref that can become
 * empty between frames, so it is tested before use.
 */
#include "Unit/HumanoidUnit.h"

#include <algorithm>
#include <cmath>

#include "Manager/AudioManager.h"
#include "Unit/AI.h"
#include "Unit/UnitKind.h"
#include "Unit/UnitStats.h"
#include "platform/Animator.h"
#include "platform/CapsuleCollider.h"
#include "platform/Physics.h"
#include "platform/SceneObject.h"

using namespace cf;

namespace {
float Distance2D(const Component* a, const Component* b) {
    return Vector2::Distance(Vector2(a->transform().position()),
                             Vector2(b->transform().position()));
}

// Whether the unit's capsule collider is among those touching the circle. A building may have
// a box over its footprint instead: then the box is its body.
bool CapsuleInCircle(const Unit* unit, Vector2 centre, float radius) {
    Collider* body = unit->GetComponent<CapsuleCollider>();
    if (!body) body = unit->GetComponent<Collider>();
    if (!body) return false;
    // The colliders are compared by identity, so a large body counts as soon as its edge touches
    // the circle, even if its centre lies far outside.
    for (Collider* c : Physics::CollidersInCircle(centre, radius))
        if (c == body) return true;
    return false;
}

}  // namespace

AI* HumanoidUnit::ai() const {
    return GetComponent<AI>();
}

Animator* HumanoidUnit::anim() const {
    return sceneObject()->FindInChildren<Animator>();
}

bool HumanoidUnit::HasRegisteredTarget() {
    // This query also changes state: it lets go of a target that is dead but still exists. The Ref
    // itself covers one that has been destroyed.
    if (Target && Target->IsDead) Target.reset();
    return static_cast<bool>(Target);
}

void HumanoidUnit::Start() {
    Unit::Start();
    // Starting from the present position keeps the first Update from measuring a jump and
    // reporting the unit as moving.
    m_LastPosition = transform().position();
    onArrivedDestination.AddListener(this, [this] { ArriveDestination(); });
}

void HumanoidUnit::Update() {
    // Behaviour runs before the measurement, so an isMoving read inside it still describes the
    // previous frame.
    UpdateBehaviour();
    Vector3 position = transform().position();
    // This is the distance covered since the last frame, not a speed per second; it is only
    // compared with zero here.
    m_Velocity = Vector3::Distance(position, m_LastPosition);
    m_LastPosition = position;
    isMoving = m_Velocity > 0.f;
    if (Animator* a = anim()) a->SetBool("Move", isMoving);
}

// ---- Orders -------------------------------------------------------------------------------

void HumanoidUnit::MoveToDestination(Vector2 position) {
    // The unit's own z is kept, so an order never changes its depth.
    if (AI* walker = ai())
        walker->RegisterDestination(Vector3(position.x, position.y, transform().position().z));
    FlipController(position);
}

void HumanoidUnit::MoveToDestination(Vector2 position, Vector2 offset) {
    Vector2 destination = position + offset;
    if (AI* walker = ai())
        walker->RegisterDestination(
            Vector3(destination.x, destination.y, transform().position().z));
    FlipController(destination);
}

void HumanoidUnit::AssignTarget(Unit* unit) {
    Target = unit;
}

void HumanoidUnit::UnassignTarget() {
    Target.reset();
}

void HumanoidUnit::ArriveDestination() {
    if (!Target) return;
    // The target may have moved on during the walk. Heading for its new position at each arrival
    // turns single walks into a chase.
    if (!CanAttackTarget()) MoveToDestination(Vector2(Target->transform().position()));
}

// ---- Searches -----------------------------------------------------------------------------

void HumanoidUnit::FindClosestEnemyInRange() {
    // A chosen target is kept, and a player's move order is not interrupted.
    if (Target || (isSelected && isMoving)) return;
    Enemies.clear();
    for (const Ref<Unit>& r : Manager()->RegisteredUnits) {
        Unit* u = r.get();
        // Skips the dead, units sharing this one's tag, and resource tags, which are never
        // enemies.
        if (!u || u->IsDead || u->HasTag(tag()) || UnitKind::IsResourceTag(u->tag())) continue;
        Enemies.push_back(r);
    }
    Unit* closest = nullptr;
    // Only a strictly smaller distance replaces the best, so the first registered wins a tie.
    float best = 2147483648.f;
    for (const Ref<Unit>& r : Enemies) {
        float d = Distance2D(this, r.get());
        if (d < best) {
            best = d;
            closest = r.get();
        }
    }
    // Testing the closest alone is enough: if it is out of reach, so are the others.
    if (closest && CanReachTarget(closest)) {
        Target = closest;
        MoveToDestination(Vector2(closest->transform().position()));
    }
}

void HumanoidUnit::FindFriendlyForce() {
    Enemies.clear();
    for (const Ref<Unit>& r : Manager()->RegisteredUnits) {
        Unit* u = r.get();
        if (!u || u->IsDead || !u->HasTag(tag())) continue;
        UnitStats* s = u->stats();
        if (s && s->isInjured()) Enemies.push_back(r);
    }
    // Takes the first injured unit in registry order, however far away, and replaces the old
    // Target on each call. It becomes empty when nobody is injured. No test leaves out this unit
    // itself.
    Target = Enemies.empty() ? Ref<Unit>() : Enemies.front();
}

// ---- Ranges -------------------------------------------------------------------------------

bool HumanoidUnit::CanReachTarget(const Unit* unit) const {
    if (!unit) return false;
    // Measures from centre to centre, unlike the overload without a parameter, which asks whether
    // the target's collider touches the circle. A wide target can pass that one and fail here.
    return Distance2D(this, unit) < ObjectCheckRadius;
}

bool HumanoidUnit::CanReachTarget() {
    if (!HasRegisteredTarget()) return false;
    return CapsuleInCircle(Target.get(), Vector2(transform().position()), ObjectCheckRadius);
}

bool HumanoidUnit::CanAttackTarget() {
    Unit* target = Target.get();
    if (!target) return false;
    // Buildings are reached by their edge, not their centre.
    if (UnitKind::IsReachedByEdge(target))
        return CapsuleInCircle(target, Vector2(transform().position()), AttackCheckRadius);
    // The comparison is strict, so a target exactly AttackCheckRadius away is still out of reach.
    return Distance2D(this, target) < AttackCheckRadius;
}

float HumanoidUnit::ConvertAngle(float angle) {
    // Mirrors an angle across the vertical axis: 120 becomes 60 and -150 becomes -30, while 90 and
    // -90 stay as they are.
    if (angle > 90.f) return 180.f - angle;
    if (angle < -90.f) return -180.f - angle;
    return angle;
}

// ---- Facing -------------------------------------------------------------------------------

bool HumanoidUnit::AvoidFlipFrequently(Vector2 position) const {
    // Small sideways differences are ignored, so a unit almost straight below or above its goal
    // does not flicker between sides.
    return std::fabs(position.x - transform().position().x) > kFlipThreshold;
}

void HumanoidUnit::FlipController(Vector2 position) {
    float dx = position.x - transform().position().x;
    // A dx of 0 matches neither case, so the unit keeps its present facing.
    bool otherSide = (dx < 0.f && IsFacingRight) || (dx > 0.f && !IsFacingRight);
    if (otherSide && AvoidFlipFrequently(position)) Flip();
}

void HumanoidUnit::Flip() {
    IsFacingRight = !IsFacingRight;
    Vector3 euler = transform().localEulerAngles();
    // Half a turn about y mirrors the unit together with its children. The remainder keeps the
    // angle bounded: 0 becomes 180, and 180 becomes 0 again.
    euler.y = std::fmod(euler.y + 180.f, 360.f);
    transform().SetLocalEulerAngles(euler);
    onFlipped.Invoke();
}

// ---- Animation ----------------------------------------------------------------------------

void HumanoidUnit::AnimationFinishTrigger() {
    if (Animator* a = anim()) {
        a->SetBool("Attack", false);
        a->SetBool("Attack_Up", false);
        a->SetBool("Attack_Down", false);
    }
    // Only this finish event advances the combo; the two variants below leave the counter alone.
    ++ComboCounter;
}

void HumanoidUnit::AnimationFinishTrigger_2() {
    if (Animator* a = anim()) {
        a->SetBool("Attack", false);
        a->SetBool("Attack_Up", false);
        a->SetBool("Attack_Top", false);
        a->SetBool("Attack_Bottom", false);
        a->SetBool("Attack_Down", false);
    }
}

void HumanoidUnit::AnimationFinishTrigger_3() {
    if (Animator* a = anim()) a->SetBool("Attack", false);
}

void HumanoidUnit::PlayAttackSound() {
    // A negative AttackSound means the unit attacks silently.
    if (AttackSound >= 0) AudioManager::Get()->PlaySFX(AttackSound);
}

// ---- Selection and death ------------------------------------------------------------------

void HumanoidUnit::SelectedUnit() {
    Unit::SelectedUnit();
    isSelected = true;
}

void HumanoidUnit::UnselectedUnit() {
    Unit::UnselectedUnit();
    isSelected = false;
}

void HumanoidUnit::Death() {
    Unit::Death();
    if (Animator* a = anim()) a->SetTrigger("Death");
}
