// The match controller's building placement: start, confirm, cancel, and the walkability
// refresh after a site is put down.
#include <cmath>

#include "Actions/BuildingActionSO.h"
#include "Manager/AudioManager.h"
#include "Manager/GameManager.h"
#include "Manager/TilemapManager.h"
#include "UI/PlaceBuildingUI.h"
#include "ZarnUtils/BuildingProcess.h"
#include "ZarnUtils/PlacementProcess.h"
#include "platform/Tilemap.h"
#include "platform/Time.h"

using namespace cf;

namespace {
constexpr int kConfirmSound = 11;
constexpr int kCancelSound = 28;
}  // namespace

// Runs one placement at a time: whatever was in progress is cleared first, and that has to come
// before ShowRectangle because ClearPlacement hides the same panel. The process is created even
// when there is no panel; only the cost display and the two hooks depend on it.
void GameManager::StartBuildingProcess(std::shared_ptr<const BuildingActionSO> action) {
    if (!action) return;
    ClearPlacement();
    m_PlacementProcess = std::make_unique<PlacementProcess>(action, m_TilemapManager.get());
    if (!PlaceBuildingUI) return;
    PlaceBuildingUI->ShowRectangle(action->GoldCost(), action->WoodCost(), action->CrystalCost());
    // The hooks stay with the panel, so they hold a Ref and test it on each click instead of
    // relying on a bare this.
    Ref<GameManager> self(this);
    PlaceBuildingUI->RegisterHooks(
        [self, action] {
            if (self) self->ConfirmPlacement(action);
        },
        [self] {
            if (self) self->CanclePlacement();
        });
}

// An amount equal to the cost is enough: 50 gold pays for a cost of 50 and leaves 0. The resources
// tested here must stay the same three that ConfirmPlacement subtracts, or a stock could fall
// below zero.
bool GameManager::CanAfford(const BuildingActionSO& action) const {
    return WoodAmount >= action.WoodCost() && GoldAmount >= action.GoldCost() &&
           CrystalAmount >= action.CrystalCost();
}

void GameManager::ConfirmPlacement(std::shared_ptr<const BuildingActionSO> /*action*/) {
    // A late click after the placement ended does nothing; and what is checked, paid and built
    // is always the placement's own action, never the one a stale hook was registered with.
    if (!m_PlacementProcess) return;
    // Kept in a local because ClearPlacement below destroys the process, while the walkability
    // refresh started after it still needs the action.
    const BuildingActionSOPtr own = m_PlacementProcess->BuildingAction();
    if (!own) return;
    if (!CanAfford(*own)) return;
    Vector3 position;
    if (!m_PlacementProcess->CanPlaceBuilding(&position)) return;
    // Nothing is paid for a building that did not go down.
    if (!BuildingProcess::Place(own, position)) return;
    WoodAmount -= own->WoodCost();
    GoldAmount -= own->GoldCost();
    CrystalAmount -= own->CrystalCost();
    // Raised after all three subtractions, so a listener never reads a half-paid state.
    onResourcesChanged.Invoke();
    if (AudioManager* audio = AudioManager::Get()) audio->PlaySFX(kConfirmSound);
    ClearActionBarUI();
    ClearPlacement();
    if (recordUnWalkableNodes) StopRoutine(recordUnWalkableNodes);
    recordUnWalkableNodes = StartRoutine(UpdateNodesCoroutine(position, own));
    ResetSelectedUnits();
}

// Takes both arguments by value because it resumes after ConfirmPlacement has returned. The frame
// and the physics step pass first, so the nodes are updated only once the new building has been
// through both.
Routine GameManager::UpdateNodesCoroutine(Vector3 position,
                                          std::shared_ptr<const BuildingActionSO> action) {
    co_await NextFrame{};
    co_await NextPhysicsStep{};
    if (!action || !m_TilemapManager) co_return;
    const IntVec3 offset = action->BuildingOffset();
    const IntVec3 size = action->BuildingSize();
    // Rounds down to the lower-left cell of the site. At x = -1.5 with offset 1 the sum is -0.5
    // and floor gives cell -1; the cast alone would cut it to 0, one cell too far right.
    const IntVec3 start{static_cast<int>(std::floor(position.x + static_cast<float>(offset.x))),
                        static_cast<int>(std::floor(position.y + static_cast<float>(offset.y))), 0};
    m_TilemapManager->UpdateNodesInArea(start, size.x, size.y);
}

void GameManager::CanclePlacement() {
    ClearPlacement();
    ResetSelectedUnits();
    if (AudioManager* audio = AudioManager::Get()) audio->PlaySFX(kCancelSound);
}

// Does nothing without a placement, so callers need not check first. ClearupPlacement must run
// before the reset, which destroys the process it is called on.
void GameManager::ClearPlacement() {
    if (!m_PlacementProcess) return;
    m_PlacementProcess->ClearupPlacement();
    m_PlacementProcess.reset();
    if (PlaceBuildingUI) PlaceBuildingUI->HideRectangle();
}

// ---- Opponents' placement ---------------------------------------------------------------------

bool GameManager::CanEnemyPlaceBuilding(
    const std::shared_ptr<const BuildingActionSO>& buildingAction, Vector3 placePosition) {
    // Falls back to the shared tilemap manager when this controller has none assigned;
    // RefreshEnemyFootprints makes the same choice.
    TilemapManager* tm = m_TilemapManager ? m_TilemapManager.get() : TilemapManager::Get();
    if (!buildingAction || !tm) return false;
    PlacementProcess test(buildingAction, tm, true);
    if (!test.CanPlaceBuilding(placePosition)) return false;
    // Beyond the map's edge there is no obstacle tile either: a site needs ground under it.
    const std::vector<IntVec3> cells = PlacementProcess::Footprint(*buildingAction, placePosition);
    for (const IntVec3& cell : cells)
        if (!tm->WalkableTilemap || !tm->WalkableTilemap->HasTile(cell)) return false;
    // Sites accepted in one frame share one list and one refresh routine. The first acceptance of
    // a frame starts a new list; the previous list stays alive through the pointer its own routine
    // holds.
    if (!m_EnemyFootprints || m_EnemyFootprintsFrame != Time::frameCount()) {
        m_EnemyFootprints = std::make_shared<FootprintAreas>();
        m_EnemyFootprintsFrame = Time::frameCount();
        StartRoutine(RefreshEnemyFootprints(m_EnemyFootprints));
    }
    const IntVec3 offset = buildingAction->BuildingOffset();
    const IntVec3 size = buildingAction->BuildingSize();
    // A yes is more than an answer: it also queues the area for a walkability refresh. The routine
    // is already waiting, but it reads the list only after the next frame, so areas added later in
    // this frame are still included.
    m_EnemyFootprints->emplace_back(
        IntVec3{static_cast<int>(std::floor(placePosition.x + static_cast<float>(offset.x))),
                static_cast<int>(std::floor(placePosition.y + static_cast<float>(offset.y))), 0},
        size);
    return true;
}

Routine GameManager::RefreshEnemyFootprints(std::shared_ptr<FootprintAreas> areas) {
    co_await NextFrame{};
    co_await NextPhysicsStep{};
    TilemapManager* tm = m_TilemapManager ? m_TilemapManager.get() : TilemapManager::Get();
    if (!tm || !areas) co_return;
    for (const auto& [start, size] : *areas) tm->UpdateNodesInArea(start, size.x, size.y);
}
