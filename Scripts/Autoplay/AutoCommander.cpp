#include "Autoplay/AutoCommander.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "Actions/ActionCatalog.h"
#include "Manager/GameManager.h"
#include "Manager/TilemapManager.h"
#include "Object/CameraBounds.h"
#include "UI/ActionBar.h"
#include "UI/ActionButton.h"
#include "UI/PlaceBuildingUI.h"
#include "UI/TrainingUI.h"
#include "UI/TrainingUnitUI.h"
#include "Unit/BarrackUnit.h"
#include "Unit/CastleUnit.h"
#include "Unit/GoldMinerUnit.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/SheepUnit.h"
#include "Unit/StructureUnit.h"
#include "Unit/TreeUnit.h"
#include "Unit/Unit.h"
#include "Unit/UnitKind.h"
#include "Unit/WorkerUnit.h"
#include "ZarnUtils/PlacementProcess.h"
#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

using namespace cf;

namespace {

constexpr const char* kSide = "Blue";
constexpr const char* kOwnTag = "BlueUnit";
// Workers a mine takes from the commander: more only crowd it (trips shorten to a floor).
constexpr int kWorkersPerMine = 3;
// Workers sent to each new site.
constexpr int kBuilders = 3;
// How far from the castle a building may go, in cells.
constexpr int kBuildRadius = 11;
// How far in front of the castle, towards the opponents, the army gathers and towers go.
constexpr float kRally = 6.f;
constexpr float kGuardPost = 5.f;
// A worker this far from its sheep and standing still has lost it.
constexpr float kSheepReach = 1.5f;
// A counter this full, and twice another, has a gatherer too many.
constexpr int kPlenty = 6000;
// Soldiers ordered in one turn at most: a turn stays short, the rest follow next turn.
constexpr int kOrdersPerTurn = 30;
// An opponent's unit this near a soldier is its target before any building.
constexpr float kEngageRadius = 8.f;

// Where a tap meets the unit: its collider's centre (the body, not the feet).
Vector2 Body(const Unit& u) {
    if (auto* c = u.GetComponent<Collider>()) {
        const Bounds b = c->bounds();
        return {b.center.x, b.center.y};
    }
    return Vector2(u.transform().position());
}

Vector2 Position(const Unit& u) {
    return Vector2(u.transform().position());
}

bool Alive(const Unit* u) {
    return u && !u->IsDead && u->sceneObject()->activeInTree();
}

template <class T>
std::vector<T*> Tagged(const char* tag) {
    std::vector<T*> out;
    for (SceneObject* obj : SceneObject::FindSceneObjectsWithTag(tag))
        if (T* t = obj->GetComponent<T>(); t && Alive(t)) out.push_back(t);
    return out;
}

// The view follows taps farther than this from its centre, closing this share of the way a
// second.
constexpr float kLookDistance = 7.f;
constexpr float kLookRate = 1.5f;

// A resource stays bound to the last worker sent to it; it is taken only while that worker is
// still at it.
bool IsWorkedOn(const Unit* bound, const Unit& resource, WorkerTask task) {
    auto* w = dynamic_cast<const WorkerUnit*>(bound);
    return w && Alive(w) && w->currentTask == task && w->Target == &resource;
}

// The wanted share of the gatherers for wood, meat and gold.
constexpr float kShare[3] = {0.1f, 0.55f, 0.35f};
// A counter this much fuller weighs as much as a whole share of the gatherers.
constexpr float kStock = 4000.f;

}  // namespace

namespace {
// The match controller of the active scene, never made on demand.
GameManager* FindManager() {
    SceneObject* obj = SceneObject::FindByTag(GameManager::kClassName);
    return obj ? obj->GetComponent<GameManager>() : nullptr;
}

// The living enemy nearest `from`, closer than `within`, among those `wanted` accepts.
template <class Wanted>
Unit* NearestEnemyWhere(GameManager* gm, Vector2 from, float within, Wanted wanted) {
    if (!gm) return nullptr;
    Unit* best = nullptr;
    float bound = within;
    for (const Ref<Unit>& r : gm->RegisteredUnits) {
        Unit* u = r.get();
        if (!Alive(u) || !gm->IsEnemy(u) || !wanted(u)) continue;
        const float d = Vector2::Distance(from, Position(*u));
        if (d < bound) {
            bound = d;
            best = u;
        }
    }
    return best;
}
}  // namespace

AutoCommander* AutoCommander::AddToMatch() {
    if (!FindManager()) return nullptr;
    SceneObject* obj = SceneObject::Create(kClassName);
    obj->SetTag(kClassName);
    return obj->AddComponent<AutoCommander>();
}

void AutoCommander::Start() {
    m_Manager = FindManager();
    StartRoutine(Play());
}

Routine AutoCommander::Play() {
    // The match controller's start step spawns the sides; the commander looks after that.
    co_await NextFrame{};
    for (;;) {
        co_await Turn();
        co_await WaitSeconds(TurnFrequency);
    }
}

Routine AutoCommander::Turn() {
    if (!Manager() || !MainCastle()) co_return;
    co_await CommandArmy();
    co_await PutIdleWorkersToWork();
    co_await RaiseBuildings();
    co_await TrainWorkers();
    co_await TrainArmy();
}

// ---- Taps and buttons ---------------------------------------------------------------------------

GameManager* AutoCommander::Manager() const {
    return m_Manager.get();
}

bool AutoCommander::Tap(Vector2 world) {
    GameManager* gm = Manager();
    if (!gm || !gm->TapAt(world)) return false;
    ++Taps;
    // Small steps about the view do not move it: only work elsewhere on the map does.
    if (Camera* cam = Camera::main()) {
        const Vector2 centre(cam->transform().position());
        if (!m_Looking || Vector2::Distance(centre, world) > kLookDistance) m_LookAt = world;
        m_Looking = true;
    }
    return true;
}

void AutoCommander::AfterUpdate() {
    Camera* cam = Camera::main();
    GameManager* gm = Manager();
    if (!cam || !m_Looking) return;
    const Vector3 at = cam->transform().position();
    const float t = std::min(1.f, Time::realDeltaTime() * kLookRate);
    Vector3 next(at.x + (m_LookAt.x - at.x) * t, at.y + (m_LookAt.y - at.y) * t, at.z);
    if (gm && gm->CameraBounds) next = gm->CameraBounds->GetClampedPosition(next);
    cam->transform().SetPosition(next);
}

bool AutoCommander::Press(Button* button) {
    if (!button || !button->interactable || !button->sceneObject()->activeInTree()) return false;
    button->onClick.Invoke();
    ++ButtonsPressed;
    return true;
}

bool AutoCommander::Aim(const Unit& unit, Vector2* point) const {
    GameManager* gm = Manager();
    if (!gm) return false;
    // The body's centre first, then a few points over it: a tap takes the first unit under it,
    // so one that a neighbour covers is tapped where it shows.
    std::vector<Vector2> tries{Body(unit)};
    if (auto* c = unit.GetComponent<Collider>()) {
        const Bounds b = c->bounds();
        for (float fy : {-0.6f, 0.f, 0.6f})
            for (float fx : {-0.6f, 0.f, 0.6f})
                tries.emplace_back(b.center.x + fx * b.extents.x, b.center.y + fy * b.extents.y);
    }
    // A unit standing in a building's doorway still shows its feet below the wall: a tap just
    // under them reaches the unit and not the wall a cell's tenth above.
    const Vector2 feet = Position(unit);
    for (float dy : {0.f, -0.15f, -0.25f, -0.28f})
        for (float dx : {0.f, -0.2f, 0.2f}) tries.push_back(feet + Vector2(dx, dy));
    for (Vector2 p : tries) {
        for (Collider* c : Physics::CollidersInCircle(p, gm->detectedRadius))
            if (Unit* first = c->sceneObject()->GetComponent<Unit>()) {
                if (first == &unit) {
                    *point = p;
                    return true;
                }
                break;
            }
    }
    return false;
}

bool AutoCommander::TapOn(const Unit& unit) {
    Vector2 p;
    return Aim(unit, &p) && Tap(p);
}

bool AutoCommander::TapGround(Vector2 world) {
    GameManager* gm = Manager();
    if (!gm) return false;
    // Ground, not a unit: the nearest free point of a small spiral around the wanted one.
    for (int ring = 0; ring < 4; ++ring)
        for (int k = 0; k < (ring == 0 ? 1 : 8); ++k) {
            const float a = static_cast<float>(k) * 0.785398f;
            const Vector2 p = world + Vector2(std::cos(a), std::sin(a)) * (0.6f * ring);
            bool free = true;
            for (Collider* c : Physics::CollidersInCircle(p, gm->detectedRadius))
                if (c->sceneObject()->GetComponent<Unit>()) {
                    free = false;
                    break;
                }
            if (free) return Tap(p);
        }
    return false;
}

bool AutoCommander::Select(Unit* unit) {
    GameManager* gm = Manager();
    if (!gm || !Alive(unit)) return false;
    // The function bar's cancel: nothing selected, so the tap below only selects.
    gm->ResetSelectedUnits();
    TapOn(*unit);
    return gm->ActiveUnit.get() == unit;
}

bool AutoCommander::PressAction(const std::string& id, bool building) {
    GameManager* gm = Manager();
    if (!gm || !gm->ActiveUnit || !gm->ActionBar) return false;
    ActionSOPtr action = building ? ActionSOPtr(ActionCatalog::Building(id, kSide))
                                  : ActionSOPtr(ActionCatalog::Training(id, kSide));
    if (!action) return false;
    const auto& offered = gm->ActiveUnit->Actions;
    if (std::find(offered.begin(), offered.end(), action) == offered.end()) return false;
    for (const Ref<ActionButton>& b : gm->ActionBar->ActionButtons) {
        if (!b || !b->unitName() || b->unitName()->text != action->UnitName) continue;
        return Press(b->button());
    }
    return false;
}

// ---- What the commander sees --------------------------------------------------------------------

StructureUnit* AutoCommander::MainCastle() const {
    for (CastleUnit* c : Engine::Get().FindAllOfType<CastleUnit>())
        if (Alive(c) && c->HasTag(kOwnTag) && c->IsCompleted) return c;
    return nullptr;
}

std::vector<WorkerUnit*> AutoCommander::Workers() const {
    std::vector<WorkerUnit*> out;
    for (WorkerUnit* w : Engine::Get().FindAllOfType<WorkerUnit>())
        if (Alive(w) && w->HasTag(kOwnTag)) out.push_back(w);
    return out;
}

std::vector<HumanoidUnit*> AutoCommander::Soldiers() const {
    std::vector<HumanoidUnit*> out;
    for (HumanoidUnit* h : Engine::Get().FindAllOfType<HumanoidUnit>())
        if (Alive(h) && h->HasTag(kOwnTag) && !UnitKind::IsWorker(h) && !UnitKind::IsOnTower(h))
            out.push_back(h);
    return out;
}

Unit* AutoCommander::NearestEnemy(Vector2 from, float within, bool structuresOnly) const {
    return NearestEnemyWhere(Manager(), from, within, [structuresOnly](const Unit* u) {
        return !structuresOnly || UnitKind::IsStructure(u);
    });
}

Unit* AutoCommander::NearestEnemyUnit(Vector2 from, float within) const {
    return NearestEnemyWhere(Manager(), from, within, [](const Unit* u) {
        return !UnitKind::IsStructure(u) && !UnitKind::IsOnTower(u);
    });
}

Unit* AutoCommander::ThreatNearBase() const {
    GameManager* gm = Manager();
    if (!gm) return nullptr;
    Unit* best = nullptr;
    float bound = GuardRadius;
    for (const Ref<Unit>& r : gm->RegisteredUnits) {
        Unit* own = r.get();
        if (!Alive(own) || !own->HasTag(kOwnTag)) continue;
        // The buildings, and the workers on the commander's own half.
        if (!UnitKind::IsStructure(own) &&
            !(UnitKind::IsWorker(own) && IsOnOwnSide(Position(*own))))
            continue;
        Unit* near = NearestEnemy(Position(*own), bound, false);
        if (near) {
            bound = Vector2::Distance(Position(*own), Position(*near));
            best = near;
        }
    }
    return best;
}

bool AutoCommander::IsOnOwnSide(Vector2 p) const {
    StructureUnit* castle = MainCastle();
    if (!castle) return false;
    Unit* theirs = NearestEnemy(p, std::numeric_limits<float>::infinity(), true);
    return !theirs ||
           Vector2::Distance(p, Position(*castle)) <= Vector2::Distance(p, Position(*theirs));
}

Vector2 AutoCommander::Front(float cells) const {
    StructureUnit* castle = MainCastle();
    if (!castle) return {};
    const Vector2 home = Position(*castle);
    Unit* far = NearestEnemy(home, std::numeric_limits<float>::infinity(), true);
    if (!far) return home;
    const Vector2 towards = Position(*far) - home;
    const float length = towards.magnitude();
    return length > 1e-3f ? home + towards * (cells / length) : home;
}

int AutoCommander::OpponentSoldiers() const {
    GameManager* gm = Manager();
    if (!gm) return 0;
    int n = 0;
    for (HumanoidUnit* h : Engine::Get().FindAllOfType<HumanoidUnit>())
        if (Alive(h) && gm->IsEnemy(h) && !UnitKind::IsWorker(h)) ++n;
    return n;
}

int AutoCommander::QueueLength() const {
    GameManager* gm = Manager();
    return gm && gm->TrainingUI ? static_cast<int>(gm->TrainingUI->TrainingUnits.size()) : 0;
}

bool AutoCommander::HasOpenSite() const {
    GameManager* gm = Manager();
    if (!gm) return false;
    for (const Ref<Unit>& r : gm->RegisteredUnits) {
        auto* s = dynamic_cast<StructureUnit*>(r.get());
        if (Alive(s) && s->HasTag(kOwnTag) && s->IsUnderConstruction() && !s->IsCompleted)
            return true;
    }
    return false;
}

// ---- Economy ------------------------------------------------------------------------------------

Routine AutoCommander::PutIdleWorkersToWork() {
    GameManager* gm = Manager();
    StructureUnit* castle = MainCastle();
    if (!gm || !castle) co_return;
    const Vector2 home = Position(*castle);

    co_await RetaskOneWorker();
    co_await ChaseWanderedSheep();
    std::vector<Ref<WorkerUnit>> idle;
    int gathering[3] = {0, 0, 0};  // wood, meat, gold
    for (WorkerUnit* w : Workers()) {
        if (w->currentTask == WorkerTask::None)
            idle.emplace_back(w);
        else if (w->IsTransportWood)
            ++gathering[0];
        else if (w->IsTransportMeat)
            ++gathering[1];
        else if (w->IsTransportGold)
            ++gathering[2];
    }
    for (const Ref<WorkerUnit>& worker : idle) {
        if (!worker || worker->currentTask != WorkerTask::None) continue;
        // The kind furthest below its share, nudged towards a counter that runs low.
        const int amounts[3] = {gm->WoodAmount, gm->MeatAmount, gm->GoldAmount};
        const int total = gathering[0] + gathering[1] + gathering[2] + 1;
        int kind = 0;
        float worst = std::numeric_limits<float>::infinity();
        for (int k = 0; k < 3; ++k) {
            const float share = static_cast<float>(gathering[k]) / static_cast<float>(total);
            const float score = share / kShare[k] + static_cast<float>(amounts[k]) / kStock;
            if (score < worst) {
                worst = score;
                kind = k;
            }
        }
        // The resource nearest to the castle of that kind that is free; another kind when none.
        Ref<Unit> target;
        for (int attempt = 0; attempt < 3 && !target; ++attempt) {
            const int k = (kind + attempt) % 3;
            float bound = std::numeric_limits<float>::infinity();
            if (k == 0) {
                for (TreeUnit* t : Tagged<TreeUnit>("Tree"))
                    if (!IsWorkedOn(t->worker.get(), *t, WorkerTask::Chopping)) {
                        if (!IsOnOwnSide(Position(*t))) continue;
                        float d = Vector2::Distance(home, Position(*t));
                        if (d < bound) bound = d, target = t;
                    }
            } else if (k == 1) {
                for (SheepUnit* s : Tagged<SheepUnit>("Sheep"))
                    if (!IsWorkedOn(s->Target.get(), *s, WorkerTask::Killing)) {
                        if (!IsOnOwnSide(Position(*s))) continue;
                        float d = Vector2::Distance(home, Position(*s));
                        if (d < bound) bound = d, target = s;
                    }
            } else {
                for (GoldMinerUnit* m : Tagged<GoldMinerUnit>(GoldMinerUnit::kTag)) {
                    if (!m->IsCompleted) continue;
                    int miners = 0;
                    for (WorkerUnit* w : Engine::Get().FindAllOfType<WorkerUnit>(true))
                        if (w->HasTag(kOwnTag) && w->IsTransportGold && w->lastEnteredMiner == m)
                            ++miners;
                    if (miners >= kWorkersPerMine) continue;
                    if (!IsOnOwnSide(Position(*m))) continue;
                    float d = Vector2::Distance(home, Position(*m));
                    if (d < bound) bound = d, target = m;
                }
            }
            if (target) kind = k;
        }
        if (!target) co_return;
        if (!Select(worker.get())) {
            co_await NextFrame{};
            continue;
        }
        co_await NextFrame{};
        if (worker && target) TapOn(*target);
        if (worker && worker->currentTask != WorkerTask::None) ++gathering[kind];
        co_await NextFrame{};
    }
}

Routine AutoCommander::RetaskOneWorker() {
    GameManager* gm = Manager();
    if (!gm) co_return;
    // A counter far above another is work wasted: one of its gatherers stops (a move order),
    // and the next look at the idle workers sends it where the counters need it.
    const int amounts[3] = {gm->WoodAmount, gm->MeatAmount, gm->GoldAmount};
    const int most = static_cast<int>(std::max_element(amounts, amounts + 3) - amounts);
    const int least = static_cast<int>(std::min_element(amounts, amounts + 3) - amounts);
    if (amounts[most] < kPlenty || amounts[most] < 2 * amounts[least]) co_return;
    for (WorkerUnit* w : Workers()) {
        const bool gathersMost = (most == 0 && w->currentTask == WorkerTask::Chopping) ||
                                 (most == 1 && w->currentTask == WorkerTask::Killing) ||
                                 (most == 2 && w->currentTask == WorkerTask::Mining);
        if (!gathersMost) continue;
        Ref<WorkerUnit> worker(w);
        if (!Select(w)) continue;
        co_await NextFrame{};
        if (worker) TapGround(Position(*worker) + Vector2(0.5f, -0.5f));
        co_await NextFrame{};
        co_return;
    }
}

Routine AutoCommander::ChaseWanderedSheep() {
    // A sheep wanders while its worker walks to it; the worker then stops where the sheep was
    // and waits. A player sends it again: a move (the task drops) and a tap on the sheep.
    std::unordered_map<uint64_t, Vector2> seen;
    std::vector<std::pair<Ref<WorkerUnit>, Ref<Unit>>> stuck;
    for (WorkerUnit* w : Workers()) {
        const uint64_t id = w->sceneObject()->GetInstanceID();
        const Vector2 at = Position(*w);
        seen[id] = at;
        if (w->currentTask != WorkerTask::Killing || !w->Target) continue;
        auto before = m_LastPositions.find(id);
        if (before == m_LastPositions.end() || Vector2::Distance(before->second, at) > 0.05f)
            continue;
        if (Vector2::Distance(at, Position(*w->Target)) > kSheepReach)
            stuck.emplace_back(w, w->Target);
    }
    m_LastPositions = std::move(seen);
    for (auto& [worker, sheep] : stuck) {
        if (!worker || !sheep || !Select(worker.get())) continue;
        co_await NextFrame{};
        if (!worker) continue;
        TapGround(Position(*worker) + Vector2(0.5f, 0.f));
        co_await NextFrame{};
        if (worker && sheep && Alive(sheep.get())) TapOn(*sheep);
        co_await NextFrame{};
    }
}

Routine AutoCommander::TrainWorkers() {
    StructureUnit* castle = MainCastle();
    if (!castle || QueueLength() >= QueuedOrders) co_return;
    if (static_cast<int>(Workers().size()) >= WantedWorkers) co_return;
    co_await Train(Ref<StructureUnit>(castle), "worker", 1);
}

Routine AutoCommander::RaiseBuildings() {
    GameManager* gm = Manager();
    if (!gm || m_NextBuilding >= BuildOrder.size() || HasOpenSite()) co_return;
    const std::string kind = BuildOrder[m_NextBuilding];
    BuildingActionSOPtr action = ActionCatalog::Building(kind, kSide);
    if (!action) {
        ++m_NextBuilding;
        co_return;
    }
    if (!gm->CanAfford(*action)) co_return;
    co_await PlaceBuilding(kind);
}

Routine AutoCommander::PlaceBuilding(const std::string& kind) {
    GameManager* gm = Manager();
    StructureUnit* castle = MainCastle();
    BuildingActionSOPtr action = ActionCatalog::Building(kind, kSide);
    TilemapManager* tiles = gm ? gm->m_TilemapManager.get() : nullptr;
    if (!castle || !action || !tiles) co_return;
    const Vector2 home = Position(*castle);
    // Guard posts stand on the way the opponents come; the rest as near the castle as they fit.
    const Vector2 anchor = kind == "tower" ? Front(kGuardPost) : home;

    // Any worker on the ground offers the building actions; one that carries nothing is taken,
    // so no load is lost to the site.
    Ref<WorkerUnit> builder;
    float bound = std::numeric_limits<float>::infinity();
    for (WorkerUnit* w : Workers()) {
        if (w->currentTask == WorkerTask::Trasporting) continue;
        float d = Vector2::Distance(home, Position(*w));
        if (d < bound) bound = d, builder = w;
    }
    if (!builder || !Select(builder.get())) co_return;
    co_await NextFrame{};
    if (!PressAction(kind, true) || !gm->m_PlacementProcess) co_return;

    // Spots near the castle, nearest first, whose footprint and a ring of one cell around it are
    // free: a new building never closes a path.
    std::vector<std::pair<float, Vector3>> spots;
    const IntVec3 size = action->BuildingSize();
    const IntVec3 offset = action->BuildingOffset();
    for (int dy = -kBuildRadius; dy <= kBuildRadius; ++dy)
        for (int dx = -kBuildRadius; dx <= kBuildRadius; ++dx) {
            const Vector3 p(std::floor(home.x) + static_cast<float>(dx),
                            std::floor(home.y) + static_cast<float>(dy), 0.f);
            const int x0 = static_cast<int>(p.x) + offset.x, y0 = static_cast<int>(p.y) + offset.y;
            bool free = true;
            for (int j = -1; j <= size.y && free; ++j)
                for (int i = -1; i <= size.x && free; ++i) {
                    const IntVec3 cell{x0 + i, y0 + j, 0};
                    const bool inside = i >= 0 && j >= 0 && i < size.x && j < size.y;
                    free = inside ? tiles->CanPlaceBuinding(cell) : tiles->CanWalkAtTile(cell);
                }
            if (free) spots.emplace_back(Vector2::Distance(anchor, Vector2(p)), p);
        }
    std::stable_sort(spots.begin(), spots.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    // Drag the footprint to each spot in turn and confirm where the panel's test passes.
    constexpr size_t kTries = 12;
    for (size_t i = 0; i < spots.size() && i < kTries; ++i) {
        if (!gm->m_PlacementProcess) co_return;
        gm->m_PlacementProcess->MoveOutline(spots[i].second);
        co_await NextFrame{};
        PlacementProcess* placement = gm->m_PlacementProcess.get();
        if (!placement) co_return;
        const auto& area = placement->highlightedArea();
        if (!area || area->empty() || !placement->outline()) continue;
        const Vector3 at = placement->outline()->transform().position();
        if (*area != PlacementProcess::Footprint(*action, at) || !placement->IsPlacementValid())
            continue;
        if (!gm->PlaceBuildingUI || !Press(gm->PlaceBuildingUI->confirmButton.get())) break;
        if (gm->m_PlacementProcess) break;  // refused: the counters fell short meanwhile
        ++SitesPlaced;
        ++m_NextBuilding;
        co_await NextFrame{};
        // The new site is the commander's unfinished building at that spot.
        Ref<StructureUnit> site;
        for (const Ref<Unit>& r : gm->RegisteredUnits) {
            auto* s = dynamic_cast<StructureUnit*>(r.get());
            if (Alive(s) && s->HasTag(kOwnTag) && !s->IsCompleted &&
                Vector2::Distance(Position(*s), Vector2(at)) < 0.5f)
                site = s;
        }
        if (site) co_await SendWorkersToSite(site, kBuilders);
        co_return;
    }
    if (gm->PlaceBuildingUI && gm->m_PlacementProcess)
        Press(gm->PlaceBuildingUI->cancleButton.get());
    // No spot for this one: the next building of the order gets its turn.
    ++m_NextBuilding;
}

Routine AutoCommander::SendWorkersToSite(Ref<StructureUnit> site, int count) {
    if (!site) co_return;
    std::vector<std::pair<float, Ref<WorkerUnit>>> near;
    for (WorkerUnit* w : Workers())
        if (w->currentTask != WorkerTask::Trasporting && w->currentTask != WorkerTask::Building)
            near.emplace_back(Vector2::Distance(Position(*site), Position(*w)), w);
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int i = 0; i < count && i < static_cast<int>(near.size()); ++i) {
        Ref<WorkerUnit> w = near[static_cast<size_t>(i)].second;
        if (!site || !w || !Select(w.get())) continue;
        co_await NextFrame{};
        if (site && w) TapOn(*site);
        co_await NextFrame{};
    }
}

// ---- Training -----------------------------------------------------------------------------------

Routine AutoCommander::Train(Ref<StructureUnit> building, std::string kind, int count) {
    GameManager* gm = Manager();
    TrainingActionSOPtr action = ActionCatalog::Training(kind, kSide);
    if (!gm || !action || !building || !Select(building.get())) co_return;
    co_await NextFrame{};
    if (!PressAction(kind, false)) co_return;
    // The panel opens at the end of the frame.
    co_await NextFrame{};
    for (int i = 0; i < count && gm->TrainingUnitUI && building; ++i) {
        if (!gm->CanAfford(*action)) break;
        const int before = QueueLength();
        Press(gm->TrainingUnitUI->ConfirmButton.get());
        if (QueueLength() > before) ++OrdersQueued;
        co_await NextFrame{};
    }
    if (gm->TrainingUnitUI) Press(gm->TrainingUnitUI->CancleButton.get());
    gm->ResetSelectedUnits();
}

Routine AutoCommander::TrainArmy() {
    GameManager* gm = Manager();
    if (!gm || TrainingRound.empty()) co_return;
    for (size_t tries = 0; tries < TrainingRound.size() && QueueLength() < QueuedOrders; ++tries) {
        const std::string kind = TrainingRound[m_NextTraining % TrainingRound.size()];
        TrainingActionSOPtr action = ActionCatalog::Training(kind, kSide);
        if (!action) {
            ++m_NextTraining;
            continue;
        }
        if (!gm->CanAfford(*action)) co_return;
        Ref<StructureUnit> at;
        for (BarrackUnit* b : Engine::Get().FindAllOfType<BarrackUnit>()) {
            if (!Alive(b) || !b->HasTag(kOwnTag) || !b->IsCompleted) continue;
            const auto& offered = b->Actions;
            if (std::find(offered.begin(), offered.end(), ActionSOPtr(action)) != offered.end()) {
                at = b;
                break;
            }
        }
        ++m_NextTraining;
        if (!at) continue;
        const int before = OrdersQueued;
        co_await Train(at, kind, 1);
        if (OrdersQueued == before) co_return;
    }
}

// ---- The army -----------------------------------------------------------------------------------

Routine AutoCommander::Order(Ref<Unit> unit, Ref<Unit> target) {
    if (!unit || !target || !Select(unit.get())) co_return;
    co_await NextFrame{};
    if (unit && target && Alive(target.get())) TapOn(*target);
    co_await NextFrame{};
}

Routine AutoCommander::MoveTo(Ref<Unit> unit, Vector2 point) {
    if (!unit || !Select(unit.get())) co_return;
    co_await NextFrame{};
    if (unit) TapGround(point);
    co_await NextFrame{};
}

Routine AutoCommander::CommandArmy() {
    StructureUnit* castle = MainCastle();
    GameManager* gm = Manager();
    if (!castle || !gm) co_return;
    std::vector<Ref<HumanoidUnit>> army;
    for (HumanoidUnit* h : Soldiers()) army.emplace_back(h);
    const int strength = static_cast<int>(army.size());

    // Whatever comes near the commander's buildings is met first.
    Ref<Unit> target(ThreatNearBase());
    if (!target) {
        const int wave = WaveSize + WaveGrowth * Waves;
        const float opponents = static_cast<float>(OpponentSoldiers());
        if (!m_Attacking && strength >= wave &&
            static_cast<float>(strength) >= AttackRatio * opponents) {
            m_Attacking = true;
            m_WaveStart = strength;
            ++Waves;
        } else if (m_Attacking && (strength * 2 < m_WaveStart ||
                                   static_cast<float>(strength) < RetreatRatio * opponents)) {
            m_Attacking = false;
            m_WaveTarget.reset();
        }
        if (m_Attacking) {
            // The wave's building stays its aim until it falls; then the next nearest to the
            // army, so the wave eats into the opponent's base instead of turning home.
            if (!m_WaveTarget || !Alive(m_WaveTarget.get())) {
                Vector2 centre{};
                for (const Ref<HumanoidUnit>& h : army) centre += Position(*h);
                if (strength > 0) centre = centre / static_cast<float>(strength);
                Unit* aim = NearestEnemy(centre, std::numeric_limits<float>::infinity(), true);
                if (!aim) aim = NearestEnemy(centre, std::numeric_limits<float>::infinity(), false);
                m_WaveTarget = aim;
            }
            target = m_WaveTarget;
        }
    }

    int orders = 0;
    if (target) {
        for (const Ref<HumanoidUnit>& h : army) {
            if (orders >= kOrdersPerTurn || !target || !Alive(target.get())) break;
            if (!h) continue;
            Unit* current = h->Target.get();
            // A soldier fighting an opponent's unit is left to its fight.
            if (Alive(current) && gm->IsEnemy(current) && !UnitKind::IsStructure(current)) continue;
            // Units before buildings: a soldier hitting a wall while it is being hit dies for
            // nothing.
            Ref<Unit> aim(NearestEnemyUnit(Position(*h), kEngageRadius));
            if (!aim) aim = target;
            if (aim.get() == current) continue;
            ++orders;
            if (UnitKind::IsMonk(h.get()))
                co_await MoveTo(Ref<Unit>(h.get()), Position(*aim) - Vector2(1.5f, 1.5f));
            else
                co_await Order(Ref<Unit>(h.get()), aim);
        }
        gm->ResetSelectedUnits();
        co_return;
    }

    // Between waves the soldiers gather a few cells in front of the castle.
    const Vector2 rally = Front(kRally);
    for (const Ref<HumanoidUnit>& h : army) {
        if (orders >= kOrdersPerTurn) break;
        if (!h || h->Target || Vector2::Distance(Position(*h), rally) < 4.f) continue;
        ++orders;
        co_await MoveTo(Ref<Unit>(h.get()), rally + Vector2(static_cast<float>(orders % 4) - 1.5f,
                                                            static_cast<float>(orders / 4) - 1.5f));
    }
    gm->ResetSelectedUnits();
}
