// The match controller's training operations, kept apart from the frame loop: the panel's
// hand-over, confirm (pay and queue one order) and cancel. The queue itself is TrainingUI.
#include <memory>

#include "Actions/TrainingActionSO.h"
#include "Manager/AudioManager.h"
#include "Manager/GameManager.h"
#include "UI/TrainingUI.h"
#include "UI/TrainingUnitUI.h"
#include "Unit/StructureUnit.h"

using namespace cf;

namespace {

// The building that trains a confirmed order: the active unit, while it is one of the
// commander's living, completed structures. A panel left open after the selection moved on
// must not take money for an order nobody can train.
StructureUnit* TrainingBuilding(const Ref<Unit>& active) {
    auto* s = dynamic_cast<StructureUnit*>(active.get());
    if (!s || s->IsDead || !s->IsCompleted || s->tag() != "BlueUnit") return nullptr;
    return s;
}

}  // namespace

Routine GameManager::TrainingProcessWithDelay(std::weak_ptr<const TrainingActionSO> action) {
    co_await EndOfFrame();
    std::shared_ptr<const TrainingActionSO> a = action.lock();
    if (!a || !TrainingUnitUI) co_return;
    TrainingUnitUI->ShowRectangle(a->GoldCost(), a->MeatCost(), a->CrystalCost());
    Ref<GameManager> self(this);
    TrainingUnitUI->RegisterHooks(
        [self, action] {
            std::shared_ptr<const TrainingActionSO> held = action.lock();
            if (self && held) self->ConfirmTraining(*held);
        },
        [self] {
            if (self) self->CancleTraining();
        });
}

void GameManager::StartTrainingProcess(const TrainingActionSO& action) {
    StartRoutine(TrainingProcessWithDelay(action.weak_from_this()));
}

bool GameManager::CanAfford(const TrainingActionSO& action) const {
    return GoldAmount >= action.GoldCost() && MeatAmount >= action.MeatCost() &&
           CrystalAmount >= action.CrystalCost();
}

bool GameManager::ConfirmTraining(const TrainingActionSO& action) {
    StructureUnit* barrack = TrainingBuilding(ActiveUnit);
    if (!barrack || !TrainingUI || !TrainingUI->SlotOf(action.UnitType())) return false;
    if (!CanAfford(action)) return false;
    GoldAmount -= action.GoldCost();
    MeatAmount -= action.MeatCost();
    CrystalAmount -= action.CrystalCost();
    onResourcesChanged.Invoke();
    if (AudioManager* audio = AudioManager::Get()) audio->PlaySFX(kTrainingConfirmSound);
    return TrainingUI->RegisterTrainingUnit(action.UnitType(), action.TrainingTime(), barrack,
                                            action.UnitPrefab());
}

void GameManager::CancleTraining() {
    if (TrainingUnitUI) TrainingUnitUI->HideRectangle();
    if (AudioManager* audio = AudioManager::Get()) audio->PlaySFX(kTrainingCancelSound);
    ClearActionBarUI();
}
