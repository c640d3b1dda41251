// The first map played with taps: a worker sent to a sheep that wanders off while the worker walks
// to it gets to the sheep all the same, kills it and brings the meat home to the counter.
#include <gtest/gtest.h>

#include <limits>

#include "Manager/GameManager.h"
#include "Manager/TilemapManager.h"
#include "PathFinding/Node.h"
#include "Unit/AI.h"
#include "Unit/SheepUnit.h"
#include "Unit/WorkerUnit.h"
#include "platform/Camera.h"
#include "platform/CapsuleCollider.h"
#include "platform/Engine.h"
#include "platform/SceneLoader.h"
#include "platform/SceneObject.h"
#include "support/MatchSceneFixture.h"

using namespace cf;

namespace {

constexpr int kFirstMap = 2;

class WanderingSheepE2ETest : public MatchSceneTest {
protected:
    static Vector2 At(const Component* c) { return Vector2(c->transform().position()); }
    // Where the unit shows: a tap there picks it.
    static Vector2 OnScreen(const Unit* u) {
        auto* capsule = u->GetComponent<CapsuleCollider>();
        const Vector2 body = At(u) + (capsule ? capsule->offset() : Vector2{});
        Vector3 s = Camera::main()->WorldToScreenPoint({body.x, body.y, 0.f});
        return {s.x, s.y};
    }
    static Vector3 Centre(const Node* n) { return {n->CenterX, n->CenterY, 0.f}; }
    template <class Fn>
    static bool RunUntil(Fn done, float seconds) {
        for (float t = 0; t < seconds; t += kStep) {
            if (done()) return true;
            Frames(1, kStep);
        }
        return done();
    }
};

}  // namespace

TEST_F(WanderingSheepE2ETest, AWorkerWhoseSheepWanderedOffOnTheWayStillBringsItsMeatHome) {
    SceneLoader::LoadSceneImmediate(kFirstMap);
    Frames(2, kStep);
    GameManager* gm = GameManager::Get();
    TilemapManager* tilemap = TilemapManager::Get();
    ASSERT_TRUE(gm && tilemap && tilemap->pathFinding());

    WorkerUnit* worker = nullptr;
    for (const Ref<Unit>& u : gm->RegisteredUnits)
        if (auto* w = dynamic_cast<WorkerUnit*>(u.get()); w && w->HasTag("BlueUnit") && !worker)
            worker = w;
    ASSERT_NE(worker, nullptr);
    SheepUnit* sheep = nullptr;
    float nearest = std::numeric_limits<float>::infinity();
    for (SheepUnit* s : Engine::Get().FindAllOfType<SheepUnit>())
        if (!s->IsDead && !s->HasAssignedWorker() &&
            Vector2::Distance(At(s), At(worker)) < nearest) {
            nearest = Vector2::Distance(At(s), At(worker));
            sheep = s;
        }
    ASSERT_NE(sheep, nullptr);
    sheep->MoveFrequency = 1e6f;  // it wanders once, when the test says

    // The worker stands on open ground some seven cells from the sheep, on a way to it.
    Node* own = tilemap->FindNode(sheep->transform().position());
    ASSERT_NE(own, nullptr);
    const Node* stand = nullptr;
    for (int dx = -8; dx <= 8 && !stand; ++dx)
        for (int dy = -8; dy <= 8 && !stand; ++dy) {
            const IntVec3 cell{own->ButtomX + dx, own->ButtomY + dy, 0};
            const Node* n = tilemap->FindNode({cell.x + 0.5f, cell.y + 0.5f, 0.f});
            if (!n || !tilemap->CanWalkAtTile(cell)) continue;
            const float d = Vector2::Distance(Vector2(Centre(n)), At(sheep));
            if (d >= 6.f && d <= 8.f && tilemap->CanReachDestination(Centre(n), Centre(own)))
                stand = n;
        }
    ASSERT_NE(stand, nullptr) << "no open ground near the sheep";
    worker->ai()->ClearPath();
    worker->transform().SetPosition(Centre(stand));
    const Vector3 eye = Camera::main()->transform().position();
    Camera::main()->transform().SetPosition({stand->CenterX, stand->CenterY, eye.z});
    Frames(1, kStep);

    Tap(OnScreen(worker));
    ASSERT_EQ(gm->ActiveUnit.get(), worker);
    Tap(OnScreen(sheep));
    ASSERT_EQ(worker->currentTask, WorkerTask::Killing);
    ASSERT_EQ(sheep->Target.get(), worker);
    ASSERT_TRUE(worker->ai()->IsPathVaild());

    // A second into the walk the sheep wanders to the cell of its reach farthest from where the
    // worker's walk ends.
    Frames(60, kStep);
    ASSERT_TRUE(worker->ai()->IsPathVaild());
    const Vector2 walkEnd(Centre(worker->ai()->m_CurrentPath.back()));
    const Node* from = tilemap->FindNode(sheep->transform().position());
    IntVec3 away{};
    float farthest = -1.f;
    for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j) {
            const IntVec3 cell{from->ButtomX + i, from->ButtomY + j, 0};
            const float d = Vector2::Distance({cell.x + 0.5f, cell.y + 0.5f}, walkEnd);
            if (tilemap->CanWalkAtTile(cell) && d > farthest) farthest = d, away = cell;
        }
    ASSERT_GT(farthest, 2.f * worker->ObjectCheckRadius);
    sheep->MoveToDestination({static_cast<float>(away.x), static_cast<float>(away.y)});

    ASSERT_TRUE(RunUntil([&] { return worker->currentTask == WorkerTask::Trasporting; }, 40.f))
        << "the worker stood at " << At(worker).x << ", " << At(worker).y << " with the sheep at "
        << At(sheep).x << ", " << At(sheep).y;
    EXPECT_TRUE(sheep->IsDead);
    const int load = worker->meatCount;
    EXPECT_TRUE(load == 100 || load == 150 || load == 200) << load;
    const int before = gm->MeatAmount;
    ASSERT_TRUE(RunUntil([&] { return gm->MeatAmount != before; }, 60.f));
    EXPECT_EQ(gm->MeatAmount, before + load);
}
