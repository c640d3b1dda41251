#include "Unit/GoldMinerUnit.h"

#include <algorithm>

#include "Manager/AudioManager.h"
#include "Unit/WorkerUnit.h"
#include "platform/Random.h"
#include "platform/SceneObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"

using namespace cf;

float GoldMinerUnit::TripSeconds(int inside) const {
    float w = ProductionFrequency - 2.f * static_cast<float>(inside);
    return std::clamp(w, ProductionFrequency * 0.5f, ProductionFrequency);
}

void GoldMinerUnit::EnterMiner(WorkerUnit* worker) {
    if (!worker) return;
    worker->RecordLastEnteredGoldMiner(this);
    // Hidden inside it is no target and no selection; it joins the registry again on release.
    GameManager* gm = Manager();
    gm->RemoveUnit(worker);
    Ref<Unit> self(worker);
    auto& group = gm->SelectedUnits;
    if (auto it = std::find(group.begin(), group.end(), self); it != group.end()) {
        worker->UnselectedUnit();
        group.erase(it);
    }
    if (gm->ActiveUnit == self) gm->ResetSelectedUnits();
    worker->sceneObject()->SetActive(false);
    AudioManager::Get()->PlaySFX(54);
    WorkersInMiner.emplace_back(worker);
    BounceEffect();
}

void GoldMinerUnit::UpdateBehaviour() {
    if (Time::time() - CheckTimer < CheckFrequency) return;
    CheckTimer = Time::time();
    RaiseProgress();
    if (!IsCompleted || IsDead) return;  // a ruin keeps its picture
    SpriteRenderer* r = sr();
    if (!HasVaildWorker()) {
        if (r && OriginalImage) r->sprite = OriginalImage;
        return;
    }
    if (r && ProductionImage) r->sprite = ProductionImage;
    if (!IsTakeMining) StartRoutine(TakeMiningProcess());
}

Routine GoldMinerUnit::TakeMiningProcess() {
    IsTakeMining = true;
    const int k = static_cast<int>(WorkersInMiner.size());
    co_await WaitSeconds(TripSeconds(k));
    IsTakeMining = false;
    if (IsDead) co_return;  // the ruin has let them all out
    while (!WorkersInMiner.empty()) {
        Ref<WorkerUnit> first = WorkersInMiner.front();
        WorkersInMiner.pop_front();
        if (first) {
            LevelMiner(first.get());
            break;
        }
    }
}

void GoldMinerUnit::LevelMiner(WorkerUnit* worker) {
    worker->sceneObject()->SetActive(true);
    AudioManager::Get()->PlaySFX(32);
    int gold = 0, crystal = 0;
    if (Random::Range(0, 100) <= 10) {
        crystal = 5 * Random::Range(2, 5);
        worker->IsDiggedCrystal = true;
    } else {
        gold = 50 * Random::Range(3, 7);
        worker->IsDiggedCrystal = false;
    }
    worker->TransportResource(0, 0, gold, crystal);
    worker->UpdateWorkerTask(WorkerTask::Trasporting);
    BounceEffect();
}

void GoldMinerUnit::Death() {
    StructureUnit::Death();
    IsTakeMining = false;
    // Beside the ruin: under its door, a little apart from each other.
    const Vector3 door = transform().position() + Vector3(0.f, -0.6f, 0.f);
    int i = 0;
    while (!WorkersInMiner.empty()) {
        Ref<WorkerUnit> w = WorkersInMiner.front();
        WorkersInMiner.pop_front();
        if (!w) continue;
        w->transform().SetPosition(door + Vector3(0.6f * static_cast<float>(i++ - 1), 0.f, 0.f));
        w->sceneObject()->SetActive(true);
        w->woodCount = w->meatCount = w->goldCount = w->crystalCount = 0;
        w->Target.reset();
        w->UpdateWorkerTask(WorkerTask::None);
    }
}
