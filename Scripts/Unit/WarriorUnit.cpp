#include "Unit/WarriorUnit.h"

#include "Unit/CombatCheck.h"
#include "platform/Animator.h"

void WarriorUnit::UpdateBehaviour() {
    if (!CombatCheck::Engage(*this) || !CombatCheck::AttackDue(*this)) return;
    ComboCounter = ComboCounter % 2;
    AdjustAttackAngle();
    anim()->SetInteger("comboCounter", ComboCounter);
}

void WarriorUnit::AdjustAttackAngle() {
    cf::Animator* a = anim();
    if (!a || !Target) return;
    float above = transform().position().y - Target->transform().position().y;
    if (above > kVerticalThreshold)
        a->SetBool("Attack_Down", true);
    else if (above < -kVerticalThreshold)
        a->SetBool("Attack_Up", true);
    else
        a->SetBool("Attack", true);
}

void WarriorUnit::PlayAttackSound() {
    CombatCheck::PlaySFX(0);
}
void WarriorUnit::PlaySelectedSound() {
    CombatCheck::PlaySFX(15);
}
void WarriorUnit::PlayDeathSound() {
    CombatCheck::PlaySFX(23);
}
