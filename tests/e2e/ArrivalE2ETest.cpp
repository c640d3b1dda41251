// A worker sent to a site it already stands at, in a headless match of the first map, with
// injected pointer input: a site put down right above the worker, then a tap on the worker and
// one on the site; and a worker tapped to a site again while on the last step of its walk. The
// site's own cells are blocked, so neither order finds a step to take, and both must build.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "Actions/ActionCatalog.h"
#include "Manager/GameManager.h"
#include "Manager/TilemapManager.h"
#include "PathFinding/Node.h"
#include "Unit/AI.h"
#include "Unit/StructureUnit.h"
#include "Unit/WorkerUnit.h"
#include "ZarnUtils/BuildingProcess.h"
#include "ZarnUtils/PlacementProcess.h"
#include "platform/Camera.h"
#include "platform/Physics.h"
#include "platform/SceneLoader.h"
#include "support/MatchSceneFixture.h"

using namespace cf;

namespace {

class ArrivalE2ETest : public MatchSceneTest {
protected:
    void SetUp() override {
        MatchSceneTest::SetUp();
        SceneLoader::LoadSceneImmediate(2);
        Frames(2, kStep);
        gm = GameManager::Get();
        tm = TilemapManager::Get();
        ASSERT_TRUE(gm && tm);
        for (const Ref<Unit>& u : gm->RegisteredUnits)
            if (auto* w = dynamic_cast<WorkerUnit*>(u.get()); w && w->HasTag("BlueUnit"))
                worker = w;
        ASSERT_TRUE(worker);
        barracks = ActionCatalog::Building("barracks", "Blue");
        ASSERT_TRUE(barracks);
    }

    static Vector2 ScreenOf(Vector2 world) {
        Vector3 s = Camera::main()->WorldToScreenPoint({world.x, world.y, 0});
        return {s.x, s.y};
    }
    static void TapWorld(Vector2 world) {
        Camera::main()->transform().SetPosition({world.x, world.y, -10.f});
        Tap(ScreenOf(world));
    }
    Vector2 WorkerAt() const { return Vector2(worker->transform().position()); }
    // Selects the worker (a tap on its body), then taps `world`.
    void Order(Vector2 world) {
        TapWorld(WorkerAt() + Vector2{0.f, 0.45f});
        ASSERT_EQ(gm->ActiveUnit.get(), worker);
        TapWorld(world);
    }

    // A barracks spot at least `away` cells from the worker: every footprint cell free, and the
    // cell below the footprint's middle (where a walk to the site ends) walkable.
    std::optional<Vector2> FreeSpot(int away) const {
        const Vector2 near = WorkerAt();
        for (int r = away; r < away + 20; ++r)
            for (int dx = -r; dx <= r; ++dx)
                for (int dy = -r; dy <= r; ++dy) {
                    if (std::abs(dx) != r && std::abs(dy) != r) continue;
                    const Vector2 at{std::floor(near.x) + static_cast<float>(dx),
                                     std::floor(near.y) + static_cast<float>(dy)};
                    bool ok =
                        tm->CanWalkAtTile({static_cast<int>(at.x), static_cast<int>(at.y) - 1, 0});
                    for (const IntVec3& c : PlacementProcess::Footprint(*barracks, {at.x, at.y, 0}))
                        ok = ok && tm->CanPlaceBuinding(c);
                    if (ok) return at;
                }
        return std::nullopt;
    }
    // Puts the site down at `at` the way a confirmed placement does, and lets the grid learn it.
    StructureUnit* PlaceSite(Vector2 at) {
        StructureUnit* site = BuildingProcess::Place(barracks, {at.x, at.y, 0});
        if (!site) return nullptr;
        Frames(2, kStep);
        const IntVec3 size = barracks->BuildingSize(), offset = barracks->BuildingOffset();
        tm->UpdateNodesInArea(
            {static_cast<int>(at.x) + offset.x, static_cast<int>(at.y) + offset.y, 0}, size.x,
            size.y);
        Physics::SyncTransforms();
        return site;
    }
    // Runs frames until the site counts the worker, at most `seconds`; whether it does.
    bool BuildsWithin(StructureUnit* site, float seconds) {
        for (float t = 0.f; t < seconds; t += kStep) {
            if (site->IsRegistered(worker)) return true;
            Frames(1, kStep);
        }
        return site->IsRegistered(worker);
    }
    // The site's middle, where a tap picks it.
    static Vector2 SiteMiddle(const StructureUnit* site) {
        return Vector2(site->transform().position()) + Vector2{0.f, 1.5f};
    }

    GameManager* gm = nullptr;
    TilemapManager* tm = nullptr;
    WorkerUnit* worker = nullptr;
    BuildingActionSOPtr barracks;
};

}  // namespace

TEST_F(ArrivalE2ETest, AWorkerTappedToASiteRightBesideItBuildsWhereItStands) {
    const std::optional<Vector2> spot = FreeSpot(2);
    ASSERT_TRUE(spot);
    // Walk it, by pointer, to the cell right below the spot.
    const Vector2 below = *spot + Vector2{0.5f, -0.5f};
    Order(below);
    for (int k = 0; k < 60 * 20 && Vector2::Distance(WorkerAt(), below) > 0.1f; ++k)
        Frames(1, kStep);
    ASSERT_LE(Vector2::Distance(WorkerAt(), below), 0.1f);
    Frames(10, kStep);
    ASSERT_FALSE(worker->ai()->IsPathVaild());

    StructureUnit* site = PlaceSite(*spot);
    ASSERT_TRUE(site && site->IsUnderConstruction());
    ASSERT_TRUE(tm->FindPath(worker->transform().position(), site->transform().position()).empty())
        << "the worker already stands as near as the grid lets it";
    const Vector2 stood = WorkerAt();

    Order(SiteMiddle(site));
    EXPECT_EQ(worker->currentTask, WorkerTask::Building);
    EXPECT_EQ(worker->Target.get(), site);
    EXPECT_TRUE(BuildsWithin(site, 0.5f));
    Ref<StructureUnit> built(site);
    for (int k = 0; k < 60 * 90 && built && !built->IsCompleted; ++k) Frames(1, kStep);
    ASSERT_TRUE(built);
    EXPECT_TRUE(built->IsCompleted);
    EXPECT_EQ(WorkerAt(), stood) << "it built where it stood";
}

TEST_F(ArrivalE2ETest, AWorkerTappedToItsSiteAgainOnItsLastStepStillBuilds) {
    const std::optional<Vector2> spot = FreeSpot(4);
    ASSERT_TRUE(spot);
    StructureUnit* site = PlaceSite(*spot);
    ASSERT_TRUE(site && site->IsUnderConstruction());

    Order(SiteMiddle(site));
    ASSERT_EQ(worker->Target.get(), site);
    AI* ai = worker->ai();
    ASSERT_TRUE(ai->IsPathVaild());
    const Node* last = ai->m_CurrentPath.back();
    for (int k = 0; k < 60 * 20 && tm->FindNode(worker->transform().position()) != last; ++k)
        Frames(1, kStep);
    ASSERT_EQ(tm->FindNode(worker->transform().position()), last);
    ASSERT_TRUE(ai->IsPathVaild()) << "still walking its last step";
    ASSERT_FALSE(site->IsRegistered(worker));

    Order(SiteMiddle(site));  // the commander taps the site again
    EXPECT_EQ(worker->Target.get(), site);
    EXPECT_TRUE(BuildsWithin(site, 0.5f));
    const float before = site->ProcessValue;
    Frames(120, kStep);
    EXPECT_GT(site->ProcessValue, before);
}
