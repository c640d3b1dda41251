// The commander's training queue: one match-wide row of orders worked off one at a time. Each
// order is one entry in each of the four queues (unit template, slot, base time, ordering
// building), which every step takes from or appends to together, so they never drift apart.
//
// The running order's slot is the leftmost and is drawn bright while its progress bar fills;
// waiting slots are dimmed, without a bar, behind it in the order they will run. An order whose
// building is gone or dead when its time ends is dropped, and so are the orders right behind it
// whose building is gone too (their slots vanish at once instead of each running its time for
// nothing).
//
// Cost: one slot object per order; the running order counts the barracks of the registry once.
#pragma once

#include <deque>

#include "Actions/TrainingUnitType.h"
#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Recipe.h"
#include "platform/Routine.h"

namespace cf {
class LayoutRect;
class SceneObject;
}  // namespace cf
class StructureUnit;

class TrainingUI : public cf::Component {
public:
    static constexpr const char* kClassName = "TrainingUI";
    static constexpr int kTrainedSound = 38;
    static constexpr float kBarrelSlide = 2.f;
    // A waiting slot is drawn at this brightness; the running one at full.
    static constexpr float kWaitingShade = 0.45f;

    cf::Ref<cf::LayoutRect> PartForm;
    cf::RecipePtr WarriorSlot;
    cf::RecipePtr ArcherSlot;
    cf::RecipePtr WorkerSlot;
    cf::RecipePtr TorchSlot;
    cf::RecipePtr DemolisherSlot;
    cf::RecipePtr BarrelSlot;
    cf::RecipePtr LancerSlot;
    cf::RecipePtr GoblinSlot;
    cf::RecipePtr PowerWarriorSlot;
    cf::RecipePtr PowerArcherSlot;
    cf::RecipePtr MonkSlot;
    cf::RecipePtr ShamanSlot;
    std::deque<cf::RecipePtr> TrainingUnits;
    std::deque<cf::Ref<cf::SceneObject>> TrainingSlots;
    std::deque<float> TrainingTime;
    std::deque<cf::Ref<StructureUnit>> TrainingBarracks;
    cf::Ref<cf::SceneObject> newSlot;
    float trainingTimer = 0.f;
    float fixedTimer = 0.f;
    bool IsTraining = false;

    // Appends one order; a unit type without a slot registers nothing. Returns whether it did.
    bool RegisterTrainingUnit(TrainingUnitType unitType, float trainingTime, StructureUnit* barrack,
                              cf::RecipePtr unit);
    // The slot template of a unit type; null outside the twelve kinds.
    const cf::RecipePtr& SlotOf(TrainingUnitType unitType) const;
    // The commander's living, completed barracks (castles do not count).
    static int barrackCount();
    // The progress bar's fill for a running order; a zero-length order shows full.
    static float Progress(float fixedTimer, float trainingTimer);

protected:
    void Update() override;

private:
    bool IsQueueVaild() const;
    cf::Routine StartTrainingProcess();
    void PopOrder();
    // True when the order's building still stands.
    static bool Stands(const cf::Ref<StructureUnit>& barrack);
    void Spawn(const cf::RecipePtr& unit, StructureUnit& barrack);
    void DropLostOrdersAtHead();
    void Shade(cf::SceneObject* slot, float brightness);
};
