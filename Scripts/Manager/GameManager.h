// The match controller of a map scene: match start, the frame loop that dispatches to placement,
// rectangle selection, camera, taps and statistics, the registry of living units and structures,
// the player's resource counters, and the small queries other components use.
//
// One per match scene, reached through GameManager::Get(). Singleton lookups search the scene on
// every call, so the controller keeps the tile-map manager and its camera controller in fields.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Manager/Notification.h"
#include "Manager/SingletonManager.h"
#include "platform/Math.h"
#include "platform/Recipe.h"
#include "platform/Routine.h"

class Unit;
class ActionBar;
class PlaceBuildingUI;
class TrainingUnitUI;
class TrainingUI;
class CameraBounds;
class CameraController;
class TilemapManager;
class PlacementProcess;
class BuildingActionSO;
class TrainingActionSO;
namespace cf {
class LineRenderer;
class Text;
}  // namespace cf

class GameManager : public SingletonManager<GameManager> {
public:
    static constexpr const char* kClassName = "GameManager";

    GameManager();
    ~GameManager() override;

    cf::Ref<Unit> ActiveUnit;
    std::vector<cf::Ref<Unit>> SelectedUnits;
    float detectedRadius = 0.3f;
    cf::RecipePtr Pointer;
    cf::RecipePtr damageFont;
    cf::RecipePtr arrow;
    cf::RecipePtr firecraker;
    cf::RecipePtr bigArrow;
    cf::RecipePtr healEffect;
    cf::RecipePtr magicExplosion;
    cf::Ref<class ActionBar> ActionBar;
    cf::Ref<class PlaceBuildingUI> PlaceBuildingUI;
    cf::Ref<class TrainingUnitUI> TrainingUnitUI;
    cf::Ref<class TrainingUI> TrainingUI;
    cf::Ref<cf::SceneObject> WiningUI;
    cf::Ref<cf::SceneObject> FaliureUI;
    cf::Ref<cf::SceneObject> OptionsUI;
    cf::RecipePtr WoodCollection;
    cf::Ref<cf::Text> WoodProduction;
    std::deque<std::pair<float, int>> producedWoodHistroy;
    cf::RecipePtr MeatCollection;
    cf::Ref<cf::Text> MeatProduction;
    std::deque<std::pair<float, int>> producedMeatHistroy;
    cf::RecipePtr GoldCollection;
    cf::Ref<cf::Text> GoldProduction;
    std::deque<std::pair<float, int>> producedGoldHistroy;
    cf::RecipePtr CrystalCollection;
    float timeWindow = 60.f;
    float lastUpdateTimer = 0.f;
    cf::Ref<cf::LineRenderer> BoxRenderer;
    cf::Vector3 StartPos;
    bool IsDrawing = false;
    std::vector<cf::Ref<Unit>> RegisteredUnits;
    float PanSpeed = 0.f;
    float ZoomSpeed = 0.f;
    float MinZoom = 0.f;
    float MaxZoom = 0.f;
    cf::Ref<class CameraBounds> CameraBounds;
    int WoodAmount = 0;
    int GoldAmount = 0;
    int MeatAmount = 0;
    int CrystalAmount = 0;
    float DragDuration = 0.3f;
    float DragDistance = 4.f;
    cf::Vector2 PointerDownPosition;
    float PointerDownTime = 0.f;
    bool m_IsDrag = false;
    Notification onResourcesChanged;
    Notification onSelectionFinished;
    cf::Vector2 m_MousePosition;
    cf::Ref<cf::LineRenderer> ActiveRay;
    // The units of the last group order and their rays, in selection order (one entry per unit).
    std::vector<std::pair<cf::Ref<Unit>, cf::Ref<cf::LineRenderer>>> ActionRays;
    std::unique_ptr<PlacementProcess> m_PlacementProcess;
    cf::Ref<TilemapManager> m_TilemapManager;
    std::unique_ptr<CameraController> m_CameraController;
    cf::RoutineHandle recordUnWalkableNodes;

    // The body of match start proper; the start step calls it.
    void InitializeGame();
    void RegisterUnit(Unit* unit);
    // Removes the first occurrence; nothing when absent.
    void RemoveUnit(Unit* unit);
    // Time scale 0 and the options panel; the panel's continue button restores the scale.
    void PauseGame();

    // Selection and commands.
    // Clears both selections, their highlights and the action bar; order rays run out on their
    // own timers.
    void ResetSelectedUnits();
    // Empties the action bar and hides it; the selection stays. Placement and training use it.
    void ClearActionBarUI();
    // A tap at a world point, handled as the pointer's release there is on an ordinary frame
    // (the built-in commander taps this way). False, and nothing happens, while a placement or
    // rectangle mode has the frame.
    bool TapAt(cf::Vector2 world);

    // Training (GameManagerTraining.cpp).
    static constexpr int kTrainingConfirmSound = 27;
    static constexpr int kTrainingCancelSound = 28;
    // Opens the training panel with the action's costs at the end of the frame; started by the
    // action's button.
    cf::Routine TrainingProcessWithDelay(std::weak_ptr<const TrainingActionSO> action);
    // The same as pressing the action's button.
    void StartTrainingProcess(const TrainingActionSO& action);
    // Pays and queues one order, only while the active unit is one of the commander's living,
    // completed structures and the unit type has a queue slot; refused silently otherwise.
    // Returns whether the order was queued.
    bool ConfirmTraining(const TrainingActionSO& action);
    // Whether the counters cover the action's costs (what confirm checks before it pays).
    bool CanAfford(const BuildingActionSO& action) const;
    bool CanAfford(const TrainingActionSO& action) const;
    // Closes the training panel and empties the action bar.
    void CancleTraining();

    // ---- Building placement
    // Replaces any placement in progress with one for `action` and shows its cost panel, whose
    // confirm and cancel buttons end it.
    void StartBuildingProcess(std::shared_ptr<const BuildingActionSO> action);

    // ---- Opponents' placement (GameManagerPlacement.cpp)
    // The opponents' footprint test at `placePosition`: ground under every cell and no obstacle,
    // unit or tree on any; the building area is not asked. A footprint that passes has its
    // walkability relearnt one frame and one physics step later, with every other footprint
    // that passed in the same frame (one refresh routine per frame, not one per footprint).
    bool CanEnemyPlaceBuilding(const std::shared_ptr<const BuildingActionSO>& buildingAction,
                               cf::Vector3 placePosition);

    // Resources.
    void CollectResource(int type, int amount, cf::Vector3 start);
    void CollectWood(int count, cf::Vector3 start);
    void CollectMeat(int count, cf::Vector3 start);
    void CollectGold(int count, cf::Vector3 start);
    void CollectCrystal(int count, cf::Vector3 start);

    // Match end (GameManagerMatchEnd.cpp).
    // Destroys the damage numbers, arrows and grenades in flight and clears the event centre;
    // the match end and the retreat both use it.
    void ClearGameData();

    // Queries used by other components (private in spirit; public so tests and the HUD can ask).
    bool IsEnemy(const Unit* unit) const;
    bool HasSelectUnits() const;
    cf::Vector3 GetWorldPosition() const;

protected:
    void Start() override;
    void Update() override;

private:
    void InitializeRay();
    void SwitchBGM();
    // ---- Selection and commands
    void HandleClick();
    void HandleUnitBehaviour(cf::Vector2 p);
    void SelectNewUnit(Unit* unit, cf::Vector2 p);
    void HandleUnitsMovement(cf::Vector2 p);
    // True: the tap was not taken as an order and its handling goes on.
    bool HandleWorkerTask(Unit* unit);
    bool HandleUnitsAttack(Unit* unit, cf::Vector2 p);
    void DrawRectangle();
    void SelectUnitsInRectangle(cf::Vector3 start, cf::Vector3 end);
    void GenerateFollowRay(cf::Vector2 p, cf::Color c);
    void GenerateBoxRenderer();
    void UpdateMovementRay();
    void ClearActionRays();
    cf::Routine HideRayAfterDelay(cf::Ref<cf::LineRenderer> ray);
    cf::LineRenderer* TakeRay();
    void HandBackRay(cf::LineRenderer* ray);
    bool IsRayOut(const cf::LineRenderer* ray) const;
    // ---- Building placement
    // Pays for and puts down the placement's own building where its outline is, when the
    // commander can afford it and every footprint cell is free; else nothing.
    void ConfirmPlacement(std::shared_ptr<const BuildingActionSO> action);
    // One frame and one physics step after a site is placed (its colliders registered by then),
    // the path grid relearns the footprint's cells.
    cf::Routine UpdateNodesCoroutine(cf::Vector3 position,
                                     std::shared_ptr<const BuildingActionSO> action);
    void CanclePlacement();
    void ClearPlacement();
    using FootprintAreas = std::vector<std::pair<cf::IntVec3, cf::IntVec3>>;  // first cell, size
    cf::Routine RefreshEnemyFootprints(std::shared_ptr<FootprintAreas> areas);
    std::shared_ptr<FootprintAreas> m_EnemyFootprints;
    int64_t m_EnemyFootprintsFrame = -1;
    // ---- Resources and match end
    void UpdateWoodProduction(int amount);
    void UpdateMeatProduction(int amount);
    void UpdateGoldProduction(int amount);
    void UpdateProduction(std::deque<std::pair<float, int>>& history, cf::Text* label,
                          const char* prefix, int amount);
    void CheckGameFinishedCondition();
    cf::Routine GameOver();
    void OnPopUpImage(cf::SceneObject* image);

    // Which taking of each order ray is out now (ray object id to taking number). A ray goes
    // back to the pool once per taking: a timer whose taking was already handed back, by a later
    // order clearing the rays, leaves the ray alone even when a newer order has it again.
    std::unordered_map<uint64_t, uint64_t> m_RaysOut;
    uint64_t m_RayTakings = 0;

    // ---- Match end: set by the outcome, so a match ends once.
    bool m_MatchEnded = false;

    friend class GameManagerTestAccess;
};
