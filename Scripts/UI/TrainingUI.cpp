/*
 * Trains queued units one at a time. RegisterTrainingUnit appends one entry to each of four
 * parallel queues, and Update starts StartTrainingProcess when they hold an order and none is
 * running. That routine fills the slot's bar over the computed time, removes the order, and spawns
 * the unit if its barrack still stands. The four queues must grow and shrink together, since their
 * front entries describe one order; IsTraining keeps a second routine off the same front.
 */
#include "UI/TrainingUI.h"

#include <utility>

#include "Manager/AudioManager.h"
#include "Manager/GameManager.h"
#include "Unit/BarrackUnit.h"
#include "Unit/BarrelUnit.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/StructureUnit.h"
#include "ZarnUtils/ZarnUtils.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutRect.h"
#include "platform/ui/Slider.h"

using namespace cf;

namespace {

// Selected once it has started (its outline exists then), slid to its cell, deselected at the
// end if it still lives. The routine and the tween belong to the barrel, so they end with it.
Routine SlideOut(Ref<BarrelUnit> barrel, Vector2 d) {
    co_await NextFrame();
    // The barrel can die or be destroyed during the wait, so it is checked before it is used.
    if (!barrel || barrel->IsDead) co_return;
    barrel->SelectedUnit();
    MoveTo(barrel->transform(), Vector3(d.x, d.y, 0), TrainingUI::kBarrelSlide)->WhenDone([barrel] {
        if (barrel && !barrel->IsDead) barrel->UnselectedUnit();
    });
}

}  // namespace

const RecipePtr& TrainingUI::SlotOf(TrainingUnitType unitType) const {
    // Static because a reference to it is returned, and a plain local would be gone by then.
    static const RecipePtr none;
    switch (unitType) {
        case TrainingUnitType::Warrior:
            return WarriorSlot;
        case TrainingUnitType::Archer:
            return ArcherSlot;
        case TrainingUnitType::Worker:
            return WorkerSlot;
        case TrainingUnitType::Torch:
            return TorchSlot;
        case TrainingUnitType::Demolisher:
            return DemolisherSlot;
        case TrainingUnitType::Barrel:
            return BarrelSlot;
        case TrainingUnitType::Lancer:
            return LancerSlot;
        case TrainingUnitType::Goblin:
            return GoblinSlot;
        case TrainingUnitType::PowerWarrior:
            return PowerWarriorSlot;
        case TrainingUnitType::PowerArcher:
            return PowerArcherSlot;
        case TrainingUnitType::Monk:
            return MonkSlot;
        case TrainingUnitType::Shaman:
            return ShamanSlot;
    }
    return none;
}

// Returns false, with no queue touched, when the type has no slot template or cloning gives
// nothing. A new slot is shaded as waiting until its order runs.
bool TrainingUI::RegisterTrainingUnit(TrainingUnitType unitType, float trainingTime,
                                      StructureUnit* barrack, RecipePtr unit) {
    const RecipePtr& slotTemplate = SlotOf(unitType);
    if (!slotTemplate) return false;
    SceneObject* slot = Clone(slotTemplate, PartForm ? &PartForm->sceneObject()->transform()
                                                     : &sceneObject()->transform());
    if (!slot) return false;
    Shade(slot, kWaitingShade);
    newSlot = slot;
    TrainingSlots.emplace_back(slot);
    TrainingUnits.push_back(std::move(unit));
    TrainingTime.push_back(trainingTime);
    TrainingBarracks.emplace_back(barrack);
    return true;
}

int TrainingUI::barrackCount() {
    const GameManager* gm = GameManager::Get();
    if (!gm) return 0;
    int count = 0;
    for (const Ref<Unit>& u : gm->RegisteredUnits) {
        auto* b = dynamic_cast<const BarrackUnit*>(u.get());
        if (b && !b->IsDead && b->IsCompleted && b->tag() == "BlueUnit") ++count;
    }
    return count;
}

float TrainingUI::Progress(float fixed, float total) {
    // Avoids dividing by zero: an order without training time shows a full bar.
    if (total <= 0.f) return 1.f;
    return fixed / total;
}

void TrainingUI::Update() {
    if (IsQueueVaild() && !IsTraining) StartRoutine(StartTrainingProcess());
}

bool TrainingUI::IsQueueVaild() const {
    return !TrainingUnits.empty() && !TrainingSlots.empty() && !TrainingTime.empty() &&
           !TrainingBarracks.empty();
}

Routine TrainingUI::StartTrainingProcess() {
    IsTraining = true;
    const float m = TrainingTime.front();
    // The barrack count is read once here, so barracks built or lost during the training do not
    // change its length.
    trainingTimer =
        static_cast<float>(ZarnUtils::ComputeTrainingTime(barrackCount(), m, 0.25f * m));
    fixedTimer = 0.f;
    Ref<SceneObject> slot = TrainingSlots.front();
    Shade(slot.get(), 1.f);
    Slider* bar = slot ? slot->FindInChildren<Slider>(true) : nullptr;
    // Held as a Ref and checked at each use, as the slot may be destroyed while the routine waits.
    Ref<Slider> progress(bar);
    if (progress) progress->SetValue(Progress(0.f, trainingTimer));
    // The bar is set before the frame's time is added, so it trails the timer by one frame. A time
    // of 0 still waits a frame, since 0 <= 0 holds.
    while (fixedTimer <= trainingTimer) {
        co_await NextFrame();
        if (progress) progress->SetValue(Progress(fixedTimer, trainingTimer));
        fixedTimer += Time::deltaTime();
    }
    // Copied out first, because PopOrder removes the entries they come from.
    Ref<StructureUnit> barrack = TrainingBarracks.front();
    RecipePtr unit = TrainingUnits.front();
    PopOrder();
    if (Stands(barrack)) {
        Spawn(unit, *barrack);
    } else {
        DropLostOrdersAtHead();
    }
    IsTraining = false;
}

// Needs an order in the queues: front and pop_front on an empty one are undefined.
void TrainingUI::PopOrder() {
    if (TrainingSlots.front()) Destroy(TrainingSlots.front().get());
    TrainingSlots.pop_front();
    TrainingUnits.pop_front();
    TrainingTime.pop_front();
    TrainingBarracks.pop_front();
}

bool TrainingUI::Stands(const Ref<StructureUnit>& barrack) {
    return barrack && !barrack->IsDead;
}

// Stops at the first order whose barrack stands; lost orders behind it stay queued. With barracks
// lost, lost, standing, lost, two orders go.
void TrainingUI::DropLostOrdersAtHead() {
    while (IsQueueVaild() && !Stands(TrainingBarracks.front())) PopOrder();
}

// The unit appears at the barrack's position and then heads for the cell MoveToVaildPosition
// returns; one that is neither barrel nor humanoid gets no move here. The sound plays only when a
// unit was made.
void TrainingUI::Spawn(const RecipePtr& unit, StructureUnit& barrack) {
    const Vector3 at = barrack.transform().position();
    SceneObject* made = Clone(unit, at, {});
    if (!made) return;
    const Vector2 d = ZarnUtils::MoveToVaildPosition({at.x, at.y});
    if (auto* barrel = made->GetComponent<BarrelUnit>()) {
        barrel->StartRoutine(SlideOut(Ref<BarrelUnit>(barrel), d));
    } else if (auto* humanoid = made->GetComponent<HumanoidUnit>()) {
        humanoid->MoveToDestination(d);
    }
    if (AudioManager* audio = AudioManager::Get()) audio->PlaySFX(kTrainedSound);
}

// The brightness also tells the two slot states apart: 1 or more shows the progress bar, less
// hides it.
void TrainingUI::Shade(SceneObject* slot, float brightness) {
    if (!slot) return;
    // Only the running order shows a bar: an empty bar still shows a sliver of fill.
    const bool running = brightness >= 1.f;
    if (Slider* bar = slot->FindInChildren<Slider>(true)) bar->sceneObject()->SetActive(running);
    // The portrait is the slot's one white-based picture; frame and backing keep their colours.
    for (Image* image : slot->FindAllInChildren<Image>(true))
        if (image->sprite) image->color = Color{brightness, brightness, brightness, image->color.a};
}
