#include "Unit/UnitAnimationTrigger.h"

#include "Unit/CombatCheck.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/UnitClassRegistry.h"
#include "Unit/UnitStats.h"
#include "platform/SceneObject.h"
// The worker's tool events arrive with the worker; when it lands they move into its entry of
// the class table (UnitClassRegistry.cpp) and this block goes.
#if __has_include("Unit/WorkerUnit.h")
#include "Unit/WorkerUnit.h"
#define CF_HAS_WORKER_UNIT 1
#endif

using namespace cf;

template <class T, class Fn>
void UnitAnimationTrigger::Forward(Fn fn) {
    if (auto* typed = dynamic_cast<T*>(unit())) fn(*typed);
}

UnitAnimationTrigger::UnitAnimationTrigger() {
    // The routes live as long as the program; a route only ever reaches this relay's own unit.
    for (const UnitClassRegistry::EventRoute& route : UnitClassRegistry::Events())
        BindEvent(route.name, [this, &route] {
            if (HumanoidUnit* u = unit()) route.Raise(*u, *this);
        });
#ifdef CF_HAS_WORKER_UNIT
    BindEvent("UsingAxe", [this] { Forward<WorkerUnit>([](WorkerUnit& u) { u.UsingAxe(); }); });
    BindEvent("PlayBuildingSound",
              [this] { Forward<WorkerUnit>([](WorkerUnit& u) { u.PlayBuildingSound(); }); });
#endif
}

void UnitAnimationTrigger::OnCreate() {
    m_unit = sceneObject()->FindInParents<HumanoidUnit>();
}

HumanoidUnit* UnitAnimationTrigger::unit() {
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
