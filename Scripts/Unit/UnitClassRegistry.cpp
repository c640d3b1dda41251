/*
 * Builds one table of unit classes on first use and derives two views from it: an index by name
 * and a flat list of animation event routes. MakeTable writes each entry through a small typed
 * builder, which turns calls on a concrete class into handlers that take any walker. The index and
 * the routes keep pointers into the table, so it must not change or move once built. A raised
 * event first asks the owning class whether the unit is one of its own, and only then runs the
 * handler.
 */
#include "Unit/UnitClassRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <type_traits>

#include "Object/EffectCatalog.h"
#include "Unit/ArcherUnit.h"
#include "Unit/BarrackUnit.h"
#include "Unit/BarrelUnit.h"
#include "Unit/CastleUnit.h"
#include "Unit/CombatCheck.h"
#include "Unit/DemolisherUnit.h"
#include "Unit/GoblinUnit.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/LancerUnit.h"
#include "Unit/MonkUnit.h"
#include "Unit/PowerArcherUnit.h"
#include "Unit/PowerWarriorUnit.h"
#include "Unit/ResourcePieces.h"
#include "Unit/ShamanUnit.h"
#include "Unit/SheepUnit.h"
#include "Unit/StructureUnit.h"
#include "Unit/TorchUnit.h"
#include "Unit/TreeUnit.h"
#include "Unit/Unit.h"
#include "Unit/UnitAnimationTrigger.h"
#include "Unit/UnitDefinition.h"
#include "Unit/WarriorUnit.h"
#include "Unit/WorkerUnit.h"
#include "platform/Resources.h"
#include "platform/SceneObject.h"

namespace {

// A registration being written: the class of `T` and the events it takes.
template <class T>
struct Entry {
    UnitClass c;

    // An event that calls a member of the class.
    Entry& On(const std::string& event, void (T::*member)()) {
        // Wraps the member in a callable and passes it to the overload below. A member pointer
        // cannot be called with the relay as an argument, so the requires clause there rejects it
        // and the two overloads stay apart.
        return On(event, [member](T& unit, const cf::Component&) { (unit.*member)(); });
    }
    // An event that needs more than a member call: the animated body, or a step of its own.
    template <class Fn>
    requires std::is_invocable_v<Fn, T&, const cf::Component&> Entry& On(const std::string& event,
                                                                         Fn fn) {
        static_assert(std::is_base_of_v<HumanoidUnit, T>, "only walkers carry the event relay");
        // The static_cast checks nothing at run time. It holds because EventRoute::Raise tests the
        // owner's `is` first, so a handler must not be called directly on a unit of unknown class.
        c.events.emplace_back(event, [fn](HumanoidUnit& unit, const cf::Component& relay) {
            fn(static_cast<T&>(unit), relay);
        });
        return *this;
    }
    // Replaces the plain factory that Class has already set; an entry without this call keeps
    // Add<T>.
    Entry& Made(UnitClass::Factory factory) {
        c.factory = std::move(factory);
        return *this;
    }
    // Lets entries of different T stand in one braced list of UnitClass in MakeTable.
    operator UnitClass() const { return c; }
};

template <class T>
Unit* Add(cf::SceneObject& root, const UnitDefinition&) {
    return root.AddComponent<T>();
}

// Derives everything but the two names from T, so `walks` cannot disagree with the C++ class. The
// base name is plain text that the compiler does not compare with T's real base.
template <class T>
Entry<T> Class(std::string name, std::string base) {
    static_assert(std::is_base_of_v<Unit, T>);
    Entry<T> e;
    e.c.name = std::move(name);
    e.c.base = std::move(base);
    e.c.walks = std::is_base_of_v<HumanoidUnit, T>;
    e.c.factory = &Add<T>;
    // The cast also succeeds for subclasses, which is how an event listed once on HumanoidUnit
    // reaches a warrior or a monk.
    e.c.is = [](const Unit& u) {
        // Every unit is a Unit; the cast would compare a reference's address with null.
        if constexpr (std::is_same_v<T, Unit>)
            return true;
        else
            return dynamic_cast<const T*>(&u) != nullptr;
    };
    return e;
}

// Refuses at compile time a class that is not a HumanoidUnit. The default base suits direct
// children; a deeper class has to pass its own.
template <class T>
Entry<T> Walker(std::string name, std::string base = "HumanoidUnit") {
    static_assert(std::is_base_of_v<HumanoidUnit, T>);
    return Class<T>(std::move(name), std::move(base));
}

// A class content may name before the build has it: its templates carry `Base`.
template <class Base>
UnitClass StandIn(std::string name, std::string base) {
    UnitClass c = Class<Base>(std::move(name), std::move(base));
    c.inBuild = false;
    c.is = [](const Unit&) { return false; };
    return c;
}

Unit* AddPowerArcher(cf::SceneObject& root, const UnitDefinition& def) {
    auto* unit = root.AddComponent<PowerArcherUnit>();
    float amount = def.Extra("maxArrowAmount", 1.f);
    // Rounds to the nearest whole number and then keeps at least one arrow: 2.6 gives 3, while 0.2
    // rounds to 0 and is raised to 1. A type without the key gets 1 from the fallback.
    unit->maxArrowAmount = std::max(1, static_cast<int>(std::lround(amount)));
    return unit;
}

// Like the tree and sheep factories below, this takes nothing from the definition. The prefab is
// assigned after AddComponent returns, so code that runs during the add does not see it yet.
Unit* AddBarrel(cf::SceneObject& root, const UnitDefinition&) {
    auto* unit = root.AddComponent<BarrelUnit>();
    unit->flamePrefab = EffectCatalog::Flame();
    return unit;
}

Unit* AddTree(cf::SceneObject& root, const UnitDefinition&) {
    auto* unit = root.AddComponent<TreeUnit>();
    unit->woodPrefab = ResourcePieces::Template("wood_piece");
    return unit;
}

Unit* AddSheep(cf::SceneObject& root, const UnitDefinition&) {
    auto* unit = root.AddComponent<SheepUnit>();
    unit->meatPrefab = ResourcePieces::Template("meat_piece");
    return unit;
}

// The worker's task icons and the pictures of its loads.
Unit* AddWorker(cf::SceneObject& root, const UnitDefinition&) {
    auto* unit = root.AddComponent<WorkerUnit>();
    // The two helpers differ only in folder: "icon_task_chop" is loaded as "ui/icon_task_chop",
    // "wood_load" as "effects/wood_load".
    auto ui = [](const char* frame) {
        return cf::Resources::LoadSprite(std::string("ui/") + frame);
    };
    auto fx = [](const char* frame) {
        return cf::Resources::LoadSprite(std::string("effects/") + frame);
    };
    unit->DefaultIcon = ui("icon_task_none");
    unit->BuildIcon = ui("icon_task_build");
    unit->ChopIcon = ui("icon_task_chop");
    unit->KillIcon = ui("icon_task_kill");
    unit->MiningIcon = ui("icon_task_mine");
    unit->TransportIcon = ui("icon_task_transport");
    unit->WoodIcon = fx("wood_load");
    unit->MeatIcon = fx("meat_load");
    unit->GoldIcon = fx("gold_load");
    unit->CrystalIcon = fx("crystal_load");
    return unit;
}

// The unit classes, in the order of the class tree. One entry per class: see the header.
std::vector<UnitClass> MakeTable() {
    // An event is listed once, on the highest class that takes it, and subclasses get it through
    // `is`. Listing it again on a subclass would stop the program in MakeRoutes. That is why the
    // two archers' LaunchArrow members answer to different event names.
    return {
        Class<Unit>("Unit", ""),
        Class<TreeUnit>("TreeUnit", "Unit").Made(&AddTree),
        Class<StructureUnit>("StructureUnit", "Unit"),
        Class<CastleUnit>("CastleUnit", "StructureUnit"),
        Class<BarrackUnit>("BarrackUnit", "StructureUnit"),
        Walker<HumanoidUnit>("HumanoidUnit", "Unit")
            .On("AnimationFinishTrigger", &HumanoidUnit::AnimationFinishTrigger)
            .On("AnimationFinishTrigger_2", &HumanoidUnit::AnimationFinishTrigger_2)
            .On("AnimationFinishTrigger_3", &HumanoidUnit::AnimationFinishTrigger_3)
            // The blow of the types without one of their own (warrior, torch, power warrior).
            .On("AttackTrigger",
                [](HumanoidUnit& u, const cf::Component&) {
                    // The blow is a function of UnitAnimationTrigger and not a member of the unit,
                    // so it needs a lambda.
                    UnitAnimationTrigger::AttackTrigger(u);
                })
            .On("DestroyUnit", &HumanoidUnit::DestroyUnit)
            .On("DestroyUnitWithDelay",
                [](HumanoidUnit& u, const cf::Component&) {
                    // Destroys the unit's own scene object, not the animated body that relayed the
                    // event.
                    cf::Destroy(u.sceneObject(), UnitAnimationTrigger::kDestroyDelay);
                }),
        Walker<WarriorUnit>("WarriorUnit"),
        Walker<LancerUnit>("LancerUnit")
            .On("LancerAttackTrigger", &LancerUnit::LancerAttackTrigger)
            .On("AnimationFinishTrigger_4",
                [](LancerUnit& u, const cf::Component& relay) {
                    // This step needs the position of the animated body, which a plain member call
                    // would not receive.
                    u.AnimationFinishTrigger_4(CombatCheck::Position(relay));
                }),
        Walker<TorchUnit>("TorchUnit"),
        Walker<GoblinUnit>("GoblinUnit")
            .On("GoblinAttackTrigger", &GoblinUnit::GoblinAttackTrigger),
        Walker<PowerWarriorUnit>("PowerWarriorUnit"),
        Walker<ArcherUnit>("ArcherUnit").On("LaunchArrow", &ArcherUnit::LaunchArrow),
        Walker<PowerArcherUnit>("PowerArcherUnit")
            .Made(&AddPowerArcher)
            .On("LaunchBigArrow", &PowerArcherUnit::LaunchArrow),
        Walker<DemolisherUnit>("DemolisherUnit")
            .On("ThrowGrenade", &DemolisherUnit::ThrowFirecraker),
        Walker<BarrelUnit>("BarrelUnit").Made(&AddBarrel).On("TakeBomb", &BarrelUnit::TakeBomb),
        Walker<MonkUnit>("MonkUnit").On("TakeHealing", &MonkUnit::HealInjuredUnits),
        Walker<ShamanUnit>("ShamanUnit").On("LaunchMagicBall", &ShamanUnit::GenerateMagicExplosion),
        Walker<WorkerUnit>("WorkerUnit")
            .Made(&AddWorker)
            .On("UsingAxe", &WorkerUnit::UsingAxe)
            .On("PlayBuildingSound", &WorkerUnit::PlayBuildingSound),
        Walker<SheepUnit>("SheepUnit").Made(&AddSheep),
    };
}

// Flattens the events of all classes into one list. The routes hold addresses inside `classes`, so
// the argument must outlive them; a temporary or local vector would leave them dangling.
std::vector<UnitClassRegistry::EventRoute> MakeRoutes(const std::vector<UnitClass>& classes) {
    std::vector<UnitClassRegistry::EventRoute> routes;
    for (const UnitClass& c : classes)
        for (const auto& [name, handler] : c.events) {
            // Compares with every route so far, which also catches one class listing the same
            // event twice. The scan is quadratic but runs once, when the list is built.
            for (const auto& r : routes)
                if (r.name == name) {
                    // A wiring fault of the table, never of content: stop before any match.
                    std::fprintf(stderr, "unit classes: event %s taken by %s and %s\n",
                                 name.c_str(), r.owner->name.c_str(), c.name.c_str());
                    std::abort();
                }
            routes.push_back({name, &c, &handler});
        }
    return routes;
}

}  // namespace

// An event raised on a unit of another class is an ordinary case, answered with false and no
// effect.
bool UnitClassRegistry::EventRoute::Raise(HumanoidUnit& unit, const cf::Component& relay) const {
    if (!owner->is(unit)) return false;
    (*handler)(unit, relay);
    return true;
}

// A function-local static is built on the first call, whichever static or function asks first, and
// keeps its address until the program ends. Find and Events rely on that.
const std::vector<UnitClass>& UnitClassRegistry::All() {
    static const std::vector<UnitClass> table = MakeTable();
    return table;
}

const UnitClass* UnitClassRegistry::Find(const std::string& name) {
    static const std::map<std::string, const UnitClass*> byName = [] {
        std::map<std::string, const UnitClass*> m;
        // emplace keeps the first entry of a name, so a second class with the same name would be
        // in All but could not be found here.
        for (const UnitClass& c : All()) m.emplace(c.name, &c);
        return m;
    }();
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

const std::vector<UnitClassRegistry::EventRoute>& UnitClassRegistry::Events() {
    // Duplicate event names are detected on the first call of this function; All and Find do not
    // check for them.
    static const std::vector<EventRoute> routes = MakeRoutes(All());
    return routes;
}
