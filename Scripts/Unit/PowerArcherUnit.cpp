/*
 * Splits the attack into a cooldown-gated animation start and a volley fired by the clip.
 * LaunchArrow gathers live enemies anew and draws its victims at random, so Target decides when to
 * shoot but not who is hit.
 */
#include "Unit/PowerArcherUnit.h"

#include <algorithm>
#include <vector>

#include "Object/BigArrowController.h"
#include "Unit/CombatCheck.h"
#include "Unit/UnitKind.h"
#include "platform/Animator.h"
#include "platform/SceneObject.h"
#include "platform/Random.h"

using namespace cf;

void PowerArcherUnit::UpdateBehaviour() {
    if (!CombatCheck::Engage(*this) || !CombatCheck::AttackDue(*this)) return;
    anim()->SetBool("Attack", true);
}

int PowerArcherUnit::DrawVolleySize(int candidates) const {
    // Random::Range answers its lower end when the bound is not above it.
    return Random::Range(1, std::min(maxArrowAmount, candidates + 1));
}

void PowerArcherUnit::LaunchArrow() {
    std::vector<Unit*> candidates;
    for (Unit* u : CombatCheck::UnitsInCircle(CombatCheck::Position(*this), ObjectCheckRadius)) {
        if (u->IsDead || u->HasTag(tag()) || UnitKind::IsResourceTag(u->tag())) continue;
        candidates.push_back(u);
    }
    if (candidates.empty()) return;
    PlayAttackSound();
    const int count = DrawVolleySize(static_cast<int>(candidates.size()));
    GameManager* gm = Manager();
    for (int i = 0; i < count && !candidates.empty(); ++i) {
        SceneObject* arrow = CombatCheck::TakeFromPool(gm ? gm->bigArrow : nullptr);
        // An arrow that cannot be had ends the volley; those already launched fly on.
        if (!arrow) return;
        arrow->transform().SetPosition(transform().position());
        arrow->transform().SetEulerAngles({});
        const size_t pick =
            static_cast<size_t>(Random::Range(0, static_cast<int>(candidates.size())));
        if (auto* controller = arrow->GetComponent<BigArrowController>())
            controller->RegisterArrow(this, candidates[pick]);
        // Removing the entry keeps later arrows of this volley off it.
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(pick));
    }
}
