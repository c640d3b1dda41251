/*
 * UpdateBehaviour starts the stab and GoblinAttackTrigger settles it later, so the target is
 * tested again at the blow.
 */
#include "Unit/GoblinUnit.h"

#include "Unit/CombatCheck.h"
#include "Unit/UnitStats.h"
#include "platform/Animator.h"
#include "platform/Random.h"

void GoblinUnit::UpdateBehaviour() {
    if (!CombatCheck::Engage(*this) || !CombatCheck::AttackDue(*this)) return;
    anim()->SetTrigger("Attack");
}

void GoblinUnit::GoblinAttackTrigger() {
    Unit* target = Target.get();
    if (!CombatCheck::IsLive(target)) return;
    // The cast limits the instant kill to humanoid units; a building only takes the ordinary
    // damage below.
    if (auto* walker = dynamic_cast<HumanoidUnit*>(target))
        if (cf::Random::Range(0, 100) <= kInstantKillRoll) walker->Death();
    PlayAttackSound();
    // A target killed above is dead now and takes nothing from the stab.
    if (UnitStats* mine = stats())
        if (UnitStats* theirs = target->stats()) mine->TakeDamage(theirs);
}
