/*
 * Wanders on a timer and serves as a worker's prey, with Target holding the hunter instead of an
 * enemy. Escape deals the worker's blow; if it kills, Death starts WorkerCollectMeat, which shows
 * the pieces and later hands the load to the worker.
 */
#include "Unit/SheepUnit.h"

#include "Manager/AudioManager.h"
#include "Manager/TilemapManager.h"
#include "PathFinding/Node.h"
#include "Unit/AI.h"
#include "Unit/ResourcePieces.h"
#include "Unit/UnitStats.h"
#include "Unit/WorkerUnit.h"
#include "platform/Random.h"
#include "platform/Time.h"

using namespace cf;

namespace {
// The sheep's worker still hunting it: alive, on the task, with the sheep as its target (or
// with none, dropped by a swing at the dead sheep).
WorkerUnit* StillKilling(Unit* target, const Unit* sheep) {
    auto* w = dynamic_cast<WorkerUnit*>(target);
    if (!w || w->IsDead || w->currentTask != WorkerTask::Killing) return nullptr;
    return (!w->Target || w->Target.get() == sheep) ? w : nullptr;
}
}  // namespace

bool SheepUnit::HasAssignedWorker() const {
    return static_cast<bool>(Target);
}

void SheepUnit::AssignWorker(WorkerUnit* w) {
    AssignTarget(w);
}

void SheepUnit::Start() {
    HumanoidUnit::Start();
    // Without this stamp the first wander would not be counted from the sheep's own start.
    lastTimeMoved = Time::time();
}

void SheepUnit::UpdateBehaviour() {
    if (Time::time() - lastTimeMoved < MoveFrequency) return;
    // Stamped before the attempt, so a wander that finds no cell also waits a full new interval.
    lastTimeMoved = Time::time();
    MoveFrequency = Random::Range(5.f, 15.f);
    RandomMovement();
}

void SheepUnit::RandomMovement() {
    TilemapManager* tilemap = TilemapManager::Get();
    if (!tilemap) return;
    Node* node = tilemap->FindNode(transform().position());
    if (!node) return;
    std::vector<IntVec3> candidates;
    // Covers 49 cells around the sheep's node: from (10, 4), x runs 7 to 13 and y 1 to 7.
    for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j) {
            IntVec3 cell{node->ButtomX + i, node->ButtomY + j, 0};
            if (tilemap->CanWalkAtTile(cell)) candidates.push_back(cell);
        }
    if (candidates.empty()) return;
    const IntVec3& c =
        candidates[static_cast<size_t>(Random::Range(0, static_cast<int>(candidates.size())))];
    MoveToDestination(Vector2(static_cast<float>(c.x), static_cast<float>(c.y)));
}

void SheepUnit::Escape() {
    // A dead worker deals no damage, but the sheep still runs.
    if (!Target) return;
    if (!Target->IsDead)
        if (UnitStats* theirs = Target->stats(); theirs && stats())
            theirs->TakeDamage(stats(), kBlow);
    // A blow that killed it leaves it lying where it fell.
    if (!IsDead) RandomMovement();
}

void SheepUnit::Death() {
    HumanoidUnit::Death();
    // The worker is read after the base Death, so that call must leave Target in place.
    auto* w = dynamic_cast<WorkerUnit*>(Target.get());
    if (!w) return;  // killed by no worker: no meat
    w->ResetAnimation();
    StartRoutine(WorkerCollectMeat());
}

void SheepUnit::PlayDeathSound() {
    AudioManager::Get()->PlaySFX(34);
}

Routine SheepUnit::WorkerCollectMeat() {
    // The upper bound is excluded: 2 to 4 pieces, so 3 pieces become a load of 150.
    const int n = Random::Range(2, 5);
    if (auto* w = dynamic_cast<WorkerUnit*>(Target.get()))
        if (AI* walker = w->ai()) walker->ClearPath();
    const bool toWorker = static_cast<bool>(Target);
    ResourcePieces::Spawn(meatPrefab, n, transform().position(), toWorker,
                          toWorker ? Target->transform().position() : Vector3());
    co_await WaitSeconds(1.5f);
    AudioManager::Get()->PlaySFX(32);
    // Looked up again after the wait, because the worker may have died, vanished or been given
    // another task or target meanwhile.
    WorkerUnit* w = StillKilling(Target.get(), this);
    if (!w) co_return;  // the load is dropped
    w->TransportResource(0, kMeatPerPiece * n, 0, 0);
    w->UpdateWorkerTask(WorkerTask::Trasporting);
}
