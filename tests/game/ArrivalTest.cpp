// Orders that find no step to take: a walker whose live target is already within reach arrives
// without walking (a worker beside a site whose cells the site blocks, sent there, or re-sent on
// its last step), once per order, and not when the target is out of reach, dead or the walk is
// called off first.
#include <gtest/gtest.h>

#include "PathFinding/Node.h"
#include "Unit/StructureUnit.h"
#include "Unit/WorkerUnit.h"
#include "ZarnUtils/BuildingProcess.h"
#include "support/CombatFixture.h"

using namespace cf;

namespace {

class ArrivalTest : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        tilemap = MakeMap(12, 12);
        obstacles = AddObstacleLayer(tilemap, 0);
    }
    WorkerUnit* Worker(Vector2 at) {
        UnitNumbers n = Plain(10, 60);
        n.walker = true;
        n.speed = 4.f;
        n.engage = 1.5f;
        return MakeUnit<WorkerUnit>("BlueUnit", at, n);
    }
    // A blue site on cell (6, 6), whose cell is blocked as a placed building's are.
    StructureUnit* Site() {
        StructureUnit* s = MakeUnit<StructureUnit>("BlueUnit", {6.5f, 6.5f});
        s->CheckFrequency = 0.f;
        s->AssignBuildingProcess(std::make_shared<BuildingProcess>(nullptr));
        Block(obstacles, {{6, 6, 0}});
        return s;
    }
    // The order a tap on the site gives the selected worker: the target first, then the task.
    static void SendToSite(WorkerUnit* w, StructureUnit* site) {
        w->AssignTarget(site);
        w->UpdateWorkerTask(WorkerTask::Building);
    }
    static int Registered(const StructureUnit* site) {
        return static_cast<int>(site->RegisterdWorkers.size());
    }
    // The map's grid relearns the blocked cells; the physics bodies move to their objects.
    void Settle() {
        Frames(1);
        tilemap->UpdateNodesOverMap();
        Physics::SyncTransforms();
    }

    TilemapManager* tilemap = nullptr;
    Tilemap* obstacles = nullptr;
};

}  // namespace

TEST_F(ArrivalTest, AWorkerBesideASiteSentToItBuildsWithoutWalking) {
    struct Case {
        const char* what;
        Vector2 at;
        bool walledIn;    // its cell cut off from the site by blocked cells all round
        bool registered;  // already building there before the tap
        bool builds;
    };
    const Case cases[] = {
        {"beside it, idle", {5.5f, 6.5f}, false, false, true},
        {"beside it on the other side", {7.5f, 6.5f}, false, false, true},
        {"beside it and building: tapped again", {6.5f, 5.5f}, false, true, true},
        {"walled in, out of reach", {1.5f, 1.5f}, true, false, false},
    };
    for (const Case& c : cases) {
        Engine::Reset();
        SetUp();
        WorkerUnit* w = Worker(c.at);
        StructureUnit* site = Site();
        if (c.walledIn)
            Block(obstacles, {{0, 0, 0},
                              {1, 0, 0},
                              {2, 0, 0},
                              {0, 1, 0},
                              {2, 1, 0},
                              {0, 2, 0},
                              {1, 2, 0},
                              {2, 2, 0}});
        Settle();
        ASSERT_TRUE(
            tilemap->FindPath(w->transform().position(), site->transform().position()).empty())
            << c.what << ": the case needs an order without a path";
        if (c.registered) {
            SendToSite(w, site);
            Frames(1);
            ASSERT_EQ(Registered(site), 1) << c.what;
        }
        const Vector3 at = w->transform().position();
        SendToSite(w, site);
        EXPECT_FALSE(w->ai()->IsPathVaild()) << c.what;
        EXPECT_EQ(w->ai()->IsArrivalPending(), c.builds) << c.what;
        Frames(1);
        EXPECT_EQ(Registered(site), c.builds ? 1 : 0) << c.what;
        EXPECT_EQ(site->IsRegistered(w), c.builds) << c.what;
        EXPECT_EQ(w->currentTask, WorkerTask::Building) << c.what;
        EXPECT_FALSE(w->ai()->IsArrivalPending()) << c.what;
        Frames(20);
        EXPECT_EQ(w->transform().position(), at) << c.what << ": it never walked";
        EXPECT_EQ(site->ProcessValue > 0.f, c.builds) << c.what;
    }
}

TEST_F(ArrivalTest, AWorkerReSentOnItsLastStepStillBuilds) {
    WorkerUnit* w = Worker({1.5f, 6.5f});
    StructureUnit* site = Site();
    Settle();
    SendToSite(w, site);
    AI* ai = w->ai();
    ASSERT_TRUE(ai->IsPathVaild());
    const Node* last = ai->m_CurrentPath.back();
    // Walk until it stands in the path's last cell, short of that cell's centre.
    for (int i = 0; i < 200 && tilemap->FindNode(w->transform().position()) != last; ++i) Frames(1);
    ASSERT_EQ(tilemap->FindNode(w->transform().position()), last);
    ASSERT_TRUE(ai->IsPathVaild()) << "still on its last step";
    ASSERT_FALSE(site->IsRegistered(w));

    SendToSite(w, site);  // the commander taps the site again
    EXPECT_FALSE(ai->IsPathVaild()) << "no step brings it nearer";
    Frames(1);
    EXPECT_TRUE(site->IsRegistered(w));
    EXPECT_EQ(Registered(site), 1);
    EXPECT_TRUE(RunUntil([&] { return site->ProcessValue > 0.f; }, 2.f));
}

// A soldier whose target stands within its engagement radius but past its attack reach, with
// no step to take towards it: one arrival for the order, whose listener orders it on from the
// same spot; not one arrival every frame after.
TEST_F(ArrivalTest, APathlessArrivalComesOncePerOrderAndNotAgainFromItsOwnListener) {
    UnitNumbers n;
    n.walker = true;
    n.engage = 3.f;
    n.reach = 0.5f;
    auto* unit = MakeUnit("BlueUnit", {5.5f, 6.5f}, n);
    auto* enemy = MakeUnit("RedUnit", {6.5f, 6.5f});
    Block(obstacles, {{6, 6, 0}});
    Settle();
    int arrivals = 0;
    unit->onArrivedDestination.AddListener([&] { ++arrivals; });
    unit->AssignTarget(enemy);
    unit->MoveToDestination(Vector2(enemy->transform().position()));
    ASSERT_FALSE(unit->ai()->IsPathVaild());
    Frames(30);
    EXPECT_EQ(arrivals, 1);
    EXPECT_FALSE(unit->ai()->IsArrivalPending());

    // A second order is a second arrival.
    unit->MoveToDestination(Vector2(enemy->transform().position()));
    Frames(30);
    EXPECT_EQ(arrivals, 2);

    // Called off before the next frame step, or the target dead by then: none.
    unit->MoveToDestination(Vector2(enemy->transform().position()));
    ASSERT_TRUE(unit->ai()->IsArrivalPending());
    unit->ai()->ClearPath();
    Frames(5);
    EXPECT_EQ(arrivals, 2);
    unit->MoveToDestination(Vector2(enemy->transform().position()));
    ASSERT_TRUE(unit->ai()->IsArrivalPending());
    enemy->Death();
    Frames(5);
    EXPECT_EQ(arrivals, 2);
    EXPECT_FALSE(unit->Target);
}

// Without a target, or with one out of reach, an order without a path only stops the walker.
TEST_F(ArrivalTest, NoArrivalWithoutATargetInReach) {
    UnitNumbers n;
    n.walker = true;
    n.engage = 1.f;
    auto* unit = MakeUnit("BlueUnit", {5.5f, 6.5f}, n);
    auto* enemy = MakeUnit("RedUnit", {8.5f, 6.5f});
    Settle();
    int arrivals = 0;
    unit->onArrivedDestination.AddListener([&] { ++arrivals; });
    unit->MoveToDestination({5.6f, 6.6f});  // its own cell: no step, no target
    EXPECT_FALSE(unit->ai()->IsArrivalPending());
    unit->AssignTarget(enemy);
    unit->MoveToDestination({5.6f, 6.6f});  // a target, but three cells off
    EXPECT_FALSE(unit->ai()->IsArrivalPending());
    Frames(10);
    EXPECT_EQ(arrivals, 0);
}
