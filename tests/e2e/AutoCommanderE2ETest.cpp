// The built-in commander plays the first map headless from the match start: the red side stands
// still there (no opponent plays it), so the commander must gather, build, train and attack by
// itself to clear it. Everything it did went through taps and the HUD's buttons: what it paid
// and what it built shows in the counters and the registry as a player's would.
#include <gtest/gtest.h>

#include <string>

#include "Actions/ActionCatalog.h"
#include "Autoplay/AutoCommander.h"
#include "Manager/GameManager.h"
#include "Object/Pointer.h"
#include "Scenes/Autoplay.h"
#include "Unit/BarrackUnit.h"
#include "Unit/CastleUnit.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/StructureCatalog.h"
#include "Unit/StructureUnit.h"
#include "Unit/TreeUnit.h"
#include "Unit/UnitCatalog.h"
#include "Unit/UnitKind.h"
#include "Unit/WorkerUnit.h"
#include "platform/CapsuleCollider.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/SceneLoader.h"
#include "platform/SceneObject.h"
#include "support/EngineFixture.h"
#include "support/GrassField.h"
#include "support/MatchSceneFixture.h"

using namespace cf;

namespace {

// Scene index handed to SceneLoader. The tests below load 0 for the menu and 1 for the set-up
// screen, where no commander may appear.
constexpr int kFirstMap = 2;

// A snapshot of one side at one moment. Workers and soldiers are kept apart so that a growing army
// can't be mistaken for newly trained workers.
struct Side {
    int soldiers = 0;
    int workers = 0;
    int structures = 0;
    int barracks = 0;  // completed
};

// Takes the snapshot afresh from the live objects on each call, so two calls can be compared to
// see what a side gained or lost between them.
Side Count(const std::string& tag) {
    Side s;
    for (Unit* u : Engine::Get().FindAllOfType<Unit>(true)) {
        // Units that are dead or about to be destroyed can still be in the registry. Counting them
        // would delay the moment a side reads as cleared.
        if (u->IsDead || !u->HasTag(tag) || u->sceneObject()->IsPendingDestroy()) continue;
        if (auto* structure = dynamic_cast<StructureUnit*>(u)) {
            ++s.structures;
            // A barrack still being built adds to structures only, so a rise in barracks proves
            // that building work was carried through.
            if (dynamic_cast<BarrackUnit*>(u) && structure->IsCompleted) ++s.barracks;
        } else if (UnitKind::IsWorker(u)) {
            // Asked before the humanoid test, so a worker can never end up among the soldiers.
            ++s.workers;
        } else if (dynamic_cast<HumanoidUnit*>(u) && !UnitKind::IsOnTower(u)) {
            // Units standing on a tower are counted in no field. The tower itself is a structure,
            // and it is counted as one.
            ++s.soldiers;
        }
    }
    return s;
}

// Adds up the amounts and ignores the times: entries of 10 and 5 give 15, and an empty history
// gives 0.
int Delivered(const std::deque<std::pair<float, int>>& history) {
    int sum = 0;
    for (const auto& [when, amount] : history) sum += amount;
    return sum;
}

class AutoCommanderE2ETest : public MatchSceneTest {
protected:
    void TearDown() override {
        // The switch stays on across scene loads, so it must be turned off here, also when an
        // ASSERT ended the test early. Otherwise the next test would start its matches with a
        // commander.
        Scenes::DisableAutoplay();
        MatchSceneTest::TearDown();
    }
    static AutoCommander* Commander() {
        // The object is looked up by a tag equal to the component's class name. The result is null
        // both when no such object exists and when it lacks the component.
        SceneObject* obj = SceneObject::FindByTag(AutoCommander::kClassName);
        return obj ? obj->GetComponent<AutoCommander>() : nullptr;
    }
};

}  // namespace

TEST_F(AutoCommanderE2ETest, OnlyMatchScenesGetACommanderAndThePlayersPointerIsOffMeanwhile) {
    Scenes::EnableAutoplay();
    EXPECT_TRUE(Scenes::AutoplayEnabled());
    SceneLoader::LoadSceneImmediate(0);
    EXPECT_EQ(Commander(), nullptr) << "the menu has no match to play";
    EXPECT_TRUE(Engine::Get().input().playerInput) << "the menu stays the player's";
    SceneLoader::LoadSceneImmediate(1);
    EXPECT_TRUE(Engine::Get().input().playerInput) << "so does the set-up screen";
    SceneLoader::LoadSceneImmediate(kFirstMap);
    ASSERT_NE(Commander(), nullptr);
    EXPECT_FALSE(Engine::Get().input().playerInput);
    SceneLoader::LoadSceneImmediate(1);
    EXPECT_TRUE(Engine::Get().input().playerInput)
        << "back from the match, the screen is the player's";
    SceneLoader::LoadSceneImmediate(kFirstMap);
    EXPECT_FALSE(Engine::Get().input().playerInput);
    // Switching off in the middle of a match gives the pointer back at once, with no scene load in
    // between. That no new commander is added shows only after the next load.
    Scenes::DisableAutoplay();
    EXPECT_FALSE(Scenes::AutoplayEnabled());
    EXPECT_TRUE(Engine::Get().input().playerInput);
    SceneLoader::LoadSceneImmediate(kFirstMap);
    EXPECT_EQ(Commander(), nullptr) << "switched off: the next match is the player's";
}

TEST_F(AutoCommanderE2ETest, GathersBuildsTrainsAndClearsTheStandingRedSideOfTheFirstMap) {
    // Seeded before the scene loads, so whatever the load draws at random is repeatable too.
    Random::InitState(1000);
    Scenes::EnableAutoplay();
    SceneLoader::LoadSceneImmediate(kFirstMap);
    Frames(2, kStep);
    GameManager* gm = GameManager::Get();
    AutoCommander* commander = Commander();
    ASSERT_NE(commander, nullptr);
    const Side blueAtStart = Count("BlueUnit");
    const Side redAtStart = Count("RedUnit");
    // With no red structures at the start, the red total could be zero from the first round, and
    // clearing the map would prove nothing.
    ASSERT_GT(redAtStart.structures, 0);
    ASSERT_GT(blueAtStart.workers, 0);

    // Gathering is seen in the production statistics, building and training in the registry.
    Side blue = blueAtStart, red = redAtStart;
    // Peaks are kept instead of final values: soldiers fall in the attack, and a low count at the
    // end would hide that they were ever trained.
    int peakSoldiers = blue.soldiers, wood = 0, gold = 0, meat = 0;
    float clearedAt = -1.f;
    // Each round runs 60 steps and counts as one second, 540 at most. clearedAt stays at -1 until
    // red has nothing left, and setting it ends the loop, so a cleared map is not simulated
    // further.
    for (int second = 1; second <= 9 * 60 && clearedAt < 0.f; ++second) {
        Frames(60, kStep);
        blue = Count("BlueUnit");
        red = Count("RedUnit");
        peakSoldiers = std::max(peakSoldiers, blue.soldiers);
        wood = std::max(wood, Delivered(gm->producedWoodHistroy));
        gold = std::max(gold, Delivered(gm->producedGoldHistroy));
        meat = std::max(meat, Delivered(gm->producedMeatHistroy));
        if (red.structures + red.soldiers + red.workers == 0)
            clearedAt = static_cast<float>(second);
    }

    EXPECT_GT(wood, 0) << "wood delivered";
    EXPECT_GT(gold, 0) << "gold delivered";
    EXPECT_GT(meat, 0) << "meat delivered";
    EXPECT_GE(commander->SitesPlaced, 2);
    // blue holds the count of the last round, so a new barrack must still be standing when the
    // match is cleared or time runs out.
    EXPECT_GT(blue.barracks, blueAtStart.barracks) << "a site of its own was built to the end";
    EXPECT_GE(commander->OrdersQueued, 10);
    // Starting with 3 soldiers, for example, the side must have had at least 13 alive at the same
    // moment.
    EXPECT_GE(peakSoldiers, blueAtStart.soldiers + 10) << "the orders came out as soldiers";
    EXPECT_GE(commander->Waves, 1);
    EXPECT_GT(clearedAt, 0.f) << "red left with " << red.structures << " structures, "
                              << red.soldiers + red.workers << " units";
    EXPECT_GT(commander->Taps, 0);
    EXPECT_GT(commander->ButtonsPressed, 0);
    // What the commander spent it had: the counters never go below nothing.
    EXPECT_GE(gm->WoodAmount, 0);
    EXPECT_GE(gm->GoldAmount, 0);
    EXPECT_GE(gm->MeatAmount, 0);
}

namespace {

// A field of grass with the commander's castle and a worker standing exactly where units come
// out of it, in the doorway, where the castle's wall covers the worker's body.
class AutoCommanderDoorwayTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        UnitCatalog::Clear();
        std::string error;
        ASSERT_TRUE(UnitCatalog::LoadAll(&error)) << error;
        RecipePtr marker = Pointer::LoadTemplate(&error);
        ASSERT_TRUE(marker) << error;
        ASSERT_TRUE(StructureCatalog::LoadAll(&error)) << error;
        // The action catalog is given the structure catalog's lookup function, so the structures
        // are loaded first.
        ASSERT_TRUE(ActionCatalog::LoadAll(&StructureCatalog::Template, &error)) << error;
        GrassField::MakeCamera({12.f, 8.f}, 8.f);
        GrassField::MakeField(30, 20);
        manager = GrassField::MakeController(marker);
        castle = Clone(StructureCatalog::Template("castle", "Blue"), Vector3(12.f, 6.f, 0))
                     ->GetComponent<CastleUnit>();
        ASSERT_NE(castle, nullptr);
        castle->ProductionFrequency = 1e6f;
        // Same point as the castle, which is what puts the worker in the doorway. Moving either
        // one would undo the overlap the test depends on.
        worker = Clone(UnitCatalog::Template("worker", "Blue"), Vector3(12.f, 6.f, 0))
                     ->GetComponent<WorkerUnit>();
        tree = Clone(UnitCatalog::Template("tree", ""), Vector3(4.f, 13.f, 0))
                   ->GetComponent<TreeUnit>();
        Frames(2);
    }
    void TearDown() override {
        // The catalogs are static and outlive the test, so they are emptied for the next one.
        StructureCatalog::Clear();
        UnitCatalog::Clear();
        EngineTest::TearDown();
    }
    // The middle of the unit's capsule in world coordinates, or its bare position when it has no
    // capsule.
    static Vector2 Body(const Unit* u) {
        auto* capsule = u->GetComponent<CapsuleCollider>();
        return Vector2(u->transform().position()) + (capsule ? capsule->offset() : Vector2{});
    }

    GameManager* manager = nullptr;
    CastleUnit* castle = nullptr;
    WorkerUnit* worker = nullptr;
    TreeUnit* tree = nullptr;
};

}  // namespace

TEST_F(AutoCommanderDoorwayTest, AWorkerInTheCastlesDoorwayIsTappedByItsFeetAndSentToATree) {
    // What a tap on the worker's body does: the castle takes it.
    ASSERT_TRUE(manager->TapAt(Body(worker)));
    // Proves the setting before the commander is tried: if this tap selected the worker, the rest
    // would pass without the commander having to aim anywhere else.
    ASSERT_EQ(manager->ActiveUnit.get(), castle) << "the wall covers the worker's body";
    // Drops the castle from the selection, so the commander starts with nothing selected.
    manager->ResetSelectedUnits();

    AutoCommander* commander = AutoCommander::AddToMatch();
    ASSERT_NE(commander, nullptr);
    // Stops at the first task the worker gets, within 200 frames. The checks below therefore see
    // that first order and not a later one.
    for (int i = 0; i < 200 && worker->currentTask == WorkerTask::None; ++i) Frames(1);
    EXPECT_EQ(worker->currentTask, WorkerTask::Chopping);
    // The link is checked from both ends: the tree holds the worker, and the worker targets the
    // tree.
    EXPECT_EQ(tree->worker.get(), worker);
    EXPECT_EQ(worker->Target.get(), tree);
    EXPECT_GE(commander->Taps, 2) << "one tap to select, one on the tree";
}
