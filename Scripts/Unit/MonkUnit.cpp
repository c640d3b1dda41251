/*
 * Runs a heal in two stages: the periodic check starts the cast, and the clip's event later picks
 * the patients afresh. HealInjuredUnits therefore ignores Target and may heal other units than the
 * one that prompted the cast. isTakeHealing links the stages with movement: UpdateBehaviour raises
 * it, and AnimationFinishTrigger_3 must arrive to lower it, or walking stays blocked.
 */
#include "Unit/MonkUnit.h"

#include "Unit/CombatCheck.h"
#include "Unit/UnitStats.h"
#include "platform/Animator.h"
#include "platform/SceneObject.h"
#include "platform/Random.h"

using namespace cf;

void MonkUnit::UpdateBehaviour() {
    if (!CombatCheck::Engage(*this, CombatCheck::Search::InjuredFriends) ||
        !CombatCheck::AttackDue(*this))
        return;
    isTakeHealing = true;
    anim()->SetBool("Attack", true);
}

void MonkUnit::HealInjuredUnits() {
    targets.clear();
    for (Unit* u : CombatCheck::UnitsInCircle(CombatCheck::Position(*this), ObjectCheckRadius)) {
        if (u->IsDead || !u->HasTag(tag())) continue;
        UnitStats* s = u->stats();
        if (s && s->isInjured()) targets.emplace_back(u);
    }
    // Friends may have recovered or died since the cast began; with none left there is neither
    // heal nor sound.
    if (targets.empty()) return;
    if (targets.size() == 1) {
        Heal(targets[0].get(), 0.5f);
    } else if (targets.size() == 2) {
        Heal(targets[0].get(), 0.4f);
        Heal(targets[1].get(), 0.4f);
    } else {
        // Draws from a copy, so targets keeps the full list. Erasing each pick prevents an entry
        // being drawn twice: with five injured the index ranges are 0-4, 0-3 and 0-2.
        std::vector<Ref<Unit>> left = targets;
        for (int i = 0; i < 3; ++i) {
            size_t pick = static_cast<size_t>(Random::Range(0, static_cast<int>(left.size())));
            Heal(left[pick].get(), 0.3f);
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(pick));
        }
    }
    PlayAttackSound();
}

void MonkUnit::Heal(Unit* target, float fraction) {
    if (!target) return;
    UnitStats* mine = stats();
    UnitStats* theirs = target->stats();
    if (!mine || !theirs) return;
    mine->TakeHealing(theirs, fraction);
    GenerateHealEffect(target->transform());
}

void MonkUnit::GenerateHealEffect(Transform& target) {
    GameManager* gm = Manager();
    SceneObject* effect = CombatCheck::TakeFromPool(gm ? gm->healEffect : nullptr);
    if (!effect) return;
    effect->transform().SetPosition(target.position() - Vector3(0.f, 0.25f, 0.f));
    effect->transform().SetEulerAngles({});
    effect->transform().SetParent(&target, true);
    if (Animator* a = effect->GetComponent<Animator>()) a->SetTrigger("Show");
}

void MonkUnit::AnimationFinishTrigger_3() {
    HumanoidUnit::AnimationFinishTrigger_3();
    isTakeHealing = false;
}

void MonkUnit::MoveToDestination(Vector2 position) {
    // The order is dropped, not kept for after the cast.
    if (isTakeHealing) return;
    HumanoidUnit::MoveToDestination(position);
}
