// The engine operations a busy match leans on, one at a time: spawning and removing a unit,
// pooled copies, finds by name and tag, world positions of nested objects, waiting routines,
// running tweens and destroying objects while many tweens run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchMatch.h"
#include "Manager/GameManager.h"
#include "Manager/GameObjectPool.h"
#include "Unit/Unit.h"
#include "Unit/UnitCatalog.h"
#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/Recipe.h"
#include "platform/Routine.h"
#include "platform/Scheduler.h"
#include "platform/SpriteRenderer.h"
#include "platform/Tween.h"

using namespace cf;

namespace {

// A component that does nothing: stands for the many that only hold data.
class Inert : public Component {};

// `n` root objects with a child and an inert component each, after everything already there.
void AddFiller(int n) {
    for (int i = 0; i < n; ++i) {
        SceneObject* g = SceneObject::Create("Filler " + std::to_string(i));
        g->AddComponent<Inert>();
        SceneObject* child = SceneObject::Create("FillerChild");
        child->transform().SetParent(&g->transform(), false);
    }
}

// ---- Units and pools in the real match --------------------------------------------------

// A batch of units made, run for a frame, destroyed and gone at the end of the next frame, in the
// four-keeps match with `range(0)` filler objects besides. Per unit; the two frames of the match
// around each batch are included (BM_IdleMatchFrame shows what a frame alone costs).
void BM_CloneDestroyUnit(benchmark::State& state) {
    BenchMatch::BuildMatch(0, 2);
    AddFiller(static_cast<int>(state.range(0)));
    BenchMatch::Frames(1);
    RecipePtr warrior = UnitCatalog::Template("warrior", "Blue");
    GameManager* gm = GameManager::Get();
    constexpr int kBatch = 50;
    std::vector<SceneObject*> batch;
    for (auto _ : state) {
        batch.clear();
        for (int i = 0; i < kBatch; ++i)
            batch.push_back(warrior->Clone({20.f + static_cast<float>(i % 10), 20.f, 0}));
        BenchMatch::Frames(1);
        for (SceneObject* g : batch) {
            // As a death does: off the registry first, so the match's searches stay the same.
            if (Unit* u = g->GetComponent<Unit>()) gm->RemoveUnit(u);
            Destroy(g);
        }
        BenchMatch::Frames(1);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    Engine::Reset();
}
BENCHMARK(BM_CloneDestroyUnit)->Arg(0)->Arg(8000)->Unit(benchmark::kMicrosecond);

// One copy taken from the pool and handed back, in a match of `range(0)` units (each unit is
// six objects), as every arrow and damage number does.
void BM_PoolTakeReturn(benchmark::State& state) {
    BenchMatch::BuildMatch(static_cast<int>(state.range(0)), 2);
    auto shot = std::make_shared<Recipe>("BenchShot", [](SceneObject& g) {
        g.AddComponent<SpriteRenderer>();
        SceneObject* trail = SceneObject::Create("Trail");
        trail->transform().SetParent(&g.transform(), false);
    });
    GameObjectPool* pool = GameObjectPool::Get();
    pool->RegisterPool("BenchShot", shot, 16);
    BenchMatch::Frames(1);
    for (auto _ : state) {
        SceneObject* g = pool->GetFromPool("BenchShot");
        pool->ReturnToPool("BenchShot", g);
    }
    state.counters["objects"] = static_cast<double>(Engine::Get().objects().size());
    Engine::Reset();
}
BENCHMARK(BM_PoolTakeReturn)->Arg(0)->Arg(600);

// ---- Finds --------------------------------------------------------------------------------

// range(0) objects with their children; the one looked for is the last made.
void BM_FindByName(benchmark::State& state) {
    Engine::Reset();
    AddFiller(static_cast<int>(state.range(0)));
    SceneObject::Create("Wanted");
    for (auto _ : state) benchmark::DoNotOptimize(SceneObject::Find("Wanted"));
    Engine::Reset();
}
BENCHMARK(BM_FindByName)->Arg(1000)->Arg(10000);

void BM_FindByTag(benchmark::State& state) {
    Engine::Reset();
    AddFiller(static_cast<int>(state.range(0)));
    SceneObject::Create("Manager")->SetTag("GameManager");
    for (auto _ : state) benchmark::DoNotOptimize(SceneObject::FindByTag("GameManager"));
    Engine::Reset();
}
BENCHMARK(BM_FindByTag)->Arg(1000)->Arg(10000);

// A tag nobody carries: the whole scene is looked through.
void BM_FindByTagMissing(benchmark::State& state) {
    Engine::Reset();
    AddFiller(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(SceneObject::FindByTag("Nobody"));
    Engine::Reset();
}
BENCHMARK(BM_FindByTagMissing)->Arg(1000)->Arg(10000);

// ---- Transforms ---------------------------------------------------------------------------

// A chain of range(0) objects, each moved, turned, scaled and every other one mirrored; the
// world position of the deepest one.
SceneObject* Chain(int depth) {
    Engine::Reset();
    SceneObject* parent = nullptr;
    for (int i = 0; i < depth; ++i) {
        SceneObject* g = SceneObject::Create("Link");
        if (parent) g->transform().SetParent(&parent->transform(), false);
        g->transform().SetLocalPosition({0.5f, 0.25f, 0});
        g->transform().SetLocalEulerAngles({0, i % 2 ? 180.f : 0.f, 10.f});
        g->transform().SetLocalScale({1.1f, 0.9f, 1});
        parent = g;
    }
    return parent;
}

void BM_DeepChildPosition(benchmark::State& state) {
    SceneObject* leaf = Chain(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(leaf->transform().position());
    Engine::Reset();
}
BENCHMARK(BM_DeepChildPosition)->Arg(1)->Arg(4)->Arg(8);

// Moving the root each time, as a walking unit does, then reading the deepest child.
void BM_DeepChildPositionAfterMove(benchmark::State& state) {
    SceneObject* leaf = Chain(static_cast<int>(state.range(0)));
    SceneObject* root = leaf;
    while (root->parent()) root = root->parent();
    float x = 0;
    for (auto _ : state) {
        x += 0.01f;
        root->transform().SetPosition({x, 0, 0});
        benchmark::DoNotOptimize(leaf->transform().position());
    }
    Engine::Reset();
}
BENCHMARK(BM_DeepChildPositionAfterMove)->Arg(4)->Arg(8);

// ---- Routines -----------------------------------------------------------------------------

class Waiter : public Component {
public:
    Routine Forever(bool everyFrame) {
        for (;;) {
            if (everyFrame)
                co_await NextFrame();
            else
                co_await WaitSeconds(1000.f);
        }
    }
};

// One frame with 1000 routines waiting: range(0) = 0 all on a long timed wait, 1 all resumed
// every frame.
void BM_Routines1000(benchmark::State& state) {
    Engine::Reset();
    const bool everyFrame = state.range(0) != 0;
    for (int i = 0; i < 1000; ++i) {
        auto* w = SceneObject::Create("Waiter")->AddComponent<Waiter>();
        w->StartRoutine(w->Forever(everyFrame));
    }
    BenchMatch::Frames(1);
    for (auto _ : state) BenchMatch::Frames(1);
    Engine::Reset();
}
BENCHMARK(BM_Routines1000)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Starting and stopping one routine while 1000 others wait.
void BM_RoutineStartStop(benchmark::State& state) {
    Engine::Reset();
    std::vector<Waiter*> waiters;
    for (int i = 0; i < 1000; ++i) {
        auto* w = SceneObject::Create("Waiter")->AddComponent<Waiter>();
        w->StartRoutine(w->Forever(false));
        waiters.push_back(w);
    }
    BenchMatch::Frames(1);
    Waiter* w = waiters.front();
    for (auto _ : state) {
        RoutineHandle h = w->StartRoutine(w->Forever(false));
        w->StopRoutine(h);
    }
    Engine::Reset();
}
BENCHMARK(BM_RoutineStartStop);

// ---- Tweens -------------------------------------------------------------------------------

// One frame with 1000 looping move tweens on 1000 objects.
void BM_Tweens1000(benchmark::State& state) {
    Engine::Reset();
    for (int i = 0; i < 1000; ++i) {
        SceneObject* g = SceneObject::Create("Tweened");
        MoveTo(g->transform(), {static_cast<float>(i), 5, 0}, 2.f)->WithLoops(-1, LoopType::Yoyo);
    }
    BenchMatch::Frames(1);
    for (auto _ : state) BenchMatch::Frames(1);
    Engine::Reset();
}
BENCHMARK(BM_Tweens1000)->Unit(benchmark::kMicrosecond);

// Destroying objects that have no tween (a unit's body parts) while 1000 tweens run on others:
// 50 objects made and destroyed, then the frame that removes them. Per object.
void BM_DestroyAmongTweens(benchmark::State& state) {
    Engine::Reset();
    for (int i = 0; i < 1000; ++i) {
        SceneObject* g = SceneObject::Create("Tweened");
        MoveTo(g->transform(), {static_cast<float>(i), 5, 0}, 2.f)->WithLoops(-1, LoopType::Yoyo);
    }
    BenchMatch::Frames(1);
    constexpr int kBatch = 50;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            SceneObject* g = SceneObject::Create("Doomed");
            g->AddComponent<Inert>();
            Destroy(g);
        }
        BenchMatch::Frames(1);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    Engine::Reset();
}
BENCHMARK(BM_DestroyAmongTweens)->Unit(benchmark::kMicrosecond);

}  // namespace
