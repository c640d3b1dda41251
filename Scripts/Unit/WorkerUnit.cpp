/*
 * Runs a worker's loop of walking, working, carrying and going back. AssignTarget starts a walk,
 * ArriveDestination acts on the current task when it ends, TransportResource turns a finished job
 * into a walk to a castle, and FinishTransportResources pays in the load and picks the next job.
 * The task and the three IsTransport flags are the shared state: the flags outlive the switch to
 * carrying, so the delivery still knows what was gathered. Follow-up walks start one physics step
 * later in routines, which check again that the worker and its job still stand.
 */
#include "Unit/WorkerUnit.h"

#include <limits>

#include "Manager/AudioManager.h"
#include "Manager/EventCenter.h"
#include "Manager/TilemapManager.h"
#include "Unit/AI.h"
#include "Unit/CastleUnit.h"
#include "Unit/GoldMinerUnit.h"
#include "Unit/SheepUnit.h"
#include "Unit/StructureUnit.h"
#include "Unit/TreeUnit.h"
#include "platform/Animator.h"
#include "platform/SceneObject.h"
#include "platform/SpriteRenderer.h"

using namespace cf;

namespace {
// Measured on x and y alone, so a difference in z between two objects never changes which one
// counts as nearest.
float Distance2D(const Component& a, const Component& b) {
    return Vector2::Distance(Vector2(a.transform().position()), Vector2(b.transform().position()));
}

SpriteRenderer* RendererOf(const Ref<SceneObject>& ui) {
    return ui ? ui->GetComponent<SpriteRenderer>() : nullptr;
}

// A picture floating above the worker, hidden until needed.
SceneObject* MakeImage(Transform& parent, const char* name, float y, const char* layer, int order) {
    SceneObject* obj = SceneObject::Create(name);
    obj->transform().SetParent(&parent, false);
    obj->transform().SetLocalPosition({0.f, y, 0.f});
    auto* r = obj->AddComponent<SpriteRenderer>();
    r->sortingLayerName = layer;
    r->sortingOrder = order;
    obj->SetActive(false);
    return obj;
}

// The task that gathers from a kind of resource.
template <class T>
WorkerTask TaskOf();
// Ties a resource type to its job. FindTargetWithDelay compares this value with currentTask after
// its wait, so it has to match the task FinishTransportResources sets for the same type.
template <>
WorkerTask TaskOf<TreeUnit>() {
    return WorkerTask::Chopping;
}
template <>
WorkerTask TaskOf<SheepUnit>() {
    return WorkerTask::Killing;
}

template <class T>
const char* TagOf();
template <>
const char* TagOf<TreeUnit>() {
    return "Tree";
}
template <>
const char* TagOf<SheepUnit>() {
    return "Sheep";
}
}  // namespace

// ---- Lifecycle ----------------------------------------------------------------------------

void WorkerUnit::OnCreate() {
    HumanoidUnit::OnCreate();
    // The body is the first child (Unit::sr()); the two pictures come after it.
    if (!TaskUI) TaskUI = MakeImage(transform(), "TaskUI", kTaskIconY, "Overlay", 2);
    if (!ResourceUI) ResourceUI = MakeImage(transform(), "ResourceUI", kLoadY, "Unit", 5);
}

void WorkerUnit::Start() {
    HumanoidUnit::Start();
    if (TaskUI) TaskUI->SetActive(false);
    HideResourceUI();
    // Fills in a picture only where none is set, so a sprite given to TaskUI beforehand survives
    // until the first change of task.
    if (SpriteRenderer* r = RendererOf(TaskUI); r && !r->sprite) r->sprite = IconOf(currentTask);
}

void WorkerUnit::Update() {
    UpdateBehaviour();
    // m_Velocity is the distance covered since the previous frame, not a speed per second: a
    // worker going from x = 2 to x = 2.05 gets 0.05. It is used here only as moved or not moved.
    // The position is read after UpdateBehaviour, so a move made in there counts in this frame.
    Vector3 position = transform().position();
    m_Velocity = Vector3::Distance(position, m_LastPosition);
    m_LastPosition = position;
    if (Animator* a = anim()) {
        if (currentTask == WorkerTask::Trasporting)
            a->SetBool("Hold", m_Velocity <= 0.f);  // the standing carry pose
        else
            a->SetBool("Move", m_Velocity > 0.f);
    }
    FollowWanderedSheep();
}

// Searches a path only when the worker is idle, out of reach, and the sheep stands in a cell not
// yet sought. Say the walk to cell A ends and the sheep is now in B: one search goes to B, and if
// that leads nowhere, nothing more happens until the sheep enters another cell. It calls
// MoveToDestination directly because the target itself has not changed.
void WorkerUnit::FollowWanderedSheep() {
    if (currentTask != WorkerTask::Killing || m_Swinging) return;
    auto* sheep = dynamic_cast<SheepUnit*>(Target.get());
    if (!sheep || sheep->IsDead) return;
    AI* walker = ai();
    if (!walker || walker->IsPathVaild() || CanReachTarget()) return;
    TilemapManager* tilemap = TilemapManager::Get();
    if (!tilemap) return;
    const Node* cell = tilemap->FindNode(sheep->transform().position());
    if (!cell || cell == m_SheepCellSought) return;
    // Noted before the walk is asked for, so a search that finds no path is not repeated every
    // frame for the same cell.
    m_SheepCellSought = cell;
    MoveToDestination(Vector2(sheep->transform().position()));
}

// ---- Tasks --------------------------------------------------------------------------------

SpritePtr WorkerUnit::IconOf(WorkerTask task) const {
    switch (task) {
        case WorkerTask::None:
            return DefaultIcon;
        case WorkerTask::Building:
            return BuildIcon;
        case WorkerTask::Chopping:
            return ChopIcon;
        case WorkerTask::Killing:
            return KillIcon;
        case WorkerTask::Mining:
            return MiningIcon;
        case WorkerTask::Trasporting:
            return TransportIcon;
    }
    return nullptr;
}

// The table leaves the IsTransport flags alone for Trasporting, because FinishTransportResources
// reads them to choose the counter; None and Building clear all three. The icon and currentTask
// are written after the switch, so the early return for an unknown value leaves both as they were.
void WorkerUnit::UpdateWorkerTask(WorkerTask task) {
    switch (task) {
        case WorkerTask::None:
            IsTransportWood = IsTransportMeat = IsTransportGold = false;
            ResetAnimation();
            break;
        case WorkerTask::Building:
            IsTransportWood = IsTransportMeat = IsTransportGold = false;
            break;
        case WorkerTask::Chopping:
            IsTransportWood = true;
            break;
        case WorkerTask::Killing:
            IsTransportMeat = true;
            break;
        case WorkerTask::Mining:
            IsTransportGold = true;
            break;
        case WorkerTask::Trasporting:
            ResetAnimation();
            if (Animator* a = anim()) a->SetBool("Transport", true);
            break;
        default:
            return;
    }
    if (SpriteRenderer* r = RendererOf(TaskUI)) r->sprite = IconOf(task);
    currentTask = task;
}

// Clears the swing flag before looking for the animator, so a worker without one can still follow
// a sheep again. "Move" is not touched here: Update sets it each frame while the worker is not
// carrying.
void WorkerUnit::ResetAnimation() {
    m_Swinging = false;
    Animator* a = anim();
    if (!a) return;
    a->SetBool("Hold", false);
    a->SetBool("Build", false);
    a->SetBool("Chop", false);
    a->SetBool("Transport", false);
}

// ---- Orders -------------------------------------------------------------------------------

void WorkerUnit::AssignTarget(Unit* unit) {
    // A worker counts at one site only: a new target ends its registration at the old one.
    if (auto* old = dynamic_cast<StructureUnit*>(Target.get()); old && old != unit)
        old->UnassignWorker(this);
    // Replaced only after the old site has been told, since the registration is found through the
    // old target. The sought cell belongs to the old target too and is cleared with it; for a
    // sheep it is set again below to the cell this walk heads for.
    Target = unit;
    m_SheepCellSought = nullptr;
    if (!unit) return;
    Vector2 at(unit->transform().position());
    if (dynamic_cast<SheepUnit*>(unit))
        if (TilemapManager* tilemap = TilemapManager::Get())
            m_SheepCellSought = tilemap->FindNode(unit->transform().position());
    if (unit->GetComponent<GoldMinerUnit>()) {
        // The mine's door: half a worker's height below its centre.
        float h = 0.f;
        // A body 2 units tall gives an offset of -1 on y. Without a renderer the height stays 0
        // and the walk aims at the mine's own position.
        if (SpriteRenderer* r = sr()) h = r->bounds().size().y;
        MoveToDestination(at, {0.f, -h * 0.5f});
    } else {
        MoveToDestination(at);
    }
}

// The site is told while Target still points to it, so the reset comes last. A carrying worker
// keeps its task and flags, because its load is still to be delivered.
void WorkerUnit::UnassignTarget() {
    if (auto* s = dynamic_cast<StructureUnit*>(Target.get())) s->UnassignWorker(this);
    if (currentTask != WorkerTask::Trasporting) UpdateWorkerTask(WorkerTask::None);
    Target.reset();
}

// The current task, not the kind of target, decides what an arrival means, so the task has to be
// set before the walk ends. With no task the worker merely turns towards its target.
void WorkerUnit::ArriveDestination() {
    switch (currentTask) {
        case WorkerTask::Building: {
            auto* site = dynamic_cast<StructureUnit*>(Target.get());
            // The site may have fallen or been finished by others during the walk; the worker then
            // goes idle instead of registering at it.
            if (!site || site->IsDead || site->IsCompleted) {
                UpdateWorkerTask(WorkerTask::None);
            } else {
                if (Animator* a = anim()) a->SetBool("Build", true);
                site->AssignWorker(this);
            }
            break;
        }
        case WorkerTask::Chopping:
        case WorkerTask::Killing:
            m_Swinging = true;
            if (Animator* a = anim()) a->SetBool("Chop", true);
            break;
        case WorkerTask::Mining:
            if (auto* mine = dynamic_cast<GoldMinerUnit*>(Target.get())) {
                mine->EnterMiner(this);
                return;  // inside, hidden: nothing to face
            }
            break;
        case WorkerTask::Trasporting:
            FinishTransportResources();
            break;
        default:
            break;
    }
    // Target is tested again because a delivery that found no further resource has just cleared
    // it. When one was found, the castle is still the target here and the worker faces it until
    // the follow-up routine runs.
    if (Target) FlipController(Vector2(Target->transform().position()));
}

// Goes idle without calling UnassignWorker, unlike UnassignTarget. With clearTarget false the
// reference to the site stays until another order replaces or clears it.
void WorkerUnit::LeaveSite(bool clearTarget) {
    UpdateWorkerTask(WorkerTask::None);
    if (clearTarget) Target.reset();
}

void WorkerUnit::StartBuildingProcess(StructureUnit* structure) {
    if (structure) structure->AssignWorker(this);
}

void WorkerUnit::RecordLastEnteredGoldMiner(GoldMinerUnit* mine) {
    lastEnteredMiner = mine;
}

// ---- Swings -------------------------------------------------------------------------------

void WorkerUnit::UsingAxe() {
    // The event comes from the clip, so it can fire when there is no target left to hit; such a
    // swing makes no sound and has no effect.
    if (!HasRegisteredTarget()) return;
    AudioManager* audio = AudioManager::Get();
    if (auto* tree = dynamic_cast<TreeUnit*>(Target.get())) {
        audio->PlaySFX(7);
        tree->Shake();
    } else if (auto* sheep = dynamic_cast<SheepUnit*>(Target.get())) {
        audio->PlaySFX(33);
        sheep->Escape();
    }
}

void WorkerUnit::PlayBuildingSound() {
    AudioManager::Get()->PlaySFX(6);
}

// ---- Loads --------------------------------------------------------------------------------

void WorkerUnit::TransportResource(int wood, int meat, int gold, int crystal) {
    // AssignTarget replaces the resource as target but leaves the task alone. ShowResourceIcon
    // then picks the picture by that gathering task, which is why the caller may switch to
    // Trasporting only after this call: done earlier, the load would keep its previous picture.
    if (CastleUnit* castle = FindMainCastle()) AssignTarget(castle);
    ShowResourceIcon();
    woodCount = wood;
    meatCount = meat;
    goldCount = gold;
    crystalCount = crystal;
}

void WorkerUnit::ShowResourceIcon() {
    if (!ResourceUI) return;
    ResourceUI->SetActive(true);
    SpriteRenderer* r = RendererOf(ResourceUI);
    if (!r) return;
    switch (currentTask) {
        case WorkerTask::Mining:
            r->sprite = IsDiggedCrystal ? CrystalIcon : GoldIcon;
            break;
        case WorkerTask::Killing:
            r->sprite = MeatIcon;
            break;
        case WorkerTask::Chopping:
            r->sprite = WoodIcon;
            break;
        default:
            break;  // the picture stays as it was
    }
}

void WorkerUnit::HideResourceUI() {
    if (ResourceUI) ResourceUI->SetActive(false);
}

SpritePtr WorkerUnit::ShownLoad() const {
    if (!ResourceUI || !ResourceUI->activeFlag()) return nullptr;
    SpriteRenderer* r = RendererOf(ResourceUI);
    return r ? r->sprite : nullptr;
}

SpritePtr WorkerUnit::ShownTaskIcon() const {
    SpriteRenderer* r = RendererOf(TaskUI);
    return r ? r->sprite : nullptr;
}

// Looks among objects that share the worker's own tag and skips castles that are dead or still
// being built. With finished castles 7, 4 and 4 units away, the second is returned: 4 is below 7,
// but the third 4 is not below 4. Null when none qualifies.
CastleUnit* WorkerUnit::FindMainCastle() {
    CastleUnit* best = nullptr;
    // Only a strictly nearer castle replaces the best: the first found wins a tie.
    float bound = static_cast<float>(std::numeric_limits<int32_t>::max());
    for (SceneObject* obj : SceneObject::FindSceneObjectsWithTag(tag())) {
        auto* castle = obj->GetComponent<CastleUnit>();
        if (!castle || castle->IsDead || !castle->IsCompleted) continue;
        float d = Distance2D(*this, *castle);
        if (d < bound) {
            bound = d;
            best = castle;
        }
    }
    return best;
}

void WorkerUnit::FinishTransportResources() {
    HideResourceUI();
    ResetAnimation();
    Unit* castle = Target.get();
    if (HasRegisteredTarget())
        if (auto* s = dynamic_cast<StructureUnit*>(castle)) s->BounceEffect();
    // Worked out before the search for the next resource, which can clear Target. The point lies
    // one unit above the castle, or above the worker if the castle is gone.
    Vector3 p =
        (castle ? castle->transform().position() : transform().position()) + Vector3(0.f, 1.f, 0.f);
    GameManager* gm = Manager();
    EventCenter& events = EventCenter::Instance();
    // The task is Trasporting by now, so the flags have to tell which load this is.
    if (IsTransportWood) {
        gm->CollectWood(woodCount, p);
        FindClosestResource<TreeUnit>();
        // FindClosestResource clears Target when it finds nothing and otherwise leaves the castle
        // in it, so a target here means there is more work. The task must be set in this same
        // step, or the waiting routine finds another job and gives up.
        if (Target) UpdateWorkerTask(WorkerTask::Chopping);
        events.EventTrigger<int>("WoodProduction", woodCount);
    } else if (IsTransportMeat) {
        gm->CollectMeat(meatCount, p);
        FindClosestResource<SheepUnit>();
        if (Target) UpdateWorkerTask(WorkerTask::Killing);
        events.EventTrigger<int>("MeatProduction", meatCount);
    } else if (IsTransportGold) {
        if (IsDiggedCrystal)
            gm->CollectCrystal(crystalCount, p);
        else
            gm->CollectGold(goldCount, p);
        // The routine suspends at once and checks for Mining only after the next physics step, so
        // setting the task on the following line is early enough.
        if (lastEnteredMiner) StartRoutine(EnterGoldMinerWithDelay());
        UpdateWorkerTask(WorkerTask::Mining);
        events.EventTrigger<int>("GoldProduction", goldCount);
    }
}

// Takes the nearest living resource that has no worker yet; on equal distances the first found
// stays.
template <class T>
void WorkerUnit::FindClosestResource() {
    T* best = nullptr;
    float bound = std::numeric_limits<float>::infinity();
    for (SceneObject* obj : SceneObject::FindSceneObjectsWithTag(TagOf<T>())) {
        T* candidate = obj->GetComponent<T>();
        if (!candidate || candidate->IsDead || candidate->HasAssignedWorker()) continue;
        float d = Distance2D(*this, *candidate);
        if (d < bound) {
            bound = d;
            best = candidate;
        }
    }
    if (best) {
        // Claimed now rather than on arrival, so another worker delivering during the wait passes
        // over it.
        best->AssignWorker(this);
        StartRoutine(FindTargetWithDelay(Ref<Unit>(best), TaskOf<T>()));
    } else {
        // UnassignTarget keeps the task of a carrying worker, and this one still counts as
        // carrying, so the task has to be ended separately.
        UnassignTarget();
        UpdateWorkerTask(WorkerTask::None);
    }
}

// The reference is taken by value so that the routine holds its own copy across the wait; the
// tests below then see whether the resource still exists.
Routine WorkerUnit::FindTargetWithDelay(Ref<Unit> unit, WorkerTask task) {
    co_await NextPhysicsStep();
    // Only a worker still alive and still on this job follows up; a resource that died or went
    // in the meantime counts as none found.
    if (IsDead || currentTask != task) co_return;
    if (!unit || unit->IsDead) {
        UnassignTarget();
        UpdateWorkerTask(WorkerTask::None);
        co_return;
    }
    AssignTarget(unit.get());
}

Routine WorkerUnit::EnterGoldMinerWithDelay() {
    co_await NextPhysicsStep();
    if (IsDead || currentTask != WorkerTask::Mining) co_return;
    // A mine that went or fell meanwhile is none: the worker waits by the castle.
    if (!lastEnteredMiner || lastEnteredMiner->IsDead) co_return;
    AssignTarget(lastEnteredMiner.get());
}

// ---- Selection and death ------------------------------------------------------------------

void WorkerUnit::SelectedUnit() {
    HumanoidUnit::SelectedUnit();
    if (TaskUI) TaskUI->SetActive(true);
}

void WorkerUnit::UnselectedUnit() {
    HumanoidUnit::UnselectedUnit();
    if (TaskUI) TaskUI->SetActive(false);
}

// Frees the building site the worker may be registered at. A worker that dies carrying keeps its
// task, so the load picture is hidden here explicitly.
void WorkerUnit::Death() {
    HumanoidUnit::Death();
    UnassignTarget();
    if (TaskUI) TaskUI->SetActive(false);
    HideResourceUI();
}

void WorkerUnit::PlayDeathSound() {
    AudioManager::Get()->PlaySFX(25);
}

void WorkerUnit::PlaySelectedSound() {
    AudioManager::Get()->PlaySFX(18);
}
