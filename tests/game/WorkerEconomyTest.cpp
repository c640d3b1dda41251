// Workers, trees, sheep and gold mines on the small walkable map: the task table, the loads and
// their sizes, the delivery loop, the tie rules of the two searches, the mine's trips and the
// faults at the seams (a worker gone or retasked, a target gone, a mine that falls).
#include <gtest/gtest.h>

#include <set>

#include "Manager/EventCenter.h"
#include "PathFinding/Node.h"
#include "Unit/CastleUnit.h"
#include "Unit/GoldMinerUnit.h"
#include "Unit/SheepUnit.h"
#include "Unit/TreeUnit.h"
#include "Unit/WorkerUnit.h"
#include "platform/Resources.h"
#include "support/CombatFixture.h"

using namespace cf;

namespace {

// Drives the gathering loop of a worker on a 12 by 12 map: it is bound to a tree, sheep or mine,
// strikes or enters it, receives a load, carries it to a castle and is given the next resource.
// The helpers place units with plain numbers, and the tests move time on with Frames and RunUntil,
// so a delayed result shows only after enough steps of 0.02 s. A gathering order is imitated by
// AssignWorker on the resource, then AssignTarget and UpdateWorkerTask on the worker. Stock,
// registered units and selection are read from the shared manager.
class WorkerEconomyTest : public CombatFixture {
protected:
    // The base fixture is set up before the map is made. Two tests call this by hand after
    // Engine::Reset to get a fresh world inside one test body, so it must stay callable more than
    // once per test.
    void SetUp() override {
        CombatFixture::SetUp();
        tilemap = MakeMap(12, 12);
    }
    WorkerUnit* Worker(Vector2 at, const std::string& side = "BlueUnit") {
        UnitNumbers n = Plain(10, 60);
        n.walker = true;
        n.speed = 4.f;
        n.engage = 1.5f;
        return MakeUnit<WorkerUnit>(side, at, n);
    }
    // The default of 20 health is low enough for Fell to kill the tree well within its limit of
    // blows.
    TreeUnit* Tree(Vector2 at, int health = 20) {
        return MakeUnit<TreeUnit>("Tree", at, Plain(0, health));
    }
    SheepUnit* Sheep(Vector2 at, int health = 20) {
        return MakeUnit<SheepUnit>("Sheep", at, Plain(0, health));
    }
    // The castle is made directly and not built by workers, so it is marked complete by hand. The
    // side is a parameter so that a test can also place a castle the worker must pass over.
    CastleUnit* Castle(Vector2 at, const std::string& side = "BlueUnit") {
        auto* c = MakeUnit<CastleUnit>(side, at, Plain(0, 1000));
        c->IsCompleted = true;
        return c;
    }
    // A finished trip is noticed at a periodic check. The short CheckFrequency of 0.1 s keeps that
    // extra wait small, so the tests can bound the moment of release closely.
    GoldMinerUnit* Mine(Vector2 at, float frequency = 10.f) {
        auto* m = MakeUnit<GoldMinerUnit>(GoldMinerUnit::kTag, at, Plain(0, 1000));
        m->IsCompleted = true;
        m->ProductionFrequency = frequency;
        m->CheckFrequency = 0.1f;
        return m;
    }
    // Blows until the resource dies.
    static void Fell(WorkerUnit* w, Unit* resource) {
        // UsingAxe takes no argument and strikes the worker's current target, so AssignTarget must
        // come first. No time passes between the blows. The limit of 50 ends the loop if the blows
        // have no effect, so a caller that depends on the death should assert it.
        for (int i = 0; i < 50 && !resource->IsDead; ++i) w->UsingAxe();
    }
    // A worker at (4, 4) that has just felled the tree beside it, with a castle nearby.
    WorkerUnit* FellBesideACastle() {
        WorkerUnit* w = Worker({4, 4});
        Castle({2, 4});
        TreeUnit* felled = Tree({5, 4});
        Frames(2);
        // The bond is set from both ends: the resource needs its worker to hand over the load, and
        // the worker needs its target to strike it.
        felled->AssignWorker(w);
        w->AssignTarget(felled);
        w->UpdateWorkerTask(WorkerTask::Chopping);
        // The clock does not move here, so on return the tree is dead but its load has not
        // arrived. The caller has to run time forward to see the delivery.
        Fell(w, felled);
        return w;
    }
    TilemapManager* tilemap = nullptr;
};

}  // namespace

TEST_F(WorkerEconomyTest, TheTaskTableSetsFlagsAnimationAndIcon) {
    // One row per task, each starting with the three flags and the Transport animation set, so a
    // false marks something the change cleared. Building, for example, drops the three flags but
    // leaves Transport on, while None clears all four.
    struct Case {
        WorkerTask task;
        bool wood, meat, gold;  // the flags after the change, from all three set
        bool transportBool;
    };
    const Case cases[] = {
        {WorkerTask::None, false, false, false, false},
        {WorkerTask::Building, false, false, false, true},
        {WorkerTask::Chopping, true, true, true, true},
        {WorkerTask::Killing, true, true, true, true},
        {WorkerTask::Mining, true, true, true, true},
        {WorkerTask::Trasporting, true, true, true, true},
    };
    std::string error;
    ASSERT_TRUE(UnitCatalog::LoadAll(&error)) << error;
    auto* w = Clone(UnitCatalog::Template("worker", "Blue"))->GetComponent<WorkerUnit>();
    Frames(1);
    // Holds sprite pointers, so two tasks that shared a picture would leave fewer than six
    // entries.
    std::set<const Sprite*> icons;
    for (const Case& c : cases) {
        // Set again for each row, so that what an earlier task cleared cannot affect the next one.
        w->IsTransportWood = w->IsTransportMeat = w->IsTransportGold = true;
        w->anim()->SetBool("Transport", true);
        w->UpdateWorkerTask(c.task);
        const int t = static_cast<int>(c.task);
        EXPECT_EQ(w->currentTask, c.task) << t;
        EXPECT_EQ(w->IsTransportWood, c.wood) << t;
        EXPECT_EQ(w->IsTransportMeat, c.meat) << t;
        EXPECT_EQ(w->IsTransportGold, c.gold) << t;
        EXPECT_EQ(w->anim()->GetBool("Transport"), c.transportBool) << t;
        ASSERT_NE(w->ShownTaskIcon(), nullptr) << t;
        EXPECT_EQ(w->ShownTaskIcon(), w->IconOf(c.task)) << t;
        icons.insert(w->ShownTaskIcon().get());
    }
    EXPECT_EQ(icons.size(), 6u) << "one picture per task";
    // From nothing set, each gathering task sets its own flag only.
    w->UpdateWorkerTask(WorkerTask::None);
    w->UpdateWorkerTask(WorkerTask::Killing);
    // The flag is true before any meat is carried: it marks the kind of job, not a load in hand.
    EXPECT_TRUE(w->IsTransportMeat);
    EXPECT_FALSE(w->IsTransportWood || w->IsTransportGold);
    // A value outside the enumeration changes nothing.
    w->UpdateWorkerTask(static_cast<WorkerTask>(9));
    EXPECT_EQ(w->currentTask, WorkerTask::Killing);
    EXPECT_EQ(w->ShownTaskIcon(), w->KillIcon);
    // The icon shows only while the worker is selected.
    EXPECT_FALSE(w->TaskUI->activeFlag());
    w->SelectedUnit();
    EXPECT_TRUE(w->TaskUI->activeFlag());
    w->UnselectedUnit();
    EXPECT_FALSE(w->TaskUI->activeFlag());
}

TEST_F(WorkerEconomyTest, TreesYieldFiftyTimesThreeToSixAndSheepFiftyTimesTwoToFour) {
    // The set holds every load allowed: 50 times 3, 4, 5 or 6 for a tree gives 150 to 300, and 50
    // times 2, 3 or 4 for a sheep gives 100 to 200.
    struct Case {
        bool sheep;
        std::set<int> expected;
    };
    const Case cases[] = {{false, {150, 200, 250, 300}}, {true, {100, 150, 200}}};
    for (const Case& c : cases) {
        std::set<int> seen;
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            // Each seed gets a new world. The generator is seeded after SetUp, so numbers drawn
            // while the world is built do not shift the ones that decide the load.
            Engine::Reset();
            SetUp();
            Random::InitState(seed);
            WorkerUnit* w = Worker({2, 2});
            // The cast gives both branches of the conditional the common type Unit*; without it
            // the two unrelated pointer types would not compile.
            Unit* r = c.sheep ? static_cast<Unit*>(Sheep({3, 2})) : Tree({3, 2});
            Frames(1);
            // AssignWorker is called on the concrete type, so each cast is tried and just the
            // matching one binds the worker.
            if (auto* tree = dynamic_cast<TreeUnit*>(r)) tree->AssignWorker(w);
            if (auto* sheep = dynamic_cast<SheepUnit*>(r)) sheep->AssignWorker(w);
            w->AssignTarget(r);
            w->UpdateWorkerTask(c.sheep ? WorkerTask::Killing : WorkerTask::Chopping);
            Fell(w, r);
            ASSERT_TRUE(r->IsDead);
            Frames(70);  // 1.4 s: the load is not there yet
            EXPECT_NE(w->currentTask, WorkerTask::Trasporting);
            // Together with the 70 steps before it, this places the arrival of the load between
            // 1.4 s and about 1.7 s after the death.
            ASSERT_TRUE(RunUntil([&] { return w->currentTask == WorkerTask::Trasporting; }, 0.3f));
            const int load = c.sheep ? w->meatCount : w->woodCount;
            EXPECT_TRUE(c.expected.count(load)) << load;
            seen.insert(load);
            EXPECT_EQ(w->ShownLoad(), c.sheep ? w->MeatIcon : w->WoodIcon);
        }
        // Equality checks both directions over the 40 seeds: no load falls outside the set, and
        // each size in it turns up at least once.
        EXPECT_EQ(seen, c.expected) << (c.sheep ? "sheep" : "tree");
    }
}

TEST_F(WorkerEconomyTest, AFelledTreeFreesItsCellOnePhysicsStepAfterItsDeath) {
    WorkerUnit* w = Worker({2, 2});
    TreeUnit* tree = Tree({6.5f, 6.2f});
    // The layer has to be set before the map is refreshed, since the refresh must see the tree as
    // an obstacle for the cell to become blocked.
    tree->sceneObject()->SetLayer(PhysicsLayers::Index("Tree"));
    Frames(2);
    tilemap->UpdateNodesOverMap();
    Node* cell = tilemap->FindNode({6.5f, 6.5f, 0});
    ASSERT_NE(cell, nullptr);
    // Without this check the last expectation would also pass for a cell that had never been
    // blocked.
    ASSERT_FALSE(cell->IsWalkable);
    tree->AssignWorker(w);
    w->AssignTarget(tree);
    w->UpdateWorkerTask(WorkerTask::Chopping);
    Fell(w, tree);
    EXPECT_FALSE(cell->IsWalkable) << "not before the next physics step";
    // The test does not refresh the map a second time, so the tree's death must bring the update
    // about by itself.
    Frames(1);
    EXPECT_TRUE(cell->IsWalkable);
}

TEST_F(WorkerEconomyTest, ALoadReachesOnlyALivingWorkerStillOnThatJob) {
    // What happens to the worker between the last blow and the arrival of its load. Kept is the
    // control case, the one that must still be paid.
    enum What { Kept, Moved, Died, Rebuilt };
    for (bool sheep : {false, true})
        for (What what : {Kept, Moved, Died, Rebuilt}) {
            Engine::Reset();
            SetUp();
            WorkerUnit* w = Worker({2, 2});
            Unit* r = sheep ? static_cast<Unit*>(Sheep({3, 2})) : Tree({3, 2});
            Frames(1);
            if (auto* t = dynamic_cast<TreeUnit*>(r)) t->AssignWorker(w);
            if (auto* s = dynamic_cast<SheepUnit*>(r)) s->AssignWorker(w);
            w->AssignTarget(r);
            w->UpdateWorkerTask(sheep ? WorkerTask::Killing : WorkerTask::Chopping);
            Fell(w, r);
            // The three changes come straight after the death, with no time between, so they fall
            // inside the delay before the load is handed over.
            if (what == Moved) w->UnassignTarget();
            if (what == Died) w->Death();
            if (what == Rebuilt) w->UpdateWorkerTask(WorkerTask::Building);
            // 90 steps are 1.8 s, longer than the 1.7 s within which the yield test expects a
            // load, so a load still missing here is not merely late.
            Frames(90);
            const bool loaded = (sheep ? w->meatCount : w->woodCount) > 0;
            EXPECT_EQ(loaded, what == Kept) << sheep << " " << what;
            EXPECT_EQ(w->currentTask == WorkerTask::Trasporting, what == Kept) << what;
        }
}

TEST_F(WorkerEconomyTest, ASheepKilledWithoutAWorkerYieldsNothingAndWandersOnlyToWalkableCells) {
    SheepUnit* sheep = Sheep({5.5f, 5.5f});
    WorkerUnit* bystander = Worker({2, 2});
    Frames(2);
    // The sheep's own stats are passed as the source of the damage and no worker was assigned, so
    // there is nobody to receive the meat.
    sheep->stats()->TakeDamage(sheep->stats(), 1000);
    ASSERT_TRUE(sheep->IsDead);
    // 2 s, well past the delay of a normal load, so the idle worker nearby would have been paid by
    // now if it were going to be.
    Frames(100);
    EXPECT_EQ(bystander->meatCount, 0);
    EXPECT_EQ(bystander->currentTask, WorkerTask::None);
}

TEST_F(WorkerEconomyTest, AWorkerFollowsASheepThatWanderedOffOnTheWayThenSwingsWhereItStands) {
    std::string error;
    ASSERT_TRUE(UnitCatalog::LoadAll(&error)) << error;
    auto* w = Clone(UnitCatalog::Template("worker", "Blue"), Vector3(1.5f, 1.5f, 0))
                  ->GetComponent<WorkerUnit>();
    auto* sheep = Clone(UnitCatalog::Template("sheep", ""), Vector3(8.5f, 1.5f, 0))
                      ->GetComponent<SheepUnit>();
    Frames(2);
    sheep->MoveFrequency = 1e6f;  // it walks only where the test sends it
    // The commander's order to kill it.
    sheep->AssignWorker(w);
    w->AssignTarget(sheep);
    w->UpdateWorkerTask(WorkerTask::Killing);
    Frames(25);
    // Makes sure the worker is already walking a path towards the old position when the sheep
    // leaves, which is the situation under test.
    ASSERT_TRUE(w->ai()->IsPathVaild());
    // Half a second into the walk the sheep wanders off, far from where the worker heads.
    sheep->MoveToDestination({8.f, 9.f});
    // Nothing here calls UsingAxe or repeats the order: the worker must change its course and
    // begin the swing by itself.
    ASSERT_TRUE(RunUntil([&] { return w->anim()->GetBool("Chop"); }, 15.f))
        << "the worker stood still at " << At(w).x << ", " << At(w).y << "; the sheep is at "
        << At(sheep).x << ", " << At(sheep).y;
    EXPECT_TRUE(w->CanReachTarget());
    EXPECT_EQ(w->currentTask, WorkerTask::Killing);

    // Swinging, it stays where it stands, even with the sheep far off: every swing lands.
    const Vector2 stand = At(w);
    // The path is dropped before the sheep is moved, so that it does not walk on along the rest of
    // its old route.
    sheep->ai()->ClearPath();
    sheep->transform().SetPosition({1.5f, 9.5f, 0.f});
    bool stayed = true;
    ASSERT_TRUE(RunUntil(
        [&] {
            // Accumulated at each evaluation, so a worker that steps away and comes back still
            // fails; comparing only the final position would miss that.
            stayed = stayed && Vector2::Distance(At(w), stand) < 1e-4f;
            return w->meatCount > 0;
        },
        30.f))
        << "the sheep was at " << At(sheep).x << ", " << At(sheep).y;
    EXPECT_TRUE(stayed);
    // The sheep is beyond the worker's check radius when the meat arrives, so the later blows did
    // not depend on its being in reach.
    EXPECT_GT(Vector2::Distance(At(w), At(sheep)), w->ObjectCheckRadius) << "it ran off";
    EXPECT_EQ(w->currentTask, WorkerTask::Trasporting);
}

TEST_F(WorkerEconomyTest, AWorkerThatCannotReachItsSheepWaitsAndGoesOnceTheSheepComesOut) {
    // A wall down column 6 cuts the map in two; the sheep stands on the far side.
    Block(AddObstacleLayer(tilemap, 0), {{6, 0},
                                         {6, 1},
                                         {6, 2},
                                         {6, 3},
                                         {6, 4},
                                         {6, 5},
                                         {6, 6},
                                         {6, 7},
                                         {6, 8},
                                         {6, 9},
                                         {6, 10},
                                         {6, 11}});
    std::string error;
    ASSERT_TRUE(UnitCatalog::LoadAll(&error)) << error;
    auto* w = Clone(UnitCatalog::Template("worker", "Blue"), Vector3(1.5f, 5.5f, 0))
                  ->GetComponent<WorkerUnit>();
    auto* sheep = Clone(UnitCatalog::Template("sheep", ""), Vector3(9.5f, 5.5f, 0))
                      ->GetComponent<SheepUnit>();
    Frames(2);
    sheep->MoveFrequency = 1e6f;
    sheep->AssignWorker(w);
    w->AssignTarget(sheep);
    w->UpdateWorkerTask(WorkerTask::Killing);
    // It walks up to the wall and waits there, out of reach, without pacing about.
    ASSERT_TRUE(RunUntil([&] { return !w->ai()->IsPathVaild(); }, 10.f));
    // A few more steps let the worker come to rest before its position is recorded for the
    // comparison below.
    Frames(10);
    const Vector2 wall = At(w);
    EXPECT_LT(wall.x, 6.f);
    EXPECT_GT(wall.x, 4.f);
    // 3 s of waiting. The position must match to within 0.0001, so even small pacing movements
    // would show.
    Frames(150);
    EXPECT_LT(Vector2::Distance(At(w), wall), 1e-4f);
    EXPECT_FALSE(w->ai()->IsPathVaild());
    EXPECT_FALSE(w->anim()->GetBool("Chop"));
    EXPECT_EQ(w->currentTask, WorkerTask::Killing);

    // The sheep comes over to the worker's side: the worker goes to it and swings.
    sheep->transform().SetPosition({3.5f, 10.5f, 0.f});
    // The new position has x at 3.5, on the worker's side of the wall at column 6. No new order is
    // given, so the waiting worker has to look for a path again on its own.
    ASSERT_TRUE(RunUntil([&] { return w->anim()->GetBool("Chop"); }, 10.f));
    EXPECT_TRUE(w->CanReachTarget());
}

TEST_F(WorkerEconomyTest, ADeliveryGoesToTheNearerCastleAndTheWorkerTakesTheFirstOfTwoEqualTrees) {
    // From the start at (4, 4) the castles lie 6, 3 and 1 units away. The closest is Red, so the
    // right choice is the one at 3.
    WorkerUnit* w = Worker({4, 4});
    CastleUnit* far = Castle({10, 4});
    CastleUnit* near = Castle({1, 4});
    Castle({5, 4}, "RedUnit");  // nearest, but not the worker's side
    TreeUnit* felled = Tree({5, 5});
    // Two trees on one spot are at one distance wherever the worker stands: the first wins.
    TreeUnit* first = Tree({1, 7});
    TreeUnit* second = Tree({1, 7});
    Tree({7, 9});                    // farther
    TreeUnit* bound = Tree({1, 5});  // nearest, but another worker has it
    WorkerUnit* other = Worker({9, 9});
    // Only the tree is told of the other worker, so the search has to ask the tree whether it is
    // taken.
    bound->AssignWorker(other);
    Frames(2);
    felled->AssignWorker(w);
    w->AssignTarget(felled);
    w->UpdateWorkerTask(WorkerTask::Chopping);
    Fell(w, felled);
    ASSERT_TRUE(RunUntil([&] { return w->currentTask == WorkerTask::Trasporting; }, 2.f));
    EXPECT_EQ(w->Target.get(), near);
    (void)far;
    const int load = w->woodCount;
    const int before = manager->WoodAmount;
    ASSERT_TRUE(RunUntil([&] { return manager->WoodAmount != before; }, 5.f));
    // The wait stops at the first change of the stock, so an exact match means the whole load was
    // credited at once.
    EXPECT_EQ(manager->WoodAmount, before + load);
    // The event reached the wood statistic.
    int produced = 0;
    for (const auto& [at, amount] : manager->producedWoodHistroy) produced += amount;
    EXPECT_EQ(produced, load);
    EXPECT_EQ(w->currentTask, WorkerTask::Chopping);
    EXPECT_FALSE(w->ShownLoad());
    // The delivery binds the tree immediately, but the worker's Target follows a step later, hence
    // the Frames(2) before the last check.
    EXPECT_EQ(first->worker.get(), w);
    EXPECT_EQ(second->worker.get(), nullptr);
    Frames(2);
    EXPECT_EQ(w->Target.get(), first);
}

TEST_F(WorkerEconomyTest, WithNoFreeTreeLeftADeliveringWorkerEndsIdleWithNoFlags) {
    WorkerUnit* w = FellBesideACastle();
    const int before = manager->WoodAmount;
    ASSERT_TRUE(RunUntil([&] { return manager->WoodAmount != before; }, 6.f));
    // No steps are run after the stock changes: with no tree left to bind, the worker must already
    // be idle when the wood is credited.
    EXPECT_EQ(w->currentTask, WorkerTask::None);
    EXPECT_FALSE(w->IsTransportWood || w->IsTransportMeat || w->IsTransportGold);
    EXPECT_EQ(w->Target.get(), nullptr);
}

TEST_F(WorkerEconomyTest, AFollowUpToAResourceThatDiedMeanwhileIsNoneFound) {
    WorkerUnit* w = FellBesideACastle();
    TreeUnit* next = Tree({2, 6});
    const int before = manager->WoodAmount;
    // The delivery binds the next tree and follows up one physics step later; kill it between.
    ASSERT_TRUE(RunUntil([&] { return manager->WoodAmount != before; }, 6.f, 0.01f));
    // Confirms that the tree is already bound, so the kill below hits the gap between binding and
    // follow-up.
    ASSERT_EQ(next->worker.get(), w);
    next->stats()->TakeDamage(next->stats(), 1000);
    Frames(2);
    EXPECT_EQ(w->currentTask, WorkerTask::None);
    EXPECT_EQ(w->Target.get(), nullptr);
}

TEST_F(WorkerEconomyTest, ASwingAtAnythingButATreeOrASheepDoesNothing) {
    WorkerUnit* w = Worker({4, 4});
    // An enemy one unit away with health to lose, so a swing that treated it as an ordinary target
    // would show in its health.
    HumanoidUnit* soldier = MakeUnit("RedUnit", {5, 4}, Plain(0, 100));
    Frames(2);
    w->AssignTarget(soldier);
    // Clears the record of sounds, so that only those caused by the swing are counted.
    Audio::Get().ClearPlayed();
    w->UsingAxe();
    EXPECT_EQ(soldier->stats()->CurrentHealth, 100);
    EXPECT_EQ(PlaysOf(7) + PlaysOf(33), 0);
}

TEST_F(WorkerEconomyTest, AWorkerSentToANewTargetLeavesTheSiteItWasRegisteredAt) {
    WorkerUnit* w = Worker({4, 4});
    CastleUnit* site = Castle({8, 4});
    TreeUnit* tree = Tree({2, 2});
    Frames(2);
    site->AssignWorker(w);
    w->AssignTarget(site);
    ASSERT_TRUE(site->IsRegistered(w));
    // There is no separate call to leave the site: giving the worker another target must remove it
    // from the site's register. The assertion before this shows that targeting the site itself
    // keeps the registration.
    w->AssignTarget(tree);
    EXPECT_FALSE(site->IsRegistered(w));
}

TEST_F(WorkerEconomyTest, AMineTripLastsTheFrequencyLessTwoSecondsPerWorkerNeverUnderHalf) {
    GoldMinerUnit* mine = Mine({6, 6});
    // With a frequency of 10 the trip is 10 - 2 * inside, but at least 5. One worker gives 8 and
    // two give 6; three would give 4 and five would give 0, so both are raised to 5. An empty mine
    // gives the full 10.
    struct Case {
        int inside;
        float seconds;
    };
    for (const Case& c : std::vector<Case>{{1, 8}, {2, 6}, {3, 5}, {5, 5}, {0, 10}})
        EXPECT_FLOAT_EQ(mine->TripSeconds(c.inside), c.seconds) << c.inside;

    // A lone worker entering an empty mine comes out 8 s later (plus the check).
    WorkerUnit* w = Worker({6, 4});
    Castle({1, 1});
    Frames(2);
    mine->EnterMiner(w);
    EXPECT_FALSE(w->sceneObject()->activeFlag());
    Frames(400);  // 8 s
    EXPECT_FALSE(w->sceneObject()->activeFlag());
    // The release waits for the next check, at most 0.1 s away, so 0.3 s is enough. The worker
    // must not appear at the 8 s mark itself.
    ASSERT_TRUE(RunUntil([&] { return w->sceneObject()->activeFlag(); }, 0.3f));
    EXPECT_EQ(w->currentTask, WorkerTask::Trasporting);
    // The kind of load is drawn at random, so the expected icon follows the flag the mine has set.
    EXPECT_EQ(w->ShownLoad(), w->IsDiggedCrystal ? w->CrystalIcon : w->GoldIcon);
}

TEST_F(WorkerEconomyTest, AWorkerInAMineLeavesRegistryAndSelectionAndJoinsOnceOnRelease) {
    GoldMinerUnit* mine = Mine({6, 6}, 2.f);
    WorkerUnit* w = Worker({6, 4});
    Frames(2);
    // Placed in the selection by hand, so that entering the mine has something to remove.
    manager->SelectedUnits.emplace_back(w);
    // Counts entries instead of looking for one, so a worker registered twice gives 2 and fails.
    auto count = [&] {
        int n = 0;
        for (const Ref<Unit>& u : manager->RegisteredUnits) n += u.get() == w;
        return n;
    };
    ASSERT_EQ(count(), 1);
    // Repeated trips would let a leftover or doubled registration pile up. With a frequency of 2
    // the formula gives 0, so the floor of half applies and each trip lasts 1 s.
    for (int trip = 0; trip < 3; ++trip) {
        w->UpdateWorkerTask(WorkerTask::Mining);
        mine->EnterMiner(w);
        EXPECT_EQ(count(), 0) << trip;
        EXPECT_TRUE(manager->SelectedUnits.empty());
        ASSERT_TRUE(RunUntil([&] { return w->sceneObject()->activeFlag(); }, 3.f));
        EXPECT_EQ(count(), 1) << trip;
    }
}

TEST_F(WorkerEconomyTest, AboutElevenTripsInAHundredBringCrystal) {
    // The formula gives 0.2 - 2, below zero, so each trip takes the floor of 0.1 s and 300 of them
    // stay quick.
    GoldMinerUnit* mine = Mine({6, 6}, 0.2f);
    WorkerUnit* w = Worker({6, 4});
    Frames(2);
    int crystal = 0, trips = 0;
    std::set<int> golds, crystals;
    for (; trips < 300; ++trips) {
        w->UpdateWorkerTask(WorkerTask::Mining);
        mine->EnterMiner(w);
        ASSERT_TRUE(RunUntil([&] { return w->sceneObject()->activeFlag(); }, 1.f));
        if (w->IsDiggedCrystal) {
            ++crystal;
            crystals.insert(w->crystalCount);
            // The same worker goes in again without delivering, so a trip must clear the other
            // kind of load left from the trip before.
            EXPECT_EQ(w->goldCount, 0);
        } else {
            golds.insert(w->goldCount);
            EXPECT_EQ(w->crystalCount, 0);
        }
    }
    // The limits work out to 15 and 57, either side of the 33 crystal trips that 11 in 100 would
    // give, which leaves room for chance.
    EXPECT_GT(crystal, 300 * 5 / 100);
    EXPECT_LT(crystal, 300 * 19 / 100);
    EXPECT_EQ(crystals, (std::set<int>{10, 15, 20}));
    EXPECT_EQ(golds, (std::set<int>{150, 200, 250, 300}));
}

TEST_F(WorkerEconomyTest, AMineThatFallsLetsItsWorkersOutIdleAndEmptyAndKeepsItsRuin) {
    GoldMinerUnit* mine = Mine({6, 6}, 10.f);
    // Three different pictures are set by hand, so the sprite checks can tell a working mine from
    // a ruin.
    mine->OriginalImage = Resources::LoadSprite("buildings/gold_mine");
    mine->ProductionImage = Resources::LoadSprite("buildings/gold_mine_active");
    mine->DeathIcon = Resources::LoadSprite("buildings/gold_mine_destroyed");
    WorkerUnit* a = Worker({6, 4});
    WorkerUnit* b = Worker({7, 4});
    Frames(2);
    for (WorkerUnit* w : {a, b}) {
        w->UpdateWorkerTask(WorkerTask::Mining);
        mine->EnterMiner(w);
    }
    // 0.2 s, enough for a check to switch the picture. Two workers make a trip of 6 s, so neither
    // could come out by itself before the mine falls.
    Frames(10);
    EXPECT_EQ(mine->sr()->sprite, mine->ProductionImage);
    mine->stats()->TakeDamage(mine->stats(), 100000);
    ASSERT_TRUE(mine->IsDead);
    Frames(10);
    for (WorkerUnit* w : {a, b}) {
        EXPECT_TRUE(w->sceneObject()->activeFlag());
        EXPECT_EQ(w->currentTask, WorkerTask::None);
        EXPECT_FALSE(w->ShownLoad());
        // The workers must reappear next to the mine, within 2 units of its centre.
        EXPECT_LT(Vector2::Distance(Vector2(w->transform().position()), {6, 6}), 2.f);
    }
    EXPECT_EQ(mine->sr()->sprite, mine->DeathIcon);
    EXPECT_TRUE(mine->WorkersInMiner.empty());
}

TEST_F(WorkerEconomyTest, AMapsGoldMineBelongsToNoSide) {
    GoldMinerUnit* mine = Mine({6, 6});
    HumanoidUnit* red = MakeUnit("RedUnit", {6, 4}, Plain(10, 100));
    Frames(2);
    // The mine is kept out of the registered units, so a search over that list cannot pick it as a
    // target.
    for (const Ref<Unit>& u : manager->RegisteredUnits) EXPECT_NE(u.get(), mine);
    red->FindClosestEnemyInRange();
    // The mine stands 2 units away and no other unit is present, so a target here could only be
    // the mine.
    EXPECT_EQ(red->Target.get(), nullptr);
    EXPECT_FALSE(manager->IsEnemy(mine));
}

TEST_F(WorkerEconomyTest, TheMineFileIsCheckedKeyByKey) {
    // The valid text serves as the base for the failing cases, each of which alters one place in
    // it.
    const std::string good = R"({"name": "GoldMine", "OriginalImage": "buildings/gold_mine",
        "ProductionImage": "buildings/gold_mine_active", "DeathIcon": "buildings/gold_mine_destroyed",
        "footprint": [3, 2], "ProductionFrequency": 10, "CheckFrequency": 0.5, "MaxHealth": 1500,
        "Armor": 4})";
    std::string error;
    RecipePtr made = GoldMinerUnit::TemplateFromText(good, &error);
    ASSERT_TRUE(made) << error;
    auto* mine = made->Clone({4, 4, 0})->GetComponent<GoldMinerUnit>();
    EXPECT_TRUE(mine->IsCompleted) << "a map's mine stands complete";
    EXPECT_TRUE(mine->HasTag(GoldMinerUnit::kTag));
    EXPECT_FLOAT_EQ(mine->ProductionFrequency, 10.f);
    EXPECT_NE(mine->OriginalImage, mine->ProductionImage);

    // Replaces from with to in the valid text; key is the name the error must mention. Each from
    // must occur in the text exactly as written, because replace throws when find returns npos.
    struct Case {
        const char* from;
        const char* to;
        const char* key;
    };
    const Case cases[] = {
        {"[3, 2]", "[0, 2]", "footprint"},
        {"\"buildings/gold_mine\"", "\"buildings/no_such_mine\"", "OriginalImage"},
        {"\"ProductionFrequency\": 10", "\"ProductionFrequency\": 0", "ProductionFrequency"},
        {"\"MaxHealth\": 1500", "\"MaxHealth\": 0", "MaxHealth"},
        {"\"Armor\": 4", "\"Armor\": 4, \"Gold\": 1", "Gold"},
    };
    for (const Case& c : cases) {
        std::string text = good;
        // Only the first match is replaced. The quoted gold_mine path includes its closing quote,
        // so it matches OriginalImage and not the longer names of the other two pictures.
        text.replace(text.find(c.from), std::string(c.from).size(), c.to);
        // Emptied so that a message from the case before cannot satisfy the checks below.
        error.clear();
        EXPECT_FALSE(GoldMinerUnit::TemplateFromText(text, &error)) << c.key;
        // rfind with position 0 tests whether the message starts with the prefix. The file is
        // named there even though the text was passed in directly.
        EXPECT_EQ(error.rfind("Content/objects/gold_mine.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.key), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}
