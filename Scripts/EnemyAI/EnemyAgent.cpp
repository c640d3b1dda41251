/*
 * Runs a computer opponent on a timer. Start draws a stage and plays it at once; after that Update
 * lets Check through once per EnemyCheckFrequency, and Check moves to the next stage, repeats
 * build orders, refills the unit lists, aims the army and starts training, in that order. Delayed
 * work runs in two routines that outlive the call that started them and share state with Check:
 * CommandWorkersToBuild reads Workers after its wait, and IsTraining admits one
 * StartTrainingProcess at a time. Castles, barracks and soldiers are found by scanning the scene
 * for the colour's tag.
 */
#include "EnemyAI/EnemyAgent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Manager/GameManager.h"
#include "Manager/TilemapManager.h"
#include "PathFinding/Node.h"
#include "Unit/AI.h"
#include "Unit/BarrackUnit.h"
#include "Unit/BarrelUnit.h"
#include "Unit/CastleUnit.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/TowerUnit.h"
#include "Unit/WorkerUnit.h"
#include "ZarnUtils/BuildingProcess.h"
#include "ZarnUtils/ZarnUtils.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"

using namespace cf;

namespace {

// Starting distance for the nearest-unit search. 2147483647 has no exact float and rounds to
// 2147483648; a unit at that distance or beyond is not picked.
constexpr float kLargestInt = static_cast<float>(std::numeric_limits<int32_t>::max());

// What a difficulty scales; None and Player play like the last row.
struct Difficulty {
    float stageLength;
    float trainingTime;
    int armyCap;
};

// The first two values are factors, so smaller is faster: a computed training time of 8 seconds
// becomes 12 on Easy, 8 on Medium and 4 on Hard. The cap is a plain count, applied both to living
// units and to waiting orders.
Difficulty RowOf(EnemyType type) {
    switch (type) {
        case EnemyType::Easy:
            return {1.f, 1.5f, 20};
        case EnemyType::Medium:
            return {0.75f, 1.f, 30};
        case EnemyType::Hard:
            return {0.5f, 0.5f, 40};
        default:
            return {1.f, 1.f, 20};
    }
}

// Exists and is not dead. A unit destroyed this frame still exists until the frame's end.
bool Living(const Unit* u) {
    return u && !u->IsDead;
}

}  // namespace

// ---- Difficulty -------------------------------------------------------------------------------

std::string EnemyAgent::ColorToTag() const {
    switch (enemyColor) {
        case EnemyColor::Red:
            return "RedUnit";
        case EnemyColor::Yellow:
            return "YellowUnit";
        case EnemyColor::Purple:
            return "PurpleUnit";
    }
    return "RedUnit";
}

EnemyType EnemyAgent::GetEnemyType() const {
    // Falls back to the singleton while m_SettingsManager is empty, so the type can be asked for
    // before Start has stored the reference.
    const SettingsManager* settings =
        m_SettingsManager ? m_SettingsManager.get() : SettingsManager::Get();
    if (!settings) return EnemyType::None;
    const size_t entry = static_cast<size_t>(enemyColor) + 1;
    if (entry >= settings->enemyTypes.size()) return EnemyType::None;
    return settings->enemyTypes[entry];
}

float EnemyAgent::StageExistParamter(EnemyType type) {
    return RowOf(type).stageLength;
}

float EnemyAgent::TrainingParamter(EnemyType type) {
    return RowOf(type).trainingTime;
}

int EnemyAgent::ArmyCap(EnemyType type) {
    return RowOf(type).armyCap;
}

// ---- What the agent has -----------------------------------------------------------------------

CastleUnit* EnemyAgent::MainCastle() const {
    const std::string own = ColorToTag();
    for (CastleUnit* c : Engine::Get().FindAllOfType<CastleUnit>())
        if (Living(c) && c->HasTag(own) && c->IsCompleted) return c;
    return nullptr;
}

// Workers count here as well as soldiers, unlike in ActiveArmy, and Check holds the total against
// the army cap before it starts a training.
int EnemyAgent::activeUnitsInGround() const {
    const std::string own = ColorToTag();
    int count = 0;
    for (HumanoidUnit* h : Engine::Get().FindAllOfType<HumanoidUnit>())
        if (Living(h) && h->HasTag(own)) ++count;
    return count;
}

// Barracks still being built do not count. The result is an input to ComputeTrainingTime when an
// order starts.
int EnemyAgent::FindBarracksCount() const {
    const std::string own = ColorToTag();
    int count = 0;
    for (BarrackUnit* b : Engine::Get().FindAllOfType<BarrackUnit>())
        if (Living(b) && b->HasTag(own) && b->IsCompleted) ++count;
    return count;
}

// ---- Start and check --------------------------------------------------------------------------

void EnemyAgent::Start() {
    m_GameManager = GameManager::Get();
    m_SettingsManager = SettingsManager::Get();
    IsEnemyChoosed();
    // An agent that is switched off does nothing at all: no site, no log line, no draw from the
    // game's random stream, so a match with an opponent left out plays as if it had no agent.
    if (!sceneObject()->activeFlag()) return;
    m_TrainingActions.clear();
    m_TrainingBarracks.clear();
    RefillActiveUnits();
    // The draw must come first: ImplementCurrentStage plays what currentStage already holds and
    // would place and queue nothing while it is null.
    GetRandomStage();
    ImplementCurrentStage();
}

void EnemyAgent::IsEnemyChoosed() {
    if (GetEnemyType() == EnemyType::None) sceneObject()->SetActive(false);
}

void EnemyAgent::Update() {
    // The frequency is an interval in seconds, not a rate: 0.5 gives about two checks a second, 0
    // gives one each frame.
    if (Time::time() - EnemyCheckTimer < EnemyCheckFrequency) return;
    Check();
}

void EnemyAgent::Check() {
    const float now = Time::time();
    EnemyCheckTimer = now;
    // Stages go first so that a site placed in this pass is already seen below. The refill
    // likewise precedes the aiming, so orders go to the fresh list.
    if (IsCurrentStageEnded()) ImplementCurrentStage();
    // Repeats the build order at each check while the site is unfinished and has no assigned
    // worker. With checks closer together than kCommandDelay several routines may wait at once;
    // the later ones skip workers already on their way.
    if (StructureUnit* site = currentStageStructure.get())
        if (!site->IsCompleted && !site->HasAssignedWorker())
            StartRoutine(CommandWorkersToBuild(currentStageStructure));
    if (now - EnemyRefillTimer >= EnemyRefillFrequency) {
        EnemyRefillTimer = now;
        RefillActiveUnits();
    }
    if (!ActiveArmy.empty()) AimActiveArmy();
    // Without the IsTraining test a second routine would take an order while the first still
    // waits. IsQueueVaild must hold too, since the routine reads the head of the queue unchecked.
    if (IsQueueVaild() && !IsTraining && activeUnitsInGround() <= ArmyCap(GetEnemyType()))
        StartRoutine(StartTrainingProcess());
}

void EnemyAgent::AimActiveArmy() {
    // Taken before the dead are dropped: with 12 listed and 3 of them dead it is 12 in this pass,
    // and 9 in the next if no refill comes between. RefillActiveUnits uses the number as the size
    // the next army must reach.
    ArmyAmount = static_cast<int>(ActiveArmy.size());
    std::erase_if(ActiveArmy, [](const Ref<HumanoidUnit>& h) { return !Living(h.get()); });
    Unit* target = EnemyAIFindTarget();
    if (!target) return;
    const Vector3 at = target->transform().position();
    // Copied: an order may end a unit's life (a barrel at its target) and change nothing here,
    // but the list must not be walked while anything could edit it.
    const std::vector<Ref<HumanoidUnit>> army = ActiveArmy;
    for (const Ref<HumanoidUnit>& h : army) {
        // Only a soldier whose Target differs gets the order, for example after the nearest enemy
        // unit has changed. The others keep the destination they were given, even if the target
        // has moved since.
        if (!h || h->Target.get() == target) continue;
        h->AssignTarget(target);
        h->MoveToDestination(Vector2{at.x, at.y});
    }
}

// ---- Stages -----------------------------------------------------------------------------------

void EnemyAgent::GetRandomStage() {
    // An empty plan is refused with the content; should one get here, the agent does nothing.
    if (EnemyAIStages.empty()) {
        currentStage.reset();
        currentStageDuration = 0.f;
        return;
    }
    const int pick = Random::Range(0, static_cast<int>(EnemyAIStages.size()));
    currentStage = EnemyAIStages[static_cast<size_t>(pick)];
    // A null entry counts as zero length. The difficulty is applied once, at the draw: a
    // StageExistTimer of 40 on Medium gives 30 seconds.
    currentStageDuration =
        (currentStage ? currentStage->StageExistTimer : 0.f) * StageExistParamter(GetEnemyType());
}

// Plays the stage drawn earlier, then draws another. Afterwards currentStage and
// currentStageDuration belong to the stage still to come, so the wait before a stage is played is
// that stage's own length.
void EnemyAgent::ImplementCurrentStage() {
    const float now = Time::time();
    lastCheckTimer = currentStageTimer = now;
    if (currentStage) {
        if (currentStage->BuildingAction) EnemyPlaceBuilding(currentStage->BuildingAction);
        BarrackUnit* barrack = nullptr;
        // Chosen once, so all orders of a stage go to the same barrack. If there is none, barrack
        // stays null and AddTrainingAction drops them.
        SelectTrainingBarrack(barrack);
        for (const TrainingActionSOPtr& entry : currentStage->TrainingActions)
            AddTrainingAction(entry, barrack);
    }
    GetRandomStage();
}

// Either the site is completed and the duration has passed, or limitedCheckFrequency seconds have
// gone by regardless. The second way keeps the plan moving when a site is never finished; at 60 it
// also cuts a 90 second stage short.
bool EnemyAgent::IsCurrentStageEnded() const {
    return IsCurrentStageTimeEnded() || ExceedTimer();
}

bool EnemyAgent::ExceedTimer() const {
    return Time::time() - lastCheckTimer >= limitedCheckFrequency;
}

bool EnemyAgent::IsCurrentStageTimeEnded() const {
    const StructureUnit* s = currentStageStructure.get();
    return s && s->IsCompleted && Time::time() - currentStageTimer >= currentStageDuration;
}

// ---- The army ---------------------------------------------------------------------------------

void EnemyAgent::RefillActiveUnits() {
    const std::string own = ColorToTag();
    std::vector<HumanoidUnit*> mine;
    // A unit with a TowerUnit component is left out, so the army's walking orders never reach it.
    for (HumanoidUnit* h : Engine::Get().FindAllOfType<HumanoidUnit>())
        if (Living(h) && h->HasTag(own) && !h->GetComponent<TowerUnit>()) mine.push_back(h);
    Workers.clear();
    ActiveArmy.clear();
    std::vector<Ref<HumanoidUnit>> army;
    for (HumanoidUnit* h : mine) {
        if (auto* w = dynamic_cast<WorkerUnit*>(h))
            Workers.emplace_back(w);
        else
            army.emplace_back(h);
    }
    // Both lists were emptied above, so too few soldiers means no army until a later refill. With
    // ArmyAmount at 10, 9 soldiers leave ActiveArmy empty, while 12 form an army and raise the
    // number to 12.
    if (static_cast<int>(army.size()) >= ArmyAmount) {
        ArmyAmount = static_cast<int>(army.size());
        ActiveArmy = std::move(army);
    }
}

Unit* EnemyAgent::EnemyAIFindTarget() const {
    const CastleUnit* castle = MainCastle();
    if (!castle || !m_GameManager) return nullptr;
    const Vector3 c = castle->transform().position();
    Unit* best = nullptr;
    float bound = kLargestInt;
    for (const Ref<Unit>& ref : m_GameManager->RegisteredUnits) {
        Unit* u = ref.get();
        if (!Living(u) || !u->HasTag("BlueUnit") || u->HasTag("Tree") || u->HasTag("Sheep"))
            continue;
        if (!u->sceneObject()->activeInTree()) continue;
        const Vector3 p = u->transform().position();
        const float d = Vector2::Distance(Vector2{p.x, p.y}, Vector2{c.x, c.y});
        // Distance is measured from the own castle, not from the army, so the intruder closest to
        // home comes first. The strict comparison keeps the earlier registered unit on a tie.
        if (d < bound) {
            bound = d;
            best = u;
        }
    }
    return best;
}

// ---- Building ---------------------------------------------------------------------------------

void EnemyAgent::EnemyPlaceBuilding(const BuildingActionSOPtr& buildingAction) {
    CastleUnit* castle = MainCastle();
    if (!castle || castle->IsDead) {
        Debug::Log("Not Found Castle.");
        return;
    }
    GameManager* gm = m_GameManager.get();
    m_PlacementGrid.clear();
    const Vector3 origin = castle->transform().position();
    // Tries whole-cell offsets in a square around the castle: at (10, 5) with a reach of 6, x runs
    // from 4 to 16 and y from -1 to 11. Each spot that passes has the same chance in the draw
    // below.
    for (int i = -kPlacementReach; i <= kPlacementReach; ++i)
        for (int j = -kPlacementReach; j <= kPlacementReach; ++j) {
            const Vector3 p = origin + Vector3(static_cast<float>(i), static_cast<float>(j), 0.f);
            if (gm && gm->CanEnemyPlaceBuilding(buildingAction, p)) m_PlacementGrid.push_back(p);
        }
    // With no free spot currentStageStructure keeps the earlier site, and the stage's end is
    // judged by that one or by the time limit.
    if (m_PlacementGrid.empty()) return;
    const int pick = Random::Range(0, static_cast<int>(m_PlacementGrid.size()));
    StructureUnit* site =
        BuildingProcess::Place(buildingAction, m_PlacementGrid[static_cast<size_t>(pick)]);
    if (!site) return;
    currentStageStructure = site;
    StartRoutine(CommandWorkersToBuild(currentStageStructure));
}

// The reference is taken by value so that the routine holds its own copy across the wait;
// currentStageStructure may name another site by then.
Routine EnemyAgent::CommandWorkersToBuild(Ref<StructureUnit> structure) {
    co_await WaitSeconds(kCommandDelay);
    // Copied: a refill may replace the list while the orders go out.
    const std::vector<Ref<WorkerUnit>> workers = Workers;
    for (const Ref<WorkerUnit>& w : workers) {
        if (!w || w->IsDead) continue;
        // Already walking there: the same order again would only search its path anew.
        AI* walker = w->ai();
        if (structure && w->Target.get() == structure.get() &&
            w->currentTask == WorkerTask::Building && walker && walker->IsPathVaild())
            continue;
        // One standing at the site already arrives without a path at its next step.
        w->AssignTarget(structure.get());
        w->UpdateWorkerTask(WorkerTask::Building);
    }
}

// ---- Training ---------------------------------------------------------------------------------

int EnemyAgent::BlockedNodesAround(const BarrackUnit& barrack) const {
    constexpr int kArea = 25;
    TilemapManager* tm = TilemapManager::Get();
    Node* node = tm ? tm->FindNode(barrack.transform().position()) : nullptr;
    // A barrack off the grid scores as fully blocked, so one with any open ground is preferred to
    // it.
    if (!node) return kArea;
    int blocked = 0;
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j) {
            // Steps one unit at a time from the node's centre over a 5 by 5 square. Three
            // unwalkable nodes and two beyond the grid's edge give 5.
            const Node* n = tm->FindNode(Vector3(node->CenterX + static_cast<float>(i),
                                                 node->CenterY + static_cast<float>(j), 0.f));
            if (!n || !n->IsWalkable) ++blocked;
        }
    return blocked;
}

bool EnemyAgent::SelectTrainingBarrack(BarrackUnit*& barrack) const {
    const std::string own = ColorToTag();
    std::vector<BarrackUnit*> candidates;
    for (BarrackUnit* b : Engine::Get().FindAllOfType<BarrackUnit>())
        if (Living(b) && b->HasTag(own) && !b->IsUnderConstruction()) candidates.push_back(b);
    barrack = nullptr;
    if (candidates.empty()) return false;
    barrack = candidates.front();
    int best = std::numeric_limits<int32_t>::max();
    for (BarrackUnit* b : candidates) {
        const int blocked = BlockedNodesAround(*b);
        // The fewest blocked nodes win, and the strict comparison keeps the earlier barrack on a
        // tie: scores of 9, 6 and 6 pick the second.
        if (blocked < best) {
            barrack = b;
            best = blocked;
        }
    }
    return true;
}

void EnemyAgent::AddTrainingAction(const TrainingActionSOPtr& trainingAction,
                                   BarrackUnit* barrack) {
    if (!barrack || !trainingAction) return;
    // An agent at its army cap trains nothing, yet its stages go on queueing: without a bound
    // the queue would grow for the whole match. More orders than the cap could never all be
    // trained anyway.
    if (static_cast<int>(m_TrainingActions.size()) >= ArmyCap(GetEnemyType())) return;
    // Both queues grow together, after all the early returns, so that an order is never half
    // queued.
    m_TrainingActions.push_back(trainingAction);
    m_TrainingBarracks.emplace_back(barrack);
}

bool EnemyAgent::IsQueueVaild() const {
    return !m_TrainingActions.empty() && !m_TrainingBarracks.empty();
}

// Called when the action in hand is already off its queue but its barrack is not. With orders A,
// B, C for barracks 1, 2, 3 and barrack 1 gone, A is trained at 2, B is dropped and C stays paired
// with 3.
StructureUnit* EnemyAgent::TakeExistingBarrack() {
    while (!m_TrainingBarracks.empty()) {
        Ref<StructureUnit> b = m_TrainingBarracks.front();
        m_TrainingBarracks.pop_front();
        // A barrack that is dead but not yet destroyed still trains.
        if (b) return b.get();
        if (!m_TrainingActions.empty()) m_TrainingActions.pop_front();
    }
    return nullptr;
}

Routine EnemyAgent::StartTrainingProcess() {
    IsTraining = true;
    const TrainingActionSOPtr a = m_TrainingActions.front();
    m_TrainingActions.pop_front();
    const float m = a ? a->TrainingTime() : 0.f;
    // The barrack count is read when training starts; barracks finished or lost during the wait do
    // not change its length.
    const int t = ZarnUtils::ComputeTrainingTime(FindBarracksCount(), m, 0.25f * m);
    co_await WaitSeconds(static_cast<float>(t) * TrainingParamter(GetEnemyType()));
    // The barrack is taken even when the action is null; otherwise its entry would stay behind and
    // shift the later orders.
    StructureUnit* b = TakeExistingBarrack();
    if (b && a) {
        const Vector3 at = b->transform().position();
        const Vector2 p = ZarnUtils::MoveToVaildPosition(Vector2{at.x, at.y});
        // A zero vector is treated as no free place: the order is used up and no unit appears.
        // Otherwise the unit is made at the barrack and walks out to p.
        if (p != Vector2{}) {
            SceneObject* made = Clone(a->UnitPrefab(), at, {});
            if (auto* h = made ? made->GetComponent<HumanoidUnit>() : nullptr) {
                h->MoveToDestination(p);
                if (auto* barrel = dynamic_cast<BarrelUnit*>(h)) barrel->SelectedUnit();
            }
        }
    }
    // Every path has to get here. An early return above would leave the flag set, and Check would
    // start no further training.
    IsTraining = false;
}
