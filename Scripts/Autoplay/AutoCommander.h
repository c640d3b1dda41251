// The built-in commander: plays the blue side of a match by itself, for long runs, balance
// figures and a match that plays itself behind the menu.
//
// It plays as a player does and only through what a player reaches: a tap at a point of the map
// (GameManager::TapAt: select a unit, send it, give a worker a task, order an attack), the
// action bar's buttons, the placement panel (the footprint dragged over the map, confirm only
// where it shows green) and the training panel's confirm; to start over it uses the cancel
// button's reset of the selection. It reads the map as a player sees it, and never changes a
// counter, a unit or an opponent by itself. One tap or button a frame.
//
// The plan, each turn: idle workers to the resource the counters need most (only on the
// commander's own half of the map), a worker that lost its sheep sent again, one gatherer moved
// off a counter that is twice another's, a few more workers from the castle, the build order
// beside the castle and towers on the way the opponent comes (one site at a time, built by the
// nearest workers), a short training queue, and the soldiers: at whatever of an opponent comes
// near the buildings or the workers; once the army outnumbers the opponent's, as a wave at its
// nearest building, each soldier at the nearest opponent's unit first; home again when the wave
// is beaten.
//
// Cost: a turn scans the registry and the trees, sheep and mines once; placements test a few
// hundred footprint cells once per building.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"

class Unit;
class WorkerUnit;
class HumanoidUnit;
class StructureUnit;
class GameManager;
namespace cf {
class Button;
}

class AutoCommander : public cf::Component {
public:
    static constexpr const char* kClassName = "AutoCommander";

    // Seconds between two turns.
    float TurnFrequency = 1.f;
    // Workers kept busy; the castle trains more up to this.
    int WantedWorkers = 7;
    // Buildings raised, in this order, while the counters allow.
    std::vector<std::string> BuildOrder{"barracks", "archery", "tower",    "barracks", "tower",
                                        "archery",  "tower",   "barracks", "tower"};
    // The units trained, round after round, each at a building that offers it.
    std::vector<std::string> TrainingRound{"archer", "warrior", "archer", "archer", "lancer"};
    // Orders kept waiting in the training queue at most.
    int QueuedOrders = 3;
    // Soldiers gathered before the first wave; each wave asks for a few more.
    int WaveSize = 20;
    int WaveGrowth = 2;
    // A wave sets out only this many times as strong as the opponents' soldiers (towers count
    // as soldiers), and turns home when it falls below the second ratio of them.
    float AttackRatio = 1.5f;
    float RetreatRatio = 0.8f;
    // An opponent this near one of the commander's buildings, or a worker on its own half, is
    // met by every soldier.
    float GuardRadius = 12.f;

    // Counts of what the commander did, for tests and the balance figures.
    int Taps = 0;
    int ButtonsPressed = 0;
    int SitesPlaced = 0;
    int OrdersQueued = 0;
    int Waves = 0;

    // Adds a commander to the active scene's match (a scene with a GameManager); none otherwise.
    static AutoCommander* AddToMatch();

protected:
    void Start() override;
    // The camera drifts to where the commander works, as a player's view follows their taps.
    void AfterUpdate() override;

private:
    cf::Routine Play();
    cf::Routine Turn();
    cf::Routine PutIdleWorkersToWork();
    cf::Routine RetaskOneWorker();
    cf::Routine ChaseWanderedSheep();
    cf::Routine TrainWorkers();
    cf::Routine RaiseBuildings();
    cf::Routine PlaceBuilding(const std::string& kind);
    cf::Routine SendWorkersToSite(cf::Ref<StructureUnit> site, int count);
    cf::Routine TrainArmy();
    cf::Routine Train(cf::Ref<StructureUnit> building, std::string kind, int count);
    cf::Routine CommandArmy();
    cf::Routine Order(cf::Ref<Unit> unit, cf::Ref<Unit> target);
    cf::Routine MoveTo(cf::Ref<Unit> unit, cf::Vector2 point);

    // One tap this frame; false when the match controller did not take it.
    bool Tap(cf::Vector2 world);
    bool Press(cf::Button* button);
    // A point on the unit where a tap takes this unit and no neighbour; false when it is covered.
    bool Aim(const Unit& unit, cf::Vector2* point) const;
    bool TapOn(const Unit& unit);
    // A tap on open ground at or near the point (a tap on a unit would be taken as one).
    bool TapGround(cf::Vector2 world);
    // Selects `unit` with a tap on its body after a reset of the selection.
    bool Select(Unit* unit);
    // Presses the action bar's button of the action named `id` of the selected unit.
    bool PressAction(const std::string& id, bool building);

    GameManager* Manager() const;
    StructureUnit* MainCastle() const;
    std::vector<WorkerUnit*> Workers() const;
    std::vector<HumanoidUnit*> Soldiers() const;
    Unit* NearestEnemy(cf::Vector2 from, float within, bool structuresOnly) const;
    // The nearest of the opponents' units (no building, no tower guard) within the distance.
    Unit* NearestEnemyUnit(cf::Vector2 from, float within) const;
    Unit* ThreatNearBase() const;
    // Nearer the main castle than any of the opponents' buildings: where workers may go.
    bool IsOnOwnSide(cf::Vector2 p) const;
    // The point `cells` in front of the main castle towards the opponents' nearest building.
    cf::Vector2 Front(float cells) const;
    int OpponentSoldiers() const;
    int QueueLength() const;
    bool HasOpenSite() const;

    size_t m_NextBuilding = 0;
    size_t m_NextTraining = 0;
    bool m_Attacking = false;
    int m_WaveStart = 0;
    cf::Ref<Unit> m_WaveTarget;
    cf::Ref<GameManager> m_Manager;
    // Where each worker stood at the last turn (object id to position).
    std::unordered_map<uint64_t, cf::Vector2> m_LastPositions;
    cf::Vector2 m_LookAt;
    bool m_Looking = false;
};
