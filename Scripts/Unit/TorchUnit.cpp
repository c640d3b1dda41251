#include "Unit/TorchUnit.h"

#include "Unit/CombatCheck.h"
#include "platform/Animator.h"

void TorchUnit::UpdateBehaviour() {
    if (!CombatCheck::Engage(*this) || !CombatCheck::AttackDue(*this)) return;
    AttackEnemyInRange();
}

void TorchUnit::AttackEnemyInRange() {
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

void TorchUnit::PlayAttackSound() {
    CombatCheck::PlaySFX(5);
}
void TorchUnit::PlaySelectedSound() {
    CombatCheck::PlaySFX(17);
}
void TorchUnit::PlayDeathSound() {
    CombatCheck::PlaySFX(21);
}
