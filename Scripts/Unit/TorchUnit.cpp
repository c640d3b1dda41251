/*
 * The strike is set off only once Engage succeeds; before that AttackDue is not even asked.
 */
#include "Unit/TorchUnit.h"

#include "Unit/CombatCheck.h"
#include "platform/Animator.h"

void TorchUnit::UpdateBehaviour() {
    if (!CombatCheck::Engage(*this) || !CombatCheck::AttackDue(*this)) return;
    AttackEnemyInRange();
}

void TorchUnit::AttackEnemyInRange() {
    CombatCheck::SetStrikeHeight(*this, kVerticalThreshold);
}
