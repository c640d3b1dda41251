/*
 * Carries out a shaman's burst. RegisterMagic stores who cast it, and the clip's event later runs
 * TakeMagicDamage, which makes two separate passes: a pull over the wide circle, then damage over
 * the small one.
 */
#include "Object/MagicController.h"

#include <vector>

#include "Unit/CombatCheck.h"
#include "Unit/Unit.h"
#include "Unit/UnitKind.h"
#include "Unit/UnitStats.h"
#include "platform/SceneObject.h"
#include "platform/Tween.h"

using namespace cf;

MagicController::MagicController() {
    BindEvent("TakeMagicDamage", [this] { TakeMagicDamage(); });
}

void MagicController::RegisterMagic(Unit* shaman) {
    owner = shaman;
}

void MagicController::TakeMagicDamage() {
    Unit* shaman = owner.get();
    UnitStats* mine = shaman ? shaman->stats() : nullptr;
    if (!mine) return;
    const Vector2 centre = CombatCheck::Position(*this);
    const Vector3 heart = transform().position();
    auto isVictim = [shaman](const Unit* u) { return !u->IsDead && !u->HasTag(shaman->tag()); };

    // A walker that only this larger circle reaches is pulled without being hurt.
    for (Unit* u : CombatCheck::UnitsInCircle(centre, adsorbRadius))
        if (isVictim(u) && !UnitKind::IsStructure(u) && !UnitKind::IsTree(u))
            MoveTo(u->transform(), heart, kPullSeconds);

    // Collected first and checked again below, in case one hit removes a later unit.
    std::vector<Ref<Unit>> hurt;
    for (Unit* u : CombatCheck::UnitsInCircle(centre, attackRadius))
        if (isVictim(u)) hurt.emplace_back(u);
    for (const Ref<Unit>& r : hurt)
        if (Unit* u = r.get())
            if (UnitStats* theirs = u->stats()) mine->TakeDamage(theirs);
}
