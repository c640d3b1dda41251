/*
 * Binds one handler per registered event in the constructor; when an event fires, the handler
 * looks up the unit and hands it to the route, or drops the event if there is none. The shared
 * blow first checks that the target is still live, so a late event plays no sound and deals no
 * damage.
 */
#include "Unit/UnitAnimationTrigger.h"

#include "Unit/CombatCheck.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/UnitClassRegistry.h"
#include "Unit/UnitStats.h"
#include "platform/SceneObject.h"

using namespace cf;

UnitAnimationTrigger::UnitAnimationTrigger() {
    // The routes live as long as the program; a route only ever reaches this relay's own unit.
    for (const UnitClassRegistry::EventRoute& route : UnitClassRegistry::Events())
        BindEvent(route.name, [this, &route] {
            if (HumanoidUnit* u = unit()) route.Raise(*u, *this);
        });
}

void UnitAnimationTrigger::OnCreate() {
    m_unit = sceneObject()->FindInParents<HumanoidUnit>();
}

HumanoidUnit* UnitAnimationTrigger::unit() {
    // Searches again when OnCreate found no unit or has not run yet.
    if (!m_unit && sceneObject()) m_unit = sceneObject()->FindInParents<HumanoidUnit>();
    return m_unit.get();
}

void UnitAnimationTrigger::AttackTrigger(HumanoidUnit& u) {
    Unit* target = u.Target.get();
    if (!CombatCheck::IsLive(target)) return;
    u.PlayAttackSound();
    u.FlipController(CombatCheck::Position(*target));
    UnitStats* mine = u.stats();
    UnitStats* theirs = target->stats();
    if (mine && theirs) mine->TakeDamage(theirs);
}
