#include "Unit/TreeUnit.h"

#include "Manager/AudioManager.h"
#include "Manager/TilemapManager.h"
#include "Unit/AI.h"
#include "Unit/ResourcePieces.h"
#include "Unit/UnitStats.h"
#include "Unit/WorkerUnit.h"
#include "platform/Animator.h"
#include "platform/CapsuleCollider.h"
#include "platform/Random.h"
#include "platform/SceneObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/Tween.h"

using namespace cf;

namespace {
// The worker still chopping this tree: alive, on the task, and with the tree as its target (or
// with no target, dropped by a swing at the fallen tree).
bool StillChopping(const WorkerUnit* w, const Unit* tree) {
    return w && !w->IsDead && w->currentTask == WorkerTask::Chopping &&
           (!w->Target || w->Target.get() == tree);
}
}  // namespace

Animator* TreeUnit::anim() const {
    return sceneObject()->FindInChildren<Animator>();
}

bool TreeUnit::HasAssignedWorker() const {
    return static_cast<bool>(worker);
}

void TreeUnit::AssignWorker(WorkerUnit* w) {
    worker = w;
}

void TreeUnit::Shake() {
    // A blow needs a hand: a tree whose worker is gone only shakes.
    if (worker && !worker->IsDead)
        if (UnitStats* mine = worker->stats(); mine && stats()) mine->TakeDamage(stats(), kBlow);
    if (Animator* a = anim()) a->SetTrigger("Shake");
}

void TreeUnit::Death() {
    Unit::Death();
    AudioManager::Get()->PlaySFX(30);
    if (Animator* a = anim()) a->SetTrigger("Death");
    if (worker) worker->ResetAnimation();
    StartRoutine(WorkerCollectWood());
    // The fade outlasts the collection routine (one physics step and 1.5 s).
    Ref<SceneObject> self(sceneObject());
    if (SpriteRenderer* r = sr())
        FadeTo(r, 0.f, 2.f)->WhenDone([self] {
            if (self) Destroy(self.get());
        });
    else
        Destroy(sceneObject(), 2.f);
}

Routine TreeUnit::WorkerCollectWood() {
    // Disabled at once, so the refresh after the step no longer finds it; removed at frame end.
    if (auto* capsule = GetComponent<CapsuleCollider>()) {
        capsule->SetEnabled(false);
        Destroy(capsule);
    }
    co_await NextPhysicsStep();
    if (TilemapManager* tilemap = TilemapManager::Get()) tilemap->UpdateNodesOverMap();
    const int n = Random::Range(3, 7);
    const bool toWorker = static_cast<bool>(worker);
    ResourcePieces::Spawn(woodPrefab, n, transform().position(), toWorker,
                          toWorker ? worker->transform().position() : Vector3());
    co_await WaitSeconds(1.5f);
    AudioManager::Get()->PlaySFX(32);
    WorkerUnit* w = worker.get();
    if (!StillChopping(w, this)) co_return;  // the load is dropped
    if (AI* walker = w->ai()) walker->SwitchFindWayType(FindPathType::A_Star);
    w->TransportResource(kWoodPerPiece * n, 0, 0, 0);
    w->UpdateWorkerTask(WorkerTask::Trasporting);
}
