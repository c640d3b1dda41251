/*
 * Runs a match: Start seeds counters, subscriptions and pools, then Update gives each frame to
 * placement, rectangle selection or ordinary play. A tap becomes a ground order or goes to the
 * unit under it, where it is tried as a worker task, then an attack, then a selection. Orders go
 * to SelectedUnits when that list has members and to ActiveUnit otherwise, and they draw rays that
 * timed routines hand back to the pool. Units are held as Ref handles and tested again after calls
 * that may destroy them. Collecting a resource changes its counter and then raises
 * onResourcesChanged.
 */
#include "Manager/GameManager.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "Actions/ActionSO.h"
#include "Manager/AudioManager.h"
#include "Manager/EventCenter.h"
#include "Manager/GameObjectPool.h"
#include "Manager/ProductionStatistics.h"
#include "Manager/ResourcePopUp.h"
#include "Manager/SettingsManager.h"
#include "Manager/TilemapManager.h"
#include "Object/CameraBounds.h"
#include "Object/CameraController.h"
#include "UI/ActionBar.h"
#include "Unit/CastleUnit.h"
#include "Unit/GoldMinerUnit.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/ResourceType.h"
#include "Unit/SheepUnit.h"
#include "Unit/StructureUnit.h"
#include "Unit/TreeUnit.h"
#include "Unit/Unit.h"
#include "Unit/UnitKind.h"
#include "Unit/WorkerUnit.h"
#include "ZarnUtils/PlacementProcess.h"
#include "ZarnUtils/ZarnUtils.h"
#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/Debug.h"
#include "platform/Input.h"
#include "platform/LineRenderer.h"
#include "platform/Material.h"
#include "platform/Physics.h"
#include "platform/SceneLoader.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "platform/WorldText.h"
#include "platform/ui/Text.h"

using namespace cf;

namespace {
// The order-ray template and every ray made from it share these settings.
void SetUpRayLine(LineRenderer& line) {
    // Colours are left out because each order sets its own. TakeRay applies these settings again
    // on every taking, so a reused ray does not depend on what its last user left.
    line.material = Material::FromShader("Sprites/Default");
    line.sortingOrder = 50;
    line.startWidth = 0.07f;
    line.endWidth = 0.07f;
}
}  // namespace

// Defined here because the header only forward-declares PlacementProcess and CameraController, and
// the unique_ptr members need the complete types to destroy them.
GameManager::GameManager() = default;
GameManager::~GameManager() = default;

void GameManager::Start() {
    m_TilemapManager = TilemapManager::Get();
    m_CameraController =
        std::make_unique<CameraController>(PanSpeed, ZoomSpeed, MinZoom, MaxZoom, CameraBounds);
    InitializeGame();
    Time::SetTimeScale(1.f);  // a previous match may have been left paused
    // Counting from now puts the first statistics refresh one second into the match.
    lastUpdateTimer = Time::time();
}

void GameManager::InitializeGame() {
    SettingsManager* settings = SettingsManager::Get();
    GameObjectPool* pool = GameObjectPool::Get();

    WoodAmount = settings->woodAmount();
    GoldAmount = settings->goldAmount();
    MeatAmount = settings->meatAmount();
    // Raised once the counters are loaded, so listeners already subscribed see the opening
    // amounts. The crystal counter is not loaded from the settings.
    onResourcesChanged.Invoke();

    // The first map is laid out with every side already standing on it.
    if (SceneLoader::ActiveScene().buildPosition != 2) settings->AssignOriginalPositions();

    InitializeRay();

    auto& events = EventCenter::Instance();
    // The three production names carry an int and must be triggered with one: an entry keeps the
    // argument kind of its first subscription, and a trigger of another kind calls nobody.
    events.AddEventListener<int>("WoodProduction",
                                 Action<int>::Bind(this, &GameManager::UpdateWoodProduction));
    events.AddEventListener<int>("MeatProduction",
                                 Action<int>::Bind(this, &GameManager::UpdateMeatProduction));
    events.AddEventListener<int>("GoldProduction",
                                 Action<int>::Bind(this, &GameManager::UpdateGoldProduction));
    events.AddEventListener("CheckGameEnded",
                            Action<>::Bind(this, &GameManager::CheckGameFinishedCondition));

    // Each pool is keyed by its recipe's own name, so renaming a recipe changes the key its users
    // must ask for. An unset recipe gets no pool.
    auto reg = [pool](const RecipePtr& prefab, int copies) {
        if (prefab) pool->RegisterPool(prefab->name(), prefab, copies);
    };
    reg(damageFont, 80);
    reg(arrow, 60);
    reg(firecraker, 40);
    reg(WoodCollection, 40);
    reg(MeatCollection, 40);
    reg(GoldCollection, 40);
    reg(CrystalCollection, 20);
    reg(bigArrow, 60);
    reg(healEffect, 30);
    reg(magicExplosion, 25);
}

void GameManager::InitializeRay() {
    SceneObject* templateObj = SceneObject::Create("ActoinRay");
    SetUpRayLine(*templateObj->AddComponent<LineRenderer>());
    // The pool outlives this scene, so it keeps a recipe of the same line rather than the scene
    // object: a later match can still grow the pool after this template is gone.
    auto recipe = std::make_shared<Recipe>(
        "ActoinRay", [](SceneObject& g) { SetUpRayLine(*g.AddComponent<LineRenderer>()); });
    // This key must stay equal to kRayKey, which TakeRay and HandBackRay use; unlike the pools
    // above, it is not the recipe's name.
    GameObjectPool::Get()->RegisterPool("ActionRay", recipe, 30);
}

void GameManager::Update() {
    // Placement owns the whole frame: camera, taps, ray updates and the periodic statistics wait
    // until it ends. Rectangle mode below does the same.
    if (m_PlacementProcess) {
        m_PlacementProcess->Update();
        return;
    }
    if (IsDrawing) {
        DrawRectangle();
        return;
    }
    if (!ZarnUtils::IsPointerOverUIElement() && m_CameraController) m_CameraController->Update();
    HandleClick();
    UpdateMovementRay();
    // The timer restarts from the current time instead of advancing by one second, so a long frame
    // causes one refresh and not several. The amount 0 reports no new production; the calls are
    // there to rewrite the labels against the current time.
    if (Time::time() - lastUpdateTimer >= 1.0f) {
        lastUpdateTimer = Time::time();
        UpdateGoldProduction(0);
        UpdateMeatProduction(0);
        UpdateWoodProduction(0);
    }
}

// ---- Registry and queries ---------------------------------------------------------------------

void GameManager::RegisterUnit(Unit* unit) {
    // Repeats are not rejected: a unit registered twice has two entries and needs two removals.
    RegisteredUnits.emplace_back(unit);
}

void GameManager::RemoveUnit(Unit* unit) {
    Ref<Unit> r(unit);
    auto it = std::find(RegisteredUnits.begin(), RegisteredUnits.end(), r);
    if (it != RegisteredUnits.end()) RegisteredUnits.erase(it);
}

bool GameManager::IsEnemy(const Unit* unit) const {
    // Only the three tags below count as enemies, so null, the player's own units and objects with
    // another tag all give false.
    if (!unit) return false;
    const std::string& t = unit->tag();
    return t == "RedUnit" || t == "YellowUnit" || t == "PurpleUnit";
}

bool GameManager::HasSelectUnits() const {
    return static_cast<bool>(ActiveUnit) || !SelectedUnits.empty();
}

Vector3 GameManager::GetWorldPosition() const {
    Camera* cam = Camera::main();
    // Without a main camera the answer is the origin, which callers cannot tell from a real point
    // there.
    if (!cam) return {};
    // The host's mouse position stays where the mouse was while a finger taps, so a touch
    // screen is read through the first touch.
    Vector3 p = cam->ScreenToWorldPoint(ZarnUtils::GetPointerPositoin());
    // Drops the depth left by the conversion, so rectangle corners and line points lie in the
    // plane z = 0.
    p.z = 0;
    return p;
}

void GameManager::PauseGame() {
    Time::SetTimeScale(0.f);
    if (OptionsUI) OptionsUI->SetActive(true);
}

void GameManager::SwitchBGM() {
    AudioManager* audio = AudioManager::Get();
    audio->StopPlayBGM(1);
    audio->PlayBGM(0);
}

// ---- Selection and commands -------------------------------------------------------------------

namespace {
constexpr Color kMoveRay{0, 1, 0, 1};
constexpr Color kAttackRay{1, 0, 0, 1};
constexpr Color kRectangle{1, 0.92156863f, 0.015686275f, 1};
constexpr const char* kRayKey = "ActionRay";
// Seconds that HideRayAfterDelay waits before it hands an order ray back.
constexpr float kRayLife = 0.3f;

template <class T>
T* As(Unit* unit) {
    // A null unit gives null, so callers can pass the pointer of an empty Ref without testing it
    // first.
    return dynamic_cast<T*>(unit);
}

bool IsUnfinishedStructure(Unit* unit) {
    // Keeps a structure from being selected before it is completed. IsSite asks a different
    // question, whether builders can be sent to it.
    auto* s = As<StructureUnit>(unit);
    return s && !s->IsCompleted;
}

bool IsSite(Unit* unit) {
    auto* s = As<StructureUnit>(unit);
    return s && s->IsUnderConstruction();
}

bool IsWorkableMine(Unit* unit) {
    auto* mine = As<GoldMinerUnit>(unit);
    return mine && !mine->IsDead && mine->IsCompleted;
}
}  // namespace

void GameManager::HandleClick() {
    // Taps act on release, not on press, and a release over the interface is left to the
    // interface.
    if (ZarnUtils::IsPointerOverUIElement() || !ZarnUtils::IsPointerUp()) return;
    TapAt(GetWorldPosition());
}

bool GameManager::TapAt(Vector2 world) {
    // Repeats the mode checks of Update because callers outside the frame loop can tap at any
    // moment.
    if (m_PlacementProcess || IsDrawing) return false;
    // Stored before the order is handled, because UpdateMovementRay ends every ray at this point
    // as soon as the order draws it.
    m_MousePosition = world;
    HandleUnitBehaviour(world);
    return true;
}

void GameManager::HandleUnitBehaviour(Vector2 p) {
    // The radius lets a near miss still hit. Colliders whose object has no Unit are passed over,
    // the first one with a Unit takes the tap, and only when none has one does the tap become a
    // ground order.
    for (Collider* c : Physics::CollidersInCircle(p, detectedRadius))
        if (Unit* unit = c->sceneObject()->GetComponent<Unit>()) {
            SelectNewUnit(unit, p);
            return;
        }
    HandleUnitsMovement(p);
}

void GameManager::SelectNewUnit(Unit* unit, Vector2 p) {
    // Each stage returns false when it has taken the tap as an order, which ends the handling
    // here. The Ref is tested between stages because orders run unit code that may destroy the
    // tapped unit, leaving the raw pointer dangling.
    Ref<Unit> tapped(unit);
    if (!HandleWorkerTask(unit)) return;
    if (!tapped || !HandleUnitsAttack(unit, p)) return;
    if (!tapped || IsUnfinishedStructure(unit) || unit->IsDead || IsDrawing || ActiveUnit == unit)
        return;
    if (HasSelectUnits()) ResetSelectedUnits();
    // Only a blue unit that is not on a tower becomes active. Tapping another living unit that
    // reaches this point just clears the old selection.
    if (unit->HasTag("BlueUnit") && !UnitKind::IsOnTower(unit))
        ActiveUnit = unit;
    else
        ActiveUnit.reset();
    if (!ActiveUnit) return;
    ActiveUnit->SelectedUnit();
    if (!ActiveUnit || ActiveUnit->Actions.empty()) return;
    if (!ActionBar) return;
    ActionBar->ShowActionBar();
    for (const auto& action : ActiveUnit->Actions) {
        if (!action) continue;
        // The button's callback holds its own shared pointer, so the action stays alive even if
        // the unit that offered it is destroyed before the press.
        std::shared_ptr<const ActionSO> a = action;
        ActionBar->RegisterActionButton(a->Icon, a->UnitName, [a] { a->ExecuteAction(); });
    }
}

void GameManager::HandleUnitsMovement(Vector2 p) {
    if (IsDrawing) return;
    if (!SelectedUnits.empty()) {
        // Copied: a ray or a walk never changes the selection, but a unit may die mid-order.
        std::vector<Ref<Unit>> group = SelectedUnits;
        const size_t n = group.size();
        for (size_t i = 0; i < n; ++i) {
            // Spreads the group evenly on a circle of radius 1 around the tap so that units do not
            // share one destination. With four units the angles are 0, 90, 180 and 270 degrees;
            // for a tap at (5, 5) the first goes to (6, 5) and the second to (5, 6). A lone
            // ActiveUnit below walks to the exact point.
            float theta =
                (360.f / static_cast<float>(n)) * static_cast<float>(i) * MathUtil::Deg2Rad;
            Vector2 destination(p.x + std::cos(theta), p.y + std::sin(theta));
            if (auto* walker = As<HumanoidUnit>(group[i].get())) {
                walker->UnassignTarget();
                walker->MoveToDestination(destination);
            }
            GenerateFollowRay(destination, kMoveRay);
        }
        return;
    }
    if (auto* walker = As<HumanoidUnit>(ActiveUnit.get())) {
        walker->UnassignTarget();
        walker->MoveToDestination(p);
        GenerateFollowRay(p, kMoveRay);
    }
}

bool GameManager::HandleWorkerTask(Unit* unit) {
    if (!unit) return true;
    if (!SelectedUnits.empty()) {
        std::vector<Ref<WorkerUnit>> workers;
        // Only idle workers of a group are considered, and a group can only build or mine. Workers
        // that are already busy keep their task.
        for (const Ref<Unit>& r : SelectedUnits)
            if (auto* w = As<WorkerUnit>(r.get()); w && w->currentTask == WorkerTask::None)
                workers.emplace_back(w);
        if (workers.empty()) return true;
        WorkerTask task;
        if (IsSite(unit))
            task = WorkerTask::Building;
        else if (IsWorkableMine(unit))
            task = WorkerTask::Mining;
        else
            return true;
        Ref<Unit> target(unit);
        // The workers were copied to their own list, so the reset on the first pass does not
        // disturb the loop. Later resets find the selection already empty.
        for (const Ref<WorkerUnit>& w : workers) {
            if (!w || !target) continue;
            w->AssignTarget(target.get());
            w->UpdateWorkerTask(task);
            ResetSelectedUnits();
        }
        return false;
    }

    // A lone worker's job follows from what was tapped. A site takes it even while busy, trees,
    // sheep and mines take it only when idle, and a completed castle only while it is Trasporting.
    // Any other combination returns true, and the tap goes on to attack or selection.
    auto* worker = As<WorkerUnit>(ActiveUnit.get());
    if (!worker) return true;
    const bool idle = worker->currentTask == WorkerTask::None;
    if (IsSite(unit)) {
        worker->AssignTarget(unit);
        worker->UpdateWorkerTask(WorkerTask::Building);
    } else if (auto* tree = As<TreeUnit>(unit); tree && !tree->IsDead && idle) {
        // The link is set in both directions: the tree learns its worker before the worker gets
        // the tree as its target.
        tree->worker = worker;
        worker->AssignTarget(tree);
        worker->UpdateWorkerTask(WorkerTask::Chopping);
    } else if (auto* sheep = As<SheepUnit>(unit); sheep && !sheep->IsDead && idle) {
        sheep->AssignTarget(worker);
        worker->AssignTarget(sheep);
        worker->UpdateWorkerTask(WorkerTask::Killing);
    } else if (IsWorkableMine(unit) && idle) {
        worker->AssignTarget(unit);
        worker->UpdateWorkerTask(WorkerTask::Mining);
    } else if (auto* castle = As<CastleUnit>(unit);
               castle && castle->IsCompleted && worker->currentTask == WorkerTask::Trasporting) {
        // Only the target changes; the worker keeps its Trasporting task.
        worker->AssignTarget(castle);
    } else {
        return true;
    }
    ResetSelectedUnits();
    return false;
}

bool GameManager::HandleUnitsAttack(Unit* unit, Vector2 p) {
    // Returning true means no attack was ordered and the tap may still select. Past this line an
    // empty group implies that ActiveUnit is set, so the next check can read it directly.
    if (!HasSelectUnits() || !IsEnemy(unit) || unit->IsDead) return true;
    // A single selection that died stays set until the next reset; it cannot be ordered.
    if (SelectedUnits.empty() && ActiveUnit->IsDead) return true;
    Ref<Unit> target(unit);
    GenerateFollowRay(p, kAttackRay);
    if (!SelectedUnits.empty()) {
        // Copied because giving orders runs unit code that could change the selection during the
        // loop. The target is also tested for each unit, since it may be gone before the last one
        // is ordered.
        std::vector<Ref<Unit>> group = SelectedUnits;
        for (const Ref<Unit>& r : group) {
            Unit* u = r.get();
            if (!u || UnitKind::IsWorker(u) || UnitKind::IsMonk(u) || u->IsDead || !target)
                continue;
            if (auto* walker = As<HumanoidUnit>(u)) {
                walker->AssignTarget(target.get());
                walker->MoveToDestination(Vector2(target->transform().position()));
            }
        }
        // The tap is used up even when every member was passed over, so the group stays selected.
        return false;
    }
    Unit* single = ActiveUnit.get();
    // These kinds do not attack on command. The tap falls through to SelectNewUnit, which drops
    // the current selection because the tapped enemy is not blue.
    if (UnitKind::IsWorker(single) || UnitKind::IsStructure(single) || UnitKind::IsMonk(single))
        return true;
    auto* walker = As<HumanoidUnit>(single);
    if (!walker) return true;
    walker->AssignTarget(unit);
    if (target) walker->MoveToDestination(Vector2(target->transform().position()));
    return false;
}

void GameManager::DrawRectangle() {
    if (ZarnUtils::IsPointerOverUIElement()) return;
    if (ZarnUtils::IsPointerDown()) {
        // The press is kept in two spaces: screen coordinates measure how far the pointer
        // travelled, whatever the zoom, and world coordinates give the corner of the selection.
        Vector3 screen = ZarnUtils::GetPointerPositoin();
        PointerDownPosition = Vector2(screen.x, screen.y);
        PointerDownTime = Time::time();
        StartPos = GetWorldPosition();
        GenerateBoxRenderer();
    }
    if (ZarnUtils::IsPointerPress()) {
        Vector3 e = GetWorldPosition();
        // Five points close the outline by ending where it began. From (1, 1) to (4, 3) they are
        // (1, 1), (1, 3), (4, 3), (4, 1) and (1, 1).
        if (BoxRenderer)
            BoxRenderer->SetPositions({StartPos, Vector3(StartPos.x, e.y, 0), Vector3(e.x, e.y, 0),
                                       Vector3(e.x, StartPos.y, 0), StartPos});
    }
    if (ZarnUtils::IsPointerUp()) {
        if (BoxRenderer) Destroy(BoxRenderer->sceneObject());
        BoxRenderer.reset();
        Vector3 e = GetWorldPosition();
        // Both sides must be at least 1 world unit long, so a drag from (0, 0) to (5, 0.5) selects
        // nothing. Rejected drags leave IsDrawing set, and the player can draw again.
        if (std::fabs(StartPos.x - e.x) < 1.f || std::fabs(StartPos.y - e.y) < 1.f) return;
        Vector3 screen = ZarnUtils::GetPointerPositoin();
        float d = Vector2::Distance(PointerDownPosition, Vector2(screen.x, screen.y));
        // A drag must pass both limits. With the defaults, a sweep of 50 screen units in 0.2
        // seconds is refused for its duration, and a slow one of 3 units for its distance.
        if (d <= DragDistance || Time::time() - PointerDownTime <= DragDuration) {
            m_IsDrag = false;
            return;
        }
        m_IsDrag = true;
        SelectUnitsInRectangle(StartPos, e);
    }
}

void GameManager::GenerateBoxRenderer() {
    while (SceneObject* old = SceneObject::Find("BoxRenderer")) Destroy(old);
    SceneObject* obj = SceneObject::Create("BoxRenderer");
    auto* line = obj->AddComponent<LineRenderer>();
    line->material = Material::FromShader("Sprites/Default");
    line->sortingLayerName = "Unit";
    line->sortingOrder = 100;
    line->SetColors(kRectangle, kRectangle);
    line->SetWidth(0.08f);
    // Must match the five points that DrawRectangle sets.
    line->SetPositionCount(5);
    BoxRenderer = line;
}

void GameManager::SelectUnitsInRectangle(Vector3 start, Vector3 end) {
    ResetSelectedUnits();
    // Sorting the corners allows a drag in any direction: from (5, 1) to (2, 4) the range is x 2
    // to 5 and y 1 to 4. Units exactly on an edge are included.
    const float minX = std::min(start.x, end.x), maxX = std::max(start.x, end.x);
    const float minY = std::min(start.y, end.y), maxY = std::max(start.y, end.y);
    // Candidates are gathered before any is highlighted, so unit code run by SelectedUnit cannot
    // change RegisteredUnits while it is being walked.
    std::vector<Ref<Unit>> candidates;
    for (const Ref<Unit>& r : RegisteredUnits) {
        Unit* u = r.get();
        if (u && u->HasTag("BlueUnit") && !u->IsDead && As<HumanoidUnit>(u) &&
            !UnitKind::IsOnTower(u))
            candidates.push_back(r);
    }
    for (const Ref<Unit>& r : candidates) {
        Unit* u = r.get();
        if (!u) continue;
        Vector3 pos = u->transform().position();
        if (pos.x < minX || pos.x > maxX || pos.y < minY || pos.y > maxY) continue;
        // The registry may hold a unit twice; a second entry here would give it two places in the
        // group order.
        if (std::find(SelectedUnits.begin(), SelectedUnits.end(), r) != SelectedUnits.end())
            continue;
        SelectedUnits.push_back(r);
        u->SelectedUnit();
    }
    // Listeners run while IsDrawing is still true. The mode ends afterwards even when the
    // rectangle held no unit.
    onSelectionFinished.Invoke();
    IsDrawing = false;
}

void GameManager::ResetSelectedUnits() {
    std::vector<Ref<Unit>> group;
    // The list is emptied before any unit is told, so unit code that reads or changes the
    // selection cannot invalidate this loop. ActiveUnit is likewise cleared before its own call
    // below.
    group.swap(SelectedUnits);
    for (const Ref<Unit>& u : group)
        if (u && !u->IsDead) u->UnselectedUnit();
    if (ActiveUnit) {
        Ref<Unit> active = ActiveUnit;
        ActiveUnit.reset();
        active->UnselectedUnit();
    }
    ClearActionBarUI();
}

void GameManager::ClearActionBarUI() {
    if (!ActionBar) return;
    ActionBar->ClearAllActionButtons();
    ActionBar->HideActionBar();
}

// ---- Order rays

LineRenderer* GameManager::TakeRay() {
    SceneObject* obj = GameObjectPool::Get()->GetFromPool(kRayKey);
    if (!obj) return nullptr;
    auto* line = obj->GetComponent<LineRenderer>();
    if (!line) line = obj->AddComponent<LineRenderer>();
    SetUpRayLine(*line);
    // Every taking gets a fresh number, so the same pooled object is distinguishable from its
    // earlier uses.
    m_RaysOut[obj->GetInstanceID()] = ++m_RayTakings;
    return line;
}

bool GameManager::IsRayOut(const LineRenderer* ray) const {
    return ray && m_RaysOut.count(ray->sceneObject()->GetInstanceID()) != 0;
}

void GameManager::HandBackRay(LineRenderer* ray) {
    // A second hand-back of the same taking stops here, which keeps one object from entering the
    // pool twice.
    if (!IsRayOut(ray)) return;
    m_RaysOut.erase(ray->sceneObject()->GetInstanceID());
    GameObjectPool::Get()->ReturnToPool(kRayKey, ray->sceneObject());
}

void GameManager::GenerateFollowRay(Vector2 p, Color c) {
    const Vector3 at(p.x, p.y, 0);
    if (!SelectedUnits.empty()) {
        // A new group order replaces the rays of the last one at once, without waiting for their
        // timers.
        ClearActionRays();
        for (const Ref<Unit>& unit : SelectedUnits) {
            LineRenderer* ray = TakeRay();
            if (ray) {
                ray->SetColors(c, c);
                // Reusing a unit's slot keeps one entry per unit, as ActionRays promises.
                auto slot = std::find_if(ActionRays.begin(), ActionRays.end(),
                                         [&](const auto& e) { return e.first == unit; });
                if (slot != ActionRays.end())
                    slot->second = ray;
                else
                    ActionRays.emplace_back(unit, ray);
                StartRoutine(HideRayAfterDelay(ray));
            }
            Clone(Pointer, at);
        }
        // Sets the end points straight away; otherwise a reused ray could show the line of its
        // previous order until the next update.
        UpdateMovementRay();
        return;
    }
    // A lone unit gets a ray only if it is alive and can walk, so a selected structure draws none.
    if (!ActiveUnit || ActiveUnit->IsDead || !As<HumanoidUnit>(ActiveUnit.get())) return;
    SceneObject* obj = SceneObject::Create("MovementRay");
    auto* ray = obj->AddComponent<LineRenderer>();
    SetUpRayLine(*ray);
    ray->SetColors(c, c);
    // This ray is created directly and not taken from the pool, but it is entered as a taking too.
    // Without the entry IsRayOut would be false, and it would be neither drawn nor handed back.
    m_RaysOut[obj->GetInstanceID()] = ++m_RayTakings;
    ActiveRay = ray;
    StartRoutine(HideRayAfterDelay(ray));
    Clone(Pointer, at);
    UpdateMovementRay();
}

void GameManager::ClearActionRays() {
    // Entries whose timers have already run out are still listed here; HandBackRay ignores them
    // because they are no longer out.
    for (auto& [unit, ray] : ActionRays)
        if (ray) HandBackRay(ray.get());
    ActionRays.clear();
}

Routine GameManager::HideRayAfterDelay(Ref<LineRenderer> ray) {
    if (!ray) co_return;
    const uint64_t id = ray->sceneObject()->GetInstanceID();
    auto out = m_RaysOut.find(id);
    if (out == m_RaysOut.end()) co_return;
    // Remembered across the wait to recognise a reused ray. If this is taking 7 and a later order
    // clears the ray and takes it again as 8, this timer finds 8 and leaves it out for its own
    // timer.
    const uint64_t taking = out->second;
    co_await WaitSeconds(kRayLife);
    // The ray may have been destroyed during the wait, so the handle is tested again before use.
    if (!ray) co_return;
    out = m_RaysOut.find(id);
    if (out != m_RaysOut.end() && out->second == taking) HandBackRay(ray.get());
    // Only this order's ray: a newer single order keeps its ray following its unit.
    if (ActiveRay == ray) ActiveRay.reset();
}

void GameManager::UpdateMovementRay() {
    const Vector3 end(m_MousePosition.x, m_MousePosition.y, 0);
    for (auto& [unit, ray] : ActionRays)
        if (unit && ray && IsRayOut(ray.get())) {
            ray->SetPositionCount(2);
            ray->SetPosition(0, unit->transform().position());
            ray->SetPosition(1, end);
        }
    if (ActiveUnit && ActiveRay && IsRayOut(ActiveRay.get())) {
        ActiveRay->SetPositionCount(2);
        ActiveRay->SetPosition(0, ActiveUnit->transform().position());
        ActiveRay->SetPosition(1, end);
    }
}

// ---- Resources and production statistics ------------------------------------------------------

namespace {
// The counter a resource adds to and the template of its pop-up; none for the army.
struct Stock {
    int* amount = nullptr;
    const RecipePtr* popup = nullptr;
};

Stock StockOf(GameManager& gm, ResourceType type) {
    switch (type) {
        case ResourceType::wood:
            return {&gm.WoodAmount, &gm.WoodCollection};
        case ResourceType::meat:
            return {&gm.MeatAmount, &gm.MeatCollection};
        case ResourceType::gold:
            return {&gm.GoldAmount, &gm.GoldCollection};
        case ResourceType::crystal:
            return {&gm.CrystalAmount, &gm.CrystalCollection};
        default:
            // Both pointers stay null, which makes CollectResource stop before it counts, shows or
            // announces anything.
            return {};
    }
}
}  // namespace

void GameManager::CollectResource(int type, int amount, Vector3 start) {
    AudioManager::Get()->PlaySFX(31);
    Stock stock = StockOf(*this, static_cast<ResourceType>(type));
    if (!stock.amount) return;
    *stock.amount += amount;
    // A missing pop-up is only a missing picture: the count and the notification still happen.
    Ref<GameManager> self(this);
    // The callback captures a Ref and not the bare pointer, because it may run after this
    // controller is destroyed.
    ResourcePopUp::Show(*stock.popup, ResourcePopUp::Text(amount), start, [self](SceneObject* p) {
        if (self) self->OnPopUpImage(p);
    });
    // Raised after the counter has changed, so listeners read the new total.
    onResourcesChanged.Invoke();
}

void GameManager::CollectWood(int count, Vector3 start) {
    CollectResource(static_cast<int>(ResourceType::wood), count, start);
}
void GameManager::CollectMeat(int count, Vector3 start) {
    CollectResource(static_cast<int>(ResourceType::meat), count, start);
}
void GameManager::CollectGold(int count, Vector3 start) {
    CollectResource(static_cast<int>(ResourceType::gold), count, start);
}
void GameManager::CollectCrystal(int count, Vector3 start) {
    CollectResource(static_cast<int>(ResourceType::crystal), count, start);
}

void GameManager::OnPopUpImage(SceneObject* image) {
    // The pool key is worked out from the image itself, so one callback serves the pop-ups of
    // every resource.
    GameObjectPool::Get()->ReturnToPool(GameObjectPool::KeyOf(image), image);
}

void GameManager::UpdateProduction(std::deque<std::pair<float, int>>& history, Text* label,
                                   const char* prefix, int amount) {
    // Recording comes before the label test, so the history stays complete even when no label is
    // assigned.
    int sum = ProductionStatistics::Record(history, Time::time(), amount, timeWindow);
    if (label) label->text = ProductionStatistics::LabelText(prefix, sum);
}

void GameManager::UpdateWoodProduction(int amount) {
    // Reached both from the production event with a real amount and from Update with 0, so the two
    // share one history and one label.
    UpdateProduction(producedWoodHistroy, WoodProduction.get(), "木材产量:", amount);
}
void GameManager::UpdateMeatProduction(int amount) {
    UpdateProduction(producedMeatHistroy, MeatProduction.get(), "兽肉产量:", amount);
}
void GameManager::UpdateGoldProduction(int amount) {
    UpdateProduction(producedGoldHistroy, GoldProduction.get(), "金矿产量:", amount);
}
