#include "Unit/UnitAnimationTrigger.h"

#include "Unit/ArcherUnit.h"
#include "Unit/BarrelUnit.h"
#include "Unit/CombatCheck.h"
#include "Unit/DemolisherUnit.h"
#include "Unit/GoblinUnit.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/LancerUnit.h"
#include "Unit/MonkUnit.h"
#include "Unit/PowerArcherUnit.h"
#include "Unit/ShamanUnit.h"
#include "Unit/UnitStats.h"
#include "platform/GameObject.h"
// The worker's tool events arrive with the worker.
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
    BindEvent("AnimationFinishTrigger", [this] {
        Forward<HumanoidUnit>([](HumanoidUnit& u) { u.AnimationFinishTrigger(); });
    });
    BindEvent("AnimationFinishTrigger_2", [this] {
        Forward<HumanoidUnit>([](HumanoidUnit& u) { u.AnimationFinishTrigger_2(); });
    });
    BindEvent("AnimationFinishTrigger_3", [this] {
        Forward<HumanoidUnit>([](HumanoidUnit& u) { u.AnimationFinishTrigger_3(); });
    });
    BindEvent("AnimationFinishTrigger_4", [this] { LancerFinish(); });
    BindEvent("AttackTrigger", [this] { AttackTrigger(); });
    BindEvent("LancerAttackTrigger",
              [this] { Forward<LancerUnit>([](LancerUnit& u) { u.LancerAttackTrigger(); }); });
    BindEvent("GoblinAttackTrigger",
              [this] { Forward<GoblinUnit>([](GoblinUnit& u) { u.GoblinAttackTrigger(); }); });
    BindEvent("LaunchArrow",
              [this] { Forward<ArcherUnit>([](ArcherUnit& u) { u.LaunchArrow(); }); });
    BindEvent("LaunchBigArrow",
              [this] { Forward<PowerArcherUnit>([](PowerArcherUnit& u) { u.LaunchArrow(); }); });
    BindEvent("LaunchMagicBall",
              [this] { Forward<ShamanUnit>([](ShamanUnit& u) { u.GenerateMagicExplosion(); }); });
    BindEvent("TakeHealing",
              [this] { Forward<MonkUnit>([](MonkUnit& u) { u.HealInjuredUnits(); }); });
    BindEvent("ThrowGrenade",
              [this] { Forward<DemolisherUnit>([](DemolisherUnit& u) { u.ThrowFirecraker(); }); });
    BindEvent("TakeBomb", [this] { Forward<BarrelUnit>([](BarrelUnit& u) { u.TakeBomb(); }); });
#ifdef CF_HAS_WORKER_UNIT
    BindEvent("UsingAxe", [this] { Forward<WorkerUnit>([](WorkerUnit& u) { u.UsingAxe(); }); });
    BindEvent("PlayBuildingSound",
              [this] { Forward<WorkerUnit>([](WorkerUnit& u) { u.PlayBuildingSound(); }); });
#endif
    BindEvent("DestroyUnit",
              [this] { Forward<HumanoidUnit>([](HumanoidUnit& u) { u.DestroyUnit(); }); });
    BindEvent("DestroyUnitWithDelay", [this] {
        Forward<HumanoidUnit>([](HumanoidUnit& u) { cf::Destroy(u.gameObject(), kDestroyDelay); });
    });
}

void UnitAnimationTrigger::Awake() {
    m_unit = gameObject()->GetComponentInParent<HumanoidUnit>();
}

HumanoidUnit* UnitAnimationTrigger::unit() {
    if (!m_unit && gameObject()) m_unit = gameObject()->GetComponentInParent<HumanoidUnit>();
    return m_unit.get();
}

void UnitAnimationTrigger::AttackTrigger() {
    HumanoidUnit* u = unit();
    if (!u) return;
    Unit* target = u->Target.get();
    if (!CombatCheck::IsLive(target)) return;
    u->PlayAttackSound();
    u->FlipController(CombatCheck::Position(*target));
    UnitStats* mine = u->stats();
    UnitStats* theirs = target->stats();
    if (mine && theirs) mine->TakeDamage(theirs);
}

void UnitAnimationTrigger::LancerFinish() {
    Forward<LancerUnit>(
        [this](LancerUnit& u) { u.AnimationFinishTrigger_4(CombatCheck::Position(*this)); });
}
