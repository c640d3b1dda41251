/*
 * Turns button presses into calls on the GameManager or walks over its RegisteredUnits, with
 * IsOwnLivingUnit as the common filter. Start fetches the manager and subscribes HideTip to it;
 * while the manager is null, the button operations do nothing.
 */
#include "UI/FunctionUI.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Manager/GameManager.h"
#include "Unit/CastleUnit.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/StructureUnit.h"
#include "Unit/Unit.h"
#include "Unit/UnitKind.h"
#include "Unit/WorkerUnit.h"
#include "platform/Camera.h"
#include "platform/Debug.h"
#include "platform/SceneObject.h"
#include "platform/ui/Image.h"

using namespace cf;

void FunctionUI::Start() {
    manager = GameManager::Get();
    if (manager) manager->onSelectionFinished.AddListener(this, [this] { HideTip(); });
}

// Accepts null, so entries whose unit is gone can be passed straight in; whatever passes may be
// dereferenced.
bool FunctionUI::IsOwnLivingUnit(const Unit* unit) {
    return unit && !unit->IsDead && unit->HasTag("BlueUnit");
}

void FunctionUI::PauseGame() {
    if (manager) manager->PauseGame();
}

void FunctionUI::MultiplySelection() {
    if (!manager) return;
    manager->IsDrawing = true;
    if (tip) tip->sceneObject()->SetActive(true);
}

void FunctionUI::CancleSelection() {
    if (manager) manager->ResetSelectedUnits();
}

void FunctionUI::AllSelection() {
    if (!manager) return;
    // Clearing first makes the result the army alone, not an addition to an earlier selection.
    manager->ResetSelectedUnits();
    // A copy: a unit's selection hook must not change the list being walked.
    const std::vector<Ref<Unit>> registered = manager->RegisteredUnits;
    for (const Ref<Unit>& r : registered) {
        Unit* u = r.get();
        if (!IsOwnLivingUnit(u) || !dynamic_cast<HumanoidUnit*>(u) || UnitKind::IsWorker(u) ||
            UnitKind::IsOnTower(u))
            continue;
        // The registry may hold a unit twice (enabled again before it left): select it once.
        auto& selected = manager->SelectedUnits;
        if (std::find(selected.begin(), selected.end(), r) != selected.end()) continue;
        Debug::Log("unit : " + u->sceneObject()->name());
        // Listed before the hook runs, so SelectedUnit already finds the unit among the selected
        // ones.
        selected.push_back(r);
        u->SelectedUnit();
    }
}

// One walk gathers the idle workers and the first unfinished site, and orders are given
// afterwards, so an order cannot disturb the registry while it is walked.
void FunctionUI::CommandWorker() {
    if (!manager) return;
    std::vector<Ref<WorkerUnit>> idle;
    Ref<StructureUnit> site;
    for (const Ref<Unit>& r : manager->RegisteredUnits) {
        Unit* u = r.get();
        if (!IsOwnLivingUnit(u)) continue;
        // A worker registered twice is gathered once and so gets a single order.
        if (auto* w = dynamic_cast<WorkerUnit*>(u); w && w->currentTask == WorkerTask::None)
            if (std::find(idle.begin(), idle.end(), Ref<WorkerUnit>(w)) == idle.end())
                idle.emplace_back(w);
        if (auto* s = dynamic_cast<StructureUnit*>(u); s && !s->IsCompleted && !site) site = s;
    }
    if (!site || idle.empty()) return;
    for (const Ref<WorkerUnit>& w : idle) {
        // Both are checked again for each worker, since an order given earlier in the loop may
        // have ended one of them.
        if (!w || !site) continue;
        w->AssignTarget(site.get());
        w->UpdateWorkerTask(WorkerTask::Building);
    }
}

void FunctionUI::BackToHome() {
    if (!manager) return;
    Camera* cam = Camera::main();
    if (!cam) return;
    for (const Ref<Unit>& r : manager->RegisteredUnits) {
        Unit* u = r.get();
        if (!IsOwnLivingUnit(u) || !dynamic_cast<CastleUnit*>(u)) continue;
        const Vector3 at = u->transform().position();
        Vector3 p = cam->transform().position();
        // A castle at (12, 5, 0) with the camera at z = -10 puts the camera at (12, 5, -10).
        cam->transform().SetPosition({at.x, at.y, p.z});
        return;
    }
}

void FunctionUI::HideTip() {
    if (tip) tip->sceneObject()->SetActive(false);
}
