/*
 * Alternates two swings and ties the defence to selection. The pose and the damage reduction are
 * separate states: walking changes only the pose, while an attack order removes only the
 * reduction. Both return through different paths, the pose on arrival and the reduction at the
 * next selection.
 */
#include "Unit/PowerWarriorUnit.h"

#include "Unit/CombatCheck.h"
#include "Unit/UnitStats.h"
#include "platform/Animator.h"

void PowerWarriorUnit::Start() {
    HumanoidUnit::Start();
    onArrivedDestination.AddListener(this, [this] { KeepDefenseState(); });
}

void PowerWarriorUnit::UpdateBehaviour() {
    if (!CombatCheck::Engage(*this) || !CombatCheck::AttackDue(*this)) return;
    // Wraps before the swing, since AttackEnemy increments afterwards: the animator gets 0, 1,
    // then 2 % 2 = 0 again.
    ComboCounter = ComboCounter % 2;
    AttackEnemy();
}

void PowerWarriorUnit::AttackEnemy() {
    cf::Animator* a = anim();
    if (!a) return;
    a->SetBool("Attack", true);
    a->SetInteger("comboCounter", ComboCounter);
    ++ComboCounter;
}

void PowerWarriorUnit::SelectedUnit() {
    HumanoidUnit::SelectedUnit();
    if (cf::Animator* a = anim()) a->SetBool("Defense", true);
    if (UnitStats* s = stats()) s->DamageReduction.AddModifier(kDefenseReduction);
}

void PowerWarriorUnit::UnselectedUnit() {
    HumanoidUnit::UnselectedUnit();
    if (cf::Animator* a = anim()) a->SetBool("Defense", false);
    if (UnitStats* s = stats()) s->DamageReduction.RemoveModifier(kDefenseReduction);
}

void PowerWarriorUnit::AssignTarget(Unit* unit) {
    Target = unit;
    if (UnitStats* s = stats()) s->DamageReduction.RemoveModifier(kDefenseReduction);
}

void PowerWarriorUnit::MoveToDestination(cf::Vector2 position) {
    HumanoidUnit::MoveToDestination(position);
    if (cf::Animator* a = anim()) a->SetBool("Defense", false);
}

void PowerWarriorUnit::KeepDefenseState() {
    // Writes isSelected both ways, so a knight deselected during the walk arrives with the shield
    // down.
    if (cf::Animator* a = anim()) a->SetBool("Defense", isSelected);
}

void PowerWarriorUnit::FindClosestEnemyInRange() {
    if (!isSelected) HumanoidUnit::FindClosestEnemyInRange();
}
