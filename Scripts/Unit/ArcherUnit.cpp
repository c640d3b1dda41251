/*
 * Turns a due attack into an aiming pose and, later, into an arrow. UpdateBehaviour only picks the
 * pose from the angle to the target; the shot itself waits for LaunchArrow, which looks at the
 * target again and computes its own direction.
 */
#include "Unit/ArcherUnit.h"

#include <cmath>

#include "Object/ArrowController.h"
#include "Unit/CombatCheck.h"
#include "platform/Animator.h"
#include "platform/SceneObject.h"

using namespace cf;

void ArcherUnit::UpdateBehaviour() {
    // AttackDue is asked only once Engage has succeeded.
    if (!CombatCheck::Engage(*this) || !CombatCheck::AttackDue(*this)) return;
    JudgeAttackAngle();
}

void ArcherUnit::JudgeAttackAngle() {
    if (!Target) return;
    FlipController(CombatCheck::Position(*Target));
    JudgeAngleToAttack(CombatCheck::AimAngle(*this, *Target));
}

void ArcherUnit::JudgeAngleToAttack(float angle) {
    Animator* a = anim();
    if (!a) return;
    // An angle of 40 sets "Attack_Up", and -80 sets "Attack_Bottom".
    if (angle > 75.f && angle < 90.f)
        a->SetBool("Attack_Top", true);
    else if (angle > 15.f && angle < 75.f)
        a->SetBool("Attack_Up", true);
    else if (angle > -15.f && angle < 15.f)
        a->SetBool("Attack", true);
    else if (angle > -75.f && angle < -15.f)
        a->SetBool("Attack_Down", true);
    else if (angle > -90.f && angle < -75.f)
        a->SetBool("Attack_Bottom", true);
}

void ArcherUnit::LaunchArrow() {
    // The target may have been lost since the pose began; checking first avoids taking an arrow
    // for nothing.
    if (!HasRegisteredTarget()) return;
    GameManager* gm = Manager();
    SceneObject* arrow = CombatCheck::TakeFromPool(gm ? gm->arrow : nullptr);
    if (!arrow) return;
    auto* controller = arrow->GetComponent<ArrowController>();
    if (!controller) return;
    Vector3 from = transform().position();
    Vector3 to = Target->transform().position();
    // The art points along +x: turn it to the true direction, not the mirrored aiming angle.
    float degrees = static_cast<float>(
        std::atan2(static_cast<double>(to.y - from.y), static_cast<double>(to.x - from.x)) * 180.0 /
        3.14159265358979323846);
    // A pooled arrow may keep the pose of its last flight, so both are overwritten before it is
    // sent.
    arrow->transform().SetPosition(from);
    arrow->transform().SetEulerAngles({0.f, 0.f, degrees});
    controller->RegisterArrow(this, Target.get());
    PlayAttackSound();
}
