// A computer opponent: one per opponent colour in a match scene. It plays a staged plan: at the
// start and whenever the current stage has ended it puts the stage's building down near its
// main castle, sends all its workers to build it, queues the stage's units at its barrack with
// the most open ground and draws the next stage. Apart from that it gathers its soldiers into an
// army once there are ArmyAmount of them and sends the whole army, again and again, at the
// commander's unit nearest to its main castle. Its difficulty (from the match settings) scales
// the stage lengths, the training times and the number of units it keeps; None switches it off.
// Opponents pay nothing.
//
// The two training queues are one queue of orders: entry i of each belongs to the same order,
// and they are only ever taken from together, so they stay in step.
//
// Cost: the work runs once per EnemyCheckFrequency: one scan of the registry for a target, one
// of the scene's humanoid units for the army cap and, every EnemyRefillFrequency, one more for
// the refill. A stage's placement tests up to 169 footprints and asks for one batched
// walkability refresh of the footprints that passed.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "Actions/BuildingActionSO.h"
#include "Actions/EnemyAIStageSO.h"
#include "Actions/TrainingActionSO.h"
#include "Manager/SettingsManager.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"

class BarrackUnit;
class CastleUnit;
class GameManager;
class HumanoidUnit;
class StructureUnit;
class WorkerUnit;

class EnemyAgent : public cf::Component {
public:
    std::vector<cf::Ref<WorkerUnit>> Workers;
    std::vector<cf::Ref<HumanoidUnit>> ActiveArmy;
    cf::Ref<GameManager> m_GameManager;
    cf::Ref<SettingsManager> m_SettingsManager;
    std::vector<cf::Vector3> m_PlacementGrid;
    std::deque<TrainingActionSOPtr> m_TrainingActions;
    std::deque<cf::Ref<StructureUnit>> m_TrainingBarracks;
    int ArmyAmount = 10;
    bool IsTraining = false;
    std::vector<EnemyAIStageSOPtr> EnemyAIStages;
    float EnemyCheckFrequency = 0.f;
    float EnemyRefillFrequency = 0.f;
    EnemyAIStageSOPtr currentStage;
    cf::Ref<StructureUnit> currentStageStructure;
    float EnemyCheckTimer = 0.f;
    float EnemyRefillTimer = 0.f;
    float limitedCheckFrequency = 60.f;
    float lastCheckTimer = 0.f;
    float currentStageTimer = 0.f;
    float currentStageDuration = 0.f;
    EnemyColor enemyColor = EnemyColor::Red;

    // "RedUnit", "YellowUnit" or "PurpleUnit".
    std::string ColorToTag() const;
    // Entry enemyColor + 1 of the settings' list; None without a settings manager or entry.
    EnemyType GetEnemyType() const;
    // The difficulty's factors (None and Player take those of "other").
    static float StageExistParamter(EnemyType type);
    static float TrainingParamter(EnemyType type);
    static int ArmyCap(EnemyType type);

    // The first living, completed castle of the own tag in the scene's order; null if none.
    CastleUnit* MainCastle() const;
    // The scene's existing, living humanoid units of the own tag (tower units included).
    int activeUnitsInGround() const;
    int FindBarracksCount() const;

    void ImplementCurrentStage();
    void GetRandomStage();
    bool IsCurrentStageEnded() const;
    bool ExceedTimer() const;
    bool IsCurrentStageTimeEnded() const;
    void RefillActiveUnits();
    // The commander's unit nearest to the main castle; null without a castle or candidates.
    class Unit* EnemyAIFindTarget() const;
    // Switches the agent's object off when its difficulty is None.
    void IsEnemyChoosed();

    // Building and training.
    void EnemyPlaceBuilding(const BuildingActionSOPtr& buildingAction);
    cf::Routine CommandWorkersToBuild(cf::Ref<StructureUnit> structure);
    // True with the barrack with the most open ground around it (the first among equals);
    // false with null when the agent has no living, finished barrack.
    bool SelectTrainingBarrack(BarrackUnit*& barrack) const;
    // Nothing without a barrack, or when as many orders as the army cap wait already.
    void AddTrainingAction(const TrainingActionSOPtr& trainingAction, BarrackUnit* barrack);
    bool IsQueueVaild() const;
    cf::Routine StartTrainingProcess();

    // Seconds between the two refreshes of a site that waits for workers, and the wait before
    // the workers go.
    static constexpr float kCommandDelay = 1.2f;
    // Reach of the placement search around the castle, in cells.
    static constexpr int kPlacementReach = 6;

protected:
    void Start() override;
    void Update() override;

private:
    void Check();
    void AimActiveArmy();
    // Takes barracks off the head of the queue until one that still exists comes up, dropping
    // the order of every barrack skipped; null when the queue runs out.
    StructureUnit* TakeExistingBarrack();
    // Open ground around a barrack: the blocked nodes among the 25 around its node (a node
    // missing from the grid counts as blocked).
    int BlockedNodesAround(const BarrackUnit& barrack) const;
};
