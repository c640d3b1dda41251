/*
 * Checks the table of unit classes from two sides: on its own, for base order, unique names and
 * one owner for each event, and against the catalog and live units. The path followed is catalog
 * type, definition, component name, table entry, then the component found on a cloned template.
 * Events take a parallel path from an animator clip's event name to a route, whose owner must
 * accept the unit. Tests that read the catalog load it first and stop if that fails, since later
 * steps use its templates. The last test asks the kind questions of units built by hand and of a
 * null pointer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <typeinfo>

#include "Unit/ArcherUnit.h"
#include "Unit/LancerUnit.h"
#include "Unit/MonkUnit.h"
#include "Unit/PowerArcherUnit.h"
#include "Unit/SheepUnit.h"
#include "Unit/TowerUnit.h"
#include "Unit/TreeUnit.h"
#include "Unit/UnitClassRegistry.h"
#include "Unit/UnitKind.h"
#include "Unit/WorkerUnit.h"
#include "platform/AnimationGraph.h"
#include "support/CombatFixture.h"

using namespace cf;

namespace {

class UnitClassRegistryTest : public CombatFixture {};

// Returns a pointer into the registry's own list, so it is good only while that list stays in
// place. An unknown name gives nullptr, which callers must check before they use the route.
const UnitClassRegistry::EventRoute* Route(const std::string& name) {
    for (const auto& r : UnitClassRegistry::Events())
        if (r.name == name) return &r;
    return nullptr;
}

}  // namespace

TEST_F(UnitClassRegistryTest, EachClassNamesARegisteredBaseAndEachEventOneOwner) {
    std::set<std::string> seen;
    size_t events = 0;
    for (const UnitClass& c : UnitClassRegistry::All()) {
        // Comparing addresses also catches a name entered twice: Find can return only one of the
        // two entries, so the other fails here.
        EXPECT_EQ(UnitClassRegistry::Find(c.name), &c) << c.name;
        // The table lists a base before its subclasses.
        if (c.name != "Unit") {
            // The set holds only the names already passed, so a misspelt base fails as surely as
            // one listed too late.
            EXPECT_TRUE(seen.count(c.base)) << c.name << " on " << c.base;
        }
        seen.insert(c.name);
        EXPECT_TRUE(c.factory) << c.name;
        EXPECT_TRUE(c.is) << c.name;
        // Classes not in the build may own no events, because nothing could handle them.
        if (!c.inBuild) {
            EXPECT_TRUE(c.events.empty()) << c.name;
        }
        events += c.events.size();
    }
    EXPECT_EQ(UnitClassRegistry::Find("KnightUnit"), nullptr);
    std::set<std::string> names;
    for (const auto& r : UnitClassRegistry::Events()) names.insert(r.name);
    // The set drops repeats, so equal sizes mean that no two routes share a name.
    EXPECT_EQ(names.size(), UnitClassRegistry::Events().size());
    EXPECT_EQ(UnitClassRegistry::Events().size(), events) << "no event left out";
}

// A clip event without a route would be dropped in silence; one whose class is not the type's
// would never reach it.
TEST_F(UnitClassRegistryTest, EveryEventATypesClipsRaiseReachesTheClassOfThatType) {
    std::string error;
    ASSERT_TRUE(UnitCatalog::LoadAll(&error)) << error;
    size_t checked = 0;
    for (const std::string& type : UnitCatalog::Types()) {
        UnitDefinitionPtr def = UnitCatalog::Find(type);
        ASSERT_NE(def, nullptr) << type;
        // The definition's component name is the only link between a catalog type and its class,
        // so a typo in either shows up here.
        const UnitClass* own = UnitClassRegistry::Find(def->component);
        ASSERT_NE(own, nullptr) << type;
        // The first side stands for the type; a type without sides asks for its template with an
        // empty side.
        std::string side = def->sides.empty() ? "" : def->sides.front();
        SceneObject* g = Clone(UnitCatalog::Template(type, side), Vector3{3, 3, 0});
        // This may be null for a type that has no HumanoidUnit. That is a failure only once one of
        // its clips raises a routed event, so the check waits until then.
        auto* unit = g->GetComponent<HumanoidUnit>();
        AnimationGraphPtr anim = AnimationGraph::Get(def->animator, UnitCatalog::Variant(side));
        ASSERT_NE(anim, nullptr) << type;
        for (const AnimatorState& state : anim->states) {
            if (!state.clip) continue;
            for (const auto& [frame, event] : state.clip->events) {
                const UnitClassRegistry::EventRoute* route = Route(event);
                // A class still to come brings its own events with it.
                if (!own->inBuild && !route) continue;
                ASSERT_NE(route, nullptr) << type << ": " << event;
                ASSERT_NE(unit, nullptr) << type << " raises events but does not walk";
                // Asking the owner's test about the real component, not comparing class names,
                // lets an event of a base class pass for its subclasses.
                EXPECT_TRUE(route->owner->is(*unit))
                    << type << ": " << event << " belongs to " << route->owner->name;
                ++checked;
            }
        }
    }
    // Guards against passing with nothing tested: states without clips and classes outside the
    // build are skipped, so a broken load could otherwise leave the loops with no work.
    EXPECT_GT(checked, 20u);
}

TEST_F(UnitClassRegistryTest, AnEventRunsOnlyOnAUnitOfItsClass) {
    auto* archer = MakeUnit<ArcherUnit>("BlueUnit", {2, 2});
    auto* captain = MakeUnit<PowerArcherUnit>("BlueUnit", {4, 2});
    auto* lancer = MakeUnit<LancerUnit>("BlueUnit", {6, 2});
    auto* plain = MakeUnit("BlueUnit", {8, 2});
    Frames(1);
    struct Case {
        const char* event;
        HumanoidUnit* unit;
        bool runs;
    };
    // Both directions are tried for the two archers, because a captain must not count as a plain
    // archer even though both shoot arrows.
    const Case cases[] = {
        {"LaunchArrow", archer, true},
        {"LaunchArrow", captain, false},
        {"LaunchBigArrow", captain, true},
        {"LaunchBigArrow", archer, false},
        {"LancerAttackTrigger", lancer, true},
        {"LancerAttackTrigger", plain, false},
        {"AnimationFinishTrigger_3", archer, true},  // a base's event reaches its subclasses
        {"AnimationFinishTrigger_3", plain, true},
    };
    for (const Case& c : cases) {
        const UnitClassRegistry::EventRoute* route = Route(c.event);
        ASSERT_NE(route, nullptr) << c.event;
        // Raise reports whether the event ran, so a unit of the wrong class must give false here.
        EXPECT_EQ(route->Raise(*c.unit, *c.unit), c.runs)
            << c.event << " on " << c.unit->sceneObject()->name();
    }
}

TEST_F(UnitClassRegistryTest, TheEconomyTypesCarryTheirOwnClassesWithTheirPictures) {
    std::string error;
    ASSERT_TRUE(UnitCatalog::LoadAll(&error)) << error;
    struct Case {
        const char* type;
        const char* side;
        // A reference, because type_info cannot be copied; the object it names lives until the
        // program ends.
        const std::type_info& carried;
    };
    const Case cases[] = {
        {"worker", "Blue", typeid(WorkerUnit)},
        {"sheep", "", typeid(SheepUnit)},
        {"tree", "", typeid(TreeUnit)},
    };
    for (const Case& c : cases) {
        UnitDefinitionPtr def = UnitCatalog::Find(c.type);
        ASSERT_NE(def, nullptr) << c.type;
        const UnitClass* own = UnitClassRegistry::Find(def->component);
        ASSERT_NE(own, nullptr) << c.type;
        EXPECT_TRUE(own->inBuild) << c.type;
        SceneObject* g = Clone(UnitCatalog::Template(c.type, c.side));
        Unit* unit = g->GetComponent<Unit>();
        ASSERT_NE(unit, nullptr) << c.type;
        // typeid on the dereferenced pointer gives the dynamic type, so a plain Unit, or a
        // subclass of the expected class, fails here. The check below it would accept a subclass.
        EXPECT_EQ(typeid(*unit), c.carried) << c.type;
        EXPECT_TRUE(own->is(*unit)) << c.type;
    }
    Frames(1);
    // No frame runs between this clone and the checks on it, so the pictures must be in place when
    // Clone returns. The tree and sheep prefabs below are held to the same rule.
    auto* worker = Clone(UnitCatalog::Template("worker", "Red"))->GetComponent<WorkerUnit>();
    for (WorkerTask t : {WorkerTask::None, WorkerTask::Building, WorkerTask::Chopping,
                         WorkerTask::Killing, WorkerTask::Mining, WorkerTask::Trasporting})
        EXPECT_NE(worker->IconOf(t), nullptr) << static_cast<int>(t);
    for (const SpritePtr& load :
         {worker->WoodIcon, worker->MeatIcon, worker->GoldIcon, worker->CrystalIcon})
        EXPECT_NE(load, nullptr);
    auto* tree = Clone(UnitCatalog::Template("tree", ""))->GetComponent<TreeUnit>();
    auto* sheep = Clone(UnitCatalog::Template("sheep", ""))->GetComponent<SheepUnit>();
    EXPECT_NE(tree->woodPrefab, nullptr);
    EXPECT_NE(sheep->meatPrefab, nullptr);
}

TEST_F(UnitClassRegistryTest, TheWorkersToolEventsReachOnlyAWorker) {
    std::string error;
    ASSERT_TRUE(UnitCatalog::LoadAll(&error)) << error;
    for (const char* event : {"UsingAxe", "PlayBuildingSound"}) {
        const UnitClassRegistry::EventRoute* route = nullptr;
        for (const auto& r : UnitClassRegistry::Events())
            if (r.name == event) route = &r;
        ASSERT_NE(route, nullptr) << event;
        // The owner is compared by exact name: a route owned by a base class would also reach
        // units that are not workers.
        EXPECT_EQ(route->owner->name, "WorkerUnit") << event;
    }
}

TEST_F(UnitClassRegistryTest, TheKindsOfAUnitAreAnsweredInOnePlace) {
    auto* monk = MakeUnit<MonkUnit>("BlueUnit", {1, 1});
    auto* archer = MakeUnit<ArcherUnit>("BlueUnit", {3, 1});
    auto* onTower = MakeUnit<ArcherUnit>("BlueUnit", {5, 1});
    // The tower component sits on the archer's own object. It is the one difference from the plain
    // archer, so it alone must change the two tower answers.
    onTower->sceneObject()->AddComponent<TowerUnit>();
    auto* stand = MakeUnit<Unit>("RedUnit", {7, 1});
    struct Case {
        const char* what;
        const Unit* unit;
        bool monk, onTower, byEdge;
    };
    // The null row requires each question to answer false without touching the pointer.
    const Case cases[] = {
        {"monk", monk, true, false, false},
        {"archer", archer, false, false, false},
        {"archer on a tower", onTower, false, true, true},
        {"standing unit", stand, false, false, false},
        {"none", nullptr, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnitKind::IsMonk(c.unit), c.monk) << c.what;
        EXPECT_EQ(UnitKind::IsOnTower(c.unit), c.onTower) << c.what;
        EXPECT_EQ(UnitKind::IsReachedByEdge(c.unit), c.byEdge) << c.what;
        // None of them is a structure, a tree or a worker.
        EXPECT_FALSE(UnitKind::IsStructure(c.unit)) << c.what;
        EXPECT_FALSE(UnitKind::IsTree(c.unit)) << c.what;
        EXPECT_FALSE(UnitKind::IsWorker(c.unit)) << c.what;
    }
    for (const char* tag : {"Tree", "Sheep"}) EXPECT_TRUE(UnitKind::IsResourceTag(tag)) << tag;
    // The match is exact and case-sensitive: "tree" is refused where "Tree" is accepted, and so is
    // an empty tag.
    for (const char* tag : {"BlueUnit", "RedUnit", "tree", ""})
        EXPECT_FALSE(UnitKind::IsResourceTag(tag)) << tag;
}
