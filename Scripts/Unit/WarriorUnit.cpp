/*
 * Each behaviour step passes two checks in order, wraps the combo counter (2 becomes 0) and hands
 * it to the animator.
 */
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
    CombatCheck::SetStrikeHeight(*this, kVerticalThreshold);
}
