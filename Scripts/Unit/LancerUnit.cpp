/*
 * Turns the angle to the target into animator bools, and the thrust clip's events back into damage
 * and a push. The clip started by UpdateBehaviour calls LancerAttackTrigger, whose damage call
 * raises onTakedDamage; the listener from Start answers with JudgeHitBackAngle. That reads the
 * thrust from the animation state, asks HitBackEnd for the end point and starts a tween that
 * closes with OnPullingTarget. JudgeAngleToAttack only sets bools, so clearing an old direction is
 * left to ResetAnimation.
 */
#include "Unit/LancerUnit.h"

#include <cmath>
#include <string>

#include "Manager/TilemapManager.h"
#include "PathFinding/Node.h"
#include "Unit/CombatCheck.h"
#include "Unit/UnitKind.h"
#include "Unit/UnitStats.h"
#include "platform/Animator.h"
#include "platform/Tween.h"

using namespace cf;

void LancerUnit::Start() {
    HumanoidUnit::Start();
    onKilledTarget.AddListener(this, [this] { ResetAnimation(); });
    onTakedDamage.AddListener(this, [this] {
        if (m_InBlow) JudgeHitBackAngle();
    });
}

void LancerUnit::UpdateBehaviour() {
    if (!CombatCheck::Engage(*this)) return;
    // The direction is renewed at each engaged check, even when no attack is due, so it is set
    // before the trigger starts a thrust.
    JudgeAttackAngle();
    if (CombatCheck::AttackDue(*this)) anim()->SetTrigger("Attack");
}

void LancerUnit::AssignTarget(Unit* unit) {
    Target = unit;
    ResetAnimation();
}

void LancerUnit::FindClosestEnemyInRange() {
    HumanoidUnit::FindClosestEnemyInRange();
    if (!Target || CombatCheck::Distance(*this, *Target) > AttackCheckRadius) ResetAnimation();
}

void LancerUnit::JudgeAttackAngle() {
    if (!Target) return;
    FlipController(CombatCheck::Position(*Target));
    JudgeAngleToAttack(CombatCheck::AimAngle(*this, *Target));
}

void LancerUnit::JudgeAngleToAttack(float angle) {
    Animator* a = anim();
    if (!a) return;
    if (angle > 75.f && angle < 90.f)
        a->SetBool("Top", true);
    else if (angle > 15.f && angle < 75.f)
        a->SetBool("Up", true);
    else if (angle > -15.f && angle < 15.f)
        a->SetBool("Horizontal", true);
    else if (angle > -75.f && angle < -15.f)
        a->SetBool("Down", true);
    else if (angle > -90.f && angle < -75.f)
        a->SetBool("Bottom", true);
}

void LancerUnit::ResetAnimation() {
    Animator* a = anim();
    if (!a) return;
    for (const char* name : {"Top", "Up", "Horizontal", "Down", "Bottom"}) a->SetBool(name, false);
}

void LancerUnit::LancerAttackTrigger() {
    Unit* target = Target.get();
    if (!CombatCheck::IsLive(target)) return;
    FlipController(CombatCheck::Position(*target));
    PlayAttackSound();
    UnitStats* mine = stats();
    UnitStats* theirs = target->stats();
    if (!mine || !theirs) return;
    // The flag brackets TakeDamage because the push listener runs inside that call. It is raised
    // after the last early return, so none of them can leave it set.
    m_InBlow = true;
    if (UnitKind::IsStructure(target))
        mine->TakeDamage(theirs, 2 * mine->Damage.GetValue());
    else
        mine->TakeDamage(theirs);
    m_InBlow = false;
}

// Names are matched whole, so a state renamed in the animator falls through to 0 and gives a level
// push.
float LancerUnit::ThrustAngle(const std::string& stateName) {
    if (stateName == "Top.Attack_Top") return 90.f;
    if (stateName == "Up.Attack_Up") return 45.f;
    if (stateName == "Horizontal.Attack_Horizontal") return 0.f;
    if (stateName == "Down.Attack_Down") return -45.f;
    if (stateName == "Bottom.Attack_Bottom") return -90.f;
    return 0.f;
}

Vector3 LancerUnit::HitBackEnd(Vector2 target, float degrees, float side) {
    TilemapManager* tilemap = TilemapManager::Get();
    const double radians = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
    const float c = static_cast<float>(std::cos(radians));
    const float s = static_cast<float>(std::sin(radians));
    auto walkable = [tilemap](Vector2 p) {
        Node* node = tilemap->FindNode(Vector3(p.x, p.y, 0.f));
        return node && tilemap->CanWalkAtTile({node->ButtomX, node->ButtomY, 0});
    };
    const float a = target.x, b = target.y;
    // Tries i steps away from the lancer and j steps along the vertical part of the thrust,
    // stopping at the first blocked point. At 45 degrees with side 1 a step is about 0.71 each
    // way: a block first met at i 2, j 1 ends the push at (a + 0.71, b).
    for (int i = 0; i <= 2; ++i) {
        for (int j = 0; j <= 2; ++j) {
            Vector2 candidate{a + side * c * static_cast<float>(i), b + s * static_cast<float>(j)};
            if (walkable(candidate)) continue;
            if (i == 0 || j == 0) return {a, b, 0.f};
            return {a + side * c * static_cast<float>(i - 1), b + s * static_cast<float>(j - 1),
                    0.f};
        }
    }
    return {a + 2.f * side * c, b + 2.f * s, 0.f};
}

void LancerUnit::JudgeHitBackAngle() {
    auto* target = dynamic_cast<HumanoidUnit*>(Target.get());
    if (!target) return;
    Animator* a = anim();
    const float side = transform().position().x < target->transform().position().x ? 1.f : -1.f;
    const float degrees = ThrustAngle(a ? a->GetCurrentStateName() : std::string());
    const Vector3 end = HitBackEnd(CombatCheck::Position(*target), degrees, side);
    Ref<HumanoidUnit> pushed(target);
    // The callback captures a Ref and nothing of the lancer, so it does not depend on the lancer
    // still existing when the tween ends.
    MoveTo(target->transform(), end, kHitBackSeconds)
        ->WithEase(Ease::OutBack)
        ->WhenDone([pushed, end] { OnPullingTarget(pushed, end); });
}

void LancerUnit::OnPullingTarget(const Ref<HumanoidUnit>& target, Vector3 point) {
    HumanoidUnit* unit = target.get();
    if (!unit || unit->IsDead) return;
    TilemapManager* tilemap = TilemapManager::Get();
    // Tests the planned end point, not the tiles crossed on the way or by the OutBack overshoot.
    Node* node = tilemap->FindNode(point);
    if (node && tilemap->IsUnderWaterTile({node->ButtomX, node->ButtomY, 0})) unit->Death();
}

void LancerUnit::AnimationFinishTrigger_4(Vector2 from) {
    if (!Target) {
        ResetAnimation();
        return;
    }
    auto* walker = dynamic_cast<HumanoidUnit*>(Target.get());
    if (walker && Vector2::Distance(CombatCheck::Position(*walker), from) > AttackCheckRadius)
        ResetAnimation();
}
