/*
 * Runs a mine as a queue of hidden workers served by one timed routine. EnterMiner appends a
 * worker, UpdateBehaviour starts a trip when none is running, and TakeMiningProcess waits, then
 * passes the front worker to LevelMiner, which loads it and sends it off. IsTakeMining keeps trips
 * from overlapping, and Death empties the queue at once. The rest of the code reads the mine's
 * JSON settings and turns them into a template.
 */
#include "Unit/GoldMinerUnit.h"

#include <algorithm>

#include "Manager/AudioManager.h"
#include "Unit/UnitStats.h"
#include "Unit/VFX.h"
#include "Unit/WorkerUnit.h"
#include "platform/CapsuleCollider.h"
#include "platform/ContentReader.h"
#include "platform/PhysicsLayers.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/SceneObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"

using namespace cf;

float GoldMinerUnit::TripSeconds(int inside) const {
    // With a ProductionFrequency of 10, one worker gives 8 s and two give 6 s. Three would give 4
    // s, which the clamp raises to 5.
    float w = ProductionFrequency - 2.f * static_cast<float>(inside);
    return std::clamp(w, ProductionFrequency * 0.5f, ProductionFrequency);
}

void GoldMinerUnit::EnterMiner(WorkerUnit* worker) {
    if (!worker) return;
    worker->RecordLastEnteredGoldMiner(this);
    // Hidden inside it is no target and no selection; it joins the registry again on release.
    GameManager* gm = Manager();
    gm->RemoveUnit(worker);
    // The selection lists hold Ref<Unit>, so the worker is wrapped once for both comparisons
    // below.
    Ref<Unit> self(worker);
    auto& group = gm->SelectedUnits;
    if (auto it = std::find(group.begin(), group.end(), self); it != group.end()) {
        // The worker is told it is unselected before it leaves the group and is hidden, so its own
        // selection state does not outlast its place in the group.
        worker->UnselectedUnit();
        group.erase(it);
    }
    // ActiveUnit is kept apart from the group, so it needs its own test even when the worker was
    // not found there.
    if (gm->ActiveUnit == self) gm->ResetSelectedUnits();
    worker->sceneObject()->SetActive(false);
    AudioManager::Get()->PlaySFX(54);
    // Joining at the back makes the order of entry the order of release.
    WorkersInMiner.emplace_back(worker);
    BounceEffect();
}

void GoldMinerUnit::UpdateBehaviour() {
    if (Time::time() - CheckTimer < CheckFrequency) return;
    CheckTimer = Time::time();
    // Progress is raised before the completion test, because an unfinished mine would otherwise
    // return without ever advancing.
    RaiseProgress();
    if (!IsCompleted || IsDead) return;  // a ruin keeps its picture
    SpriteRenderer* r = sr();
    // The picture follows the queue at each check, so it can lag behind an entry or a release by
    // up to CheckFrequency seconds.
    if (!HasVaildWorker()) {
        if (r && OriginalImage) r->sprite = OriginalImage;
        return;
    }
    if (r && ProductionImage) r->sprite = ProductionImage;
    // While a trip is under way the flag blocks a second routine. Without it each check would
    // start another, and workers would come out far too fast.
    if (!IsTakeMining) StartRoutine(TakeMiningProcess());
}

Routine GoldMinerUnit::TakeMiningProcess() {
    IsTakeMining = true;
    // The count is taken once, at the start. Workers who enter during the wait shorten the next
    // trip, not this one.
    const int k = static_cast<int>(WorkersInMiner.size());
    co_await WaitSeconds(TripSeconds(k));
    // Cleared before the release, so the next check can start a trip for whoever is still queued.
    IsTakeMining = false;
    if (IsDead) co_return;  // the ruin has let them all out
    // References to workers destroyed while inside are thrown away until a live one is found, so
    // one trip releases at most one worker and a stale entry does not cost a trip.
    while (!WorkersInMiner.empty()) {
        Ref<WorkerUnit> first = WorkersInMiner.front();
        WorkersInMiner.pop_front();
        if (first) {
            LevelMiner(first.get());
            break;
        }
    }
}

void GoldMinerUnit::LevelMiner(WorkerUnit* worker) {
    worker->sceneObject()->SetActive(true);
    AudioManager::Get()->PlaySFX(32);
    int gold = 0, crystal = 0;
    // The upper bound of Range is exclusive, so rolls 0 to 10 out of 0 to 99 give crystal.
    if (Random::Range(0, 100) <= 10) {
        // The factor is 2, 3 or 4, so the load is 10, 15 or 20 crystal.
        crystal = 5 * Random::Range(2, 5);
        worker->IsDiggedCrystal = true;
    } else {
        // The factor runs from 3 to 6, so the load is 150, 200, 250 or 300 gold.
        gold = 50 * Random::Range(3, 7);
        worker->IsDiggedCrystal = false;
    }
    // The load is handed over before the task changes, so the worker already carries it when it
    // starts transporting.
    worker->TransportResource(0, 0, gold, crystal);
    worker->UpdateWorkerTask(WorkerTask::Trasporting);
    BounceEffect();
}

void GoldMinerUnit::Death() {
    StructureUnit::Death();
    // A routine may still be waiting at this point. When it wakes it sees IsDead and leaves
    // without touching the queue.
    IsTakeMining = false;
    // Beside the ruin: under its door, a little apart from each other.
    const Vector3 door = transform().position() + Vector3(0.f, -0.6f, 0.f);
    int i = 0;
    while (!WorkersInMiner.empty()) {
        Ref<WorkerUnit> w = WorkersInMiner.front();
        WorkersInMiner.pop_front();
        if (!w) continue;
        // The first worker stands 0.6 left of the door, the second at it, the third 0.6 right, and
        // later ones further right. The index grows only for live workers, so a lost one leaves no
        // gap.
        w->transform().SetPosition(door + Vector3(0.6f * static_cast<float>(i++ - 1), 0.f, 0.f));
        w->sceneObject()->SetActive(true);
        // The loads and the target are cleared before the task is set to None, so no worker
        // carries on with an old errand.
        w->woodCount = w->meatCount = w->goldCount = w->crystalCount = 0;
        w->Target.reset();
        w->UpdateWorkerTask(WorkerTask::None);
    }
}

// ---- Template -----------------------------------------------------------------------------

namespace {
// The parsed form of the mine file. ReadMine requires and fills each field, so the defaults here
// do not show up in a loaded template.
struct MineSettings {
    std::string name;
    SpritePtr original, production, ruin;
    Vector2 footprint{3, 2};
    float productionFrequency = 10.f;
    float checkFrequency = 0.5f;
    int maxHealth = 1;
    int armor = 0;
};

// Resolves the picture while the file is being read, so a wrong path is reported with its key
// instead of leaving a mine without an image.
SpritePtr Picture(const nlohmann::json& j, const std::string& key) {
    std::string path = content::ReadText(content::Require(j, key, key), key);
    SpritePtr sprite = Resources::FindSprite(path);
    if (!sprite) content::Fail(key, "no picture " + content::Quote(path));
    return sprite;
}

MineSettings ReadMine(const nlohmann::json& j) {
    if (!j.is_object()) content::Fail("(file)", "expected a JSON object");
    // Unknown keys are refused so that a misspelt one is reported under the name the author typed.
    // A new setting must be added to this list as well as read below.
    content::RejectUnknownKeys(
        j,
        {"name", "OriginalImage", "ProductionImage", "DeathIcon", "footprint",
         "ProductionFrequency", "CheckFrequency", "MaxHealth", "Armor"},
        "");
    MineSettings s;
    s.name = content::ReadText(content::Require(j, "name", "name"), "name");
    s.original = Picture(j, "OriginalImage");
    s.production = Picture(j, "ProductionImage");
    s.ruin = Picture(j, "DeathIcon");
    s.footprint = content::ReadPoint(content::Require(j, "footprint", "footprint"), "footprint");
    // The minimum also keeps the capsule built from this footprint positive: a side of 1 becomes
    // 0.9.
    if (s.footprint.x < 1 || s.footprint.y < 1)
        content::Fail("footprint", "must be at least 1 x 1");
    s.productionFrequency = content::ReadPositive(
        content::Require(j, "ProductionFrequency", "ProductionFrequency"), "ProductionFrequency");
    s.checkFrequency = content::ReadPositive(
        content::Require(j, "CheckFrequency", "CheckFrequency"), "CheckFrequency");
    s.maxHealth =
        content::ReadInt(content::Require(j, "MaxHealth", "MaxHealth"), "MaxHealth", 1, 1000000);
    s.armor = content::ReadInt(content::Require(j, "Armor", "Armor"), "Armor", 0, 1000000);
    return s;
}
}  // namespace

namespace {
RecipePtr MakeMineTemplate(const MineSettings& s);
constexpr const char* kMineFile = "objects/gold_mine.json";
}  // namespace

RecipePtr GoldMinerUnit::LoadTemplate(std::string* error) {
    MineSettings s;
    // The settings are assigned only once ReadMine has returned, so a fault part way through never
    // yields a half-filled template.
    if (!ContentReader::InContent(kMineFile).Read([&](const nlohmann::json& j) { s = ReadMine(j); },
                                                  error))
        return nullptr;
    return MakeMineTemplate(s);
}

RecipePtr GoldMinerUnit::TemplateFromText(const std::string& text, std::string* error) {
    MineSettings s;
    if (!ContentReader::InContent(kMineFile).ReadText(
            text, [&](const nlohmann::json& j) { s = ReadMine(j); }, error))
        return nullptr;
    return MakeMineTemplate(s);
}

namespace {
RecipePtr MakeMineTemplate(const MineSettings& s) {
    using Mine = GoldMinerUnit;
    // The settings are captured by value because the recipe runs its builder after this function
    // has returned.
    return std::make_shared<Recipe>(s.name, [s](SceneObject& g) {
        g.SetTag(Mine::kTag);
        g.SetLayer(PhysicsLayers::Index("Building"));
        auto* mine = g.AddComponent<Mine>();
        auto* stats = g.AddComponent<UnitStats>();
        stats->MaxHealth = Stats(s.maxHealth);
        stats->Armor = Stats(s.armor);
        stats->Damage = Stats(0);
        stats->CritChance = Stats(0);
        stats->DamageReduction = Stats(0);
        g.AddComponent<VFX>();
        auto* capsule = g.AddComponent<CapsuleCollider>();
        // The body is 0.05 short of the footprint on each side. A 3 x 2 mine gets a 2.9 x 1.9
        // capsule, raised by 1 so that it spans y from 0.05 to 1.95 above the mine's origin.
        capsule->SetSize({s.footprint.x - 0.1f, s.footprint.y - 0.1f});
        capsule->SetOffset({0.f, s.footprint.y * 0.5f});
        SceneObject* body = SceneObject::Create("Sprite");
        body->transform().SetParent(&g.transform(), false);
        auto* r = body->AddComponent<SpriteRenderer>();
        r->sprite = s.original;
        r->sortingLayerName = "Unit";
        mine->OriginalImage = s.original;
        mine->ProductionImage = s.production;
        mine->DeathIcon = s.ruin;
        mine->ProductionFrequency = s.productionFrequency;
        mine->CheckFrequency = s.checkFrequency;
        // UpdateBehaviour starts no trips for an incomplete mine, so this must be set for workers
        // to come out again.
        mine->IsCompleted = true;
    });
}
}  // namespace
