#include "Scenes/MatchScene.h"

#include "Actions/ActionCatalog.h"
#include "Actions/MapList.h"
#include "EnemyAI/EnemyAgent.h"
#include "Manager/AudioManager.h"
#include "Manager/GameManager.h"
#include "Manager/ResourcePopUp.h"
#include "Manager/SettingsManager.h"
#include "Manager/TilemapManager.h"
#include "Object/CameraBounds.h"
#include "Object/EffectCatalog.h"
#include "Object/Pointer.h"
#include "Scenes/FunctionBar.h"
#include "Scenes/MapLoader.h"
#include "Scenes/MatchEndPanels.h"
#include "Scenes/MatchHud.h"
#include "Scenes/TutorialTips.h"
#include "Unit/GoldMinerUnit.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/StructureCatalog.h"
#include "Unit/Unit.h"
#include "Unit/UnitCatalog.h"
#include "ZarnUtils/BuildingProcess.h"
#include "platform/AnimationGraph.h"
#include "platform/BoxCollider.h"
#include "platform/Camera.h"
#include "platform/ContentCheck.h"
#include "platform/ContentReader.h"
#include "platform/Debug.h"
#include "platform/Files.h"
#include "platform/Resources.h"
#include "platform/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

using namespace cf;

namespace Scenes {

namespace {
std::vector<MatchEntry> g_entries;
std::vector<std::shared_ptr<const MapData>> g_maps;
RecipePtr g_pointer;
RecipePtr g_goldMine;
std::vector<int> g_commandLineOpponents;

// 1080 pixels show 16.875 cells of 64 pixels: the art at its own size on a full-HD screen.
constexpr float kCameraSize = 8.4375f;

std::string UnitType(const std::string& mapKind) {
    // Map files name kinds in upper camel case ("PowerArcher"); the catalog in snake case.
    std::string out;
    for (size_t i = 0; i < mapKind.size(); ++i) {
        char c = mapKind[i];
        if (std::isupper(static_cast<unsigned char>(c)) && i > 0) out += '_';
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// What a building action places, and what the map and the match start put down: the kinds of
// Content/structures.
RecipePtr StructureTemplate(const std::string& kind, const std::string& side) {
    return StructureCatalog::Template(kind, side);
}

void AddProductionLabels(Canvas* canvas, GameManager& gm) {
    auto label = [&](const std::string& name, float y) {
        Text* t = Text::Create(canvas->rectTransform(), name, "", 30);
        t->rectTransform()->Place({0, 1}, {24, y}, {420, 44});
        t->alignment = TextAlign::MiddleLeft;
        t->shadow = true;
        return t;
    };
    gm.WoodProduction = label("WoodProduction", -24);
    gm.MeatProduction = label("MeatProduction", -72);
    gm.GoldProduction = label("GoldProduction", -120);
    gm.WoodProduction->text = "木材产量:0/分钟";
    gm.MeatProduction->text = "兽肉产量:0/分钟";
    gm.GoldProduction->text = "金矿产量:0/分钟";
}

// Started straight from the command line (no set-up screen): the amounts a new set-up offers,
// and, but on the first map whose sides are placed already, every side of the map takes part,
// slot i on start position i + 1, each with a few units.
void DefaultSetUp(SettingsManager& settings, const MapSO& map, int buildPosition) {
    if (!settings.finalAssignments.empty()) return;
    constexpr int kNewSetUpAmount = 12500;
    if (settings.woodAmount() == 0 && settings.meatAmount() == 0 && settings.goldAmount() == 0 &&
        settings.unitAmount() == 0)
        settings.SetAmounts(kNewSetUpAmount, kNewSetUpAmount, kNewSetUpAmount, 3);
    if (!g_commandLineOpponents.empty()) {
        settings.enemyTypes = {EnemyType::Player};
        for (size_t k = 0; k < g_commandLineOpponents.size(); ++k)
            settings.enemyTypes.push_back(static_cast<int>(k) + 1 < map.PlayerCount()
                                              ? static_cast<EnemyType>(g_commandLineOpponents[k])
                                              : EnemyType::None);
    }
    if (buildPosition == 2) return;
    for (int i = 0; i < map.PlayerCount(); ++i) settings.finalAssignments.emplace_back(i, i + 1);
}

// One agent per opponent colour, made after the match controller: its start step, which spawns
// the castles, runs first, so each agent finds its castle standing at its own start.
void AddEnemyAgents() {
    const std::pair<EnemyColor, const char*> colours[] = {
        {EnemyColor::Red, "Red"}, {EnemyColor::Yellow, "Yellow"}, {EnemyColor::Purple, "Purple"}};
    for (const auto& [colour, side] : colours) {
        auto* obj = SceneObject::Create(std::string(side) + "EnemyAgent");
        auto* agent = obj->AddComponent<EnemyAgent>();
        const EnemyStagePlan& plan = ActionCatalog::Plan(side);
        agent->enemyColor = colour;
        agent->EnemyAIStages = plan.stages;
        agent->EnemyCheckFrequency = plan.EnemyCheckFrequency;
        agent->EnemyRefillFrequency = plan.EnemyRefillFrequency;
    }
}

void FillArmies(SettingsManager& settings) {
    auto army = [](const std::string& side) {
        std::vector<RecipePtr> list{StructureCatalog::Template("castle", side)};
        for (const char* type : {"worker", "warrior", "archer", "worker", "lancer", "monk"})
            if (RecipePtr p = UnitCatalog::Template(type, side)) list.push_back(p);
        return list;
    };
    if (settings.blueArmy.empty()) settings.blueArmy = army("Blue");
    if (settings.redArmy.empty()) settings.redArmy = army("Red");
    if (settings.yellowArmy.empty()) settings.yellowArmy = army("Yellow");
    if (settings.purpleArmy.empty()) settings.purpleArmy = army("Purple");
}

void PlaceMapObjects(const MapData& data) {
    RecipePtr tree = UnitCatalog::Template("tree", "");
    for (Vector2 p : data.trees)
        if (tree) tree->Clone({p.x, p.y - 0.5f, 0});
    RecipePtr sheep = UnitCatalog::Template("sheep", "");
    for (Vector2 p : data.sheep)
        if (sheep) sheep->Clone({p.x, p.y, 0});
    // The mines are GoldMinerUnits of their own file: neutral, complete, with their images.
    for (Vector2 p : data.goldMines) Clone(g_goldMine, {p.x, p.y - 1.f, 0});
    for (const auto& b : data.buildings) {
        const std::string kind = UnitType(b.type);
        const Vector3 at{b.position.x, b.position.y - 1.5f, 0};
        // A building the map marks unfinished is a site waiting for workers.
        if (!b.completed) {
            if (BuildingProcess::Place(ActionCatalog::Building(kind, b.side), at)) continue;
        }
        if (RecipePtr p = StructureCatalog::Template(kind, b.side)) p->Clone(at);
    }
    for (const auto& u : data.units)
        if (RecipePtr p = UnitCatalog::Template(UnitType(u.type), u.side)) {
            SceneObject* obj = p->Clone({u.position.x, u.position.y, 0});
            // Opponents face the middle of the map.
            if (u.side != "Blue" && u.position.x > static_cast<float>(data.width) * 0.5f)
                if (auto* h = obj->GetComponent<HumanoidUnit>()) h->Flip();
        }
}
}  // namespace

bool LoadMatchContent(std::string* error) {
    g_entries.clear();
    g_maps.clear();
    // Files first, so that a cut picture or sound is named as itself before a reader trips on it.
    if (!ContentCheck::CheckFiles(error)) return false;
    if (!Resources::CheckContent(error)) return false;
    if (!AnimationGraph::CheckContent(error)) return false;
    if (!UnitCatalog::LoadAll(error)) return false;
    if (!StructureCatalog::LoadAll(error)) return false;
    if (!ActionCatalog::LoadAll(&StructureTemplate, error)) return false;
    if (!StructureCatalog::CheckActions(error)) return false;
    if (!EffectCatalog::Load(error)) return false;
    if (!EffectCatalog::CheckPictures(error)) return false;
    g_pointer = Pointer::LoadTemplate(error);
    if (!g_pointer) return false;
    g_goldMine = GoldMinerUnit::LoadTemplate(error);
    if (!g_goldMine) return false;
    std::string soundError;
    if (!AudioManager::ReadSoundList(AudioManager::DefaultSoundListPath(), soundError)) {
        if (error) *error = soundError;
        return false;
    }
    auto list = MapList::Load(error);
    if (!list) return false;
    for (size_t i = 0; i < list->size(); ++i) {
        const MapList::Entry& e = (*list)[i];
        auto data = MapLoader::Load(e.file, error);
        if (!data) return false;
        // The list is what the set-up screens show and the saved set-up refers to; the map
        // file must be the same map.
        const std::string at =
            std::string("Content/") + MapList::kFile + ": [" + std::to_string(i) + "].";
        if (std::to_string(data->MapID) != e.map->MapID) {
            if (error) *error = at + "MapID: the map file says " + std::to_string(data->MapID);
            return false;
        }
        if (data->startPositions.size() != e.map->PlayerPositions.size()) {
            if (error)
                *error = at + "PlayerPositions: the map file has " +
                         std::to_string(data->startPositions.size()) + " start positions";
            return false;
        }
        g_entries.push_back({e.file, e.map});
        g_maps.push_back(data);
    }
    return true;
}

void SetCommandLineOpponents(std::vector<int> difficulties) {
    g_commandLineOpponents = std::move(difficulties);
}

const std::vector<MatchEntry>& MatchEntries() {
    return g_entries;
}

void BuildMatchScene(const MatchEntry& entry, int buildPosition) {
    std::shared_ptr<const MapData> data;
    for (size_t i = 0; i < g_entries.size(); ++i)
        if (g_entries[i].file == entry.file) data = g_maps[i];
    if (!data) {
        Debug::LogError("match scene without its map: " + entry.file);
        return;
    }

    auto* camObj = SceneObject::Create("Main Camera");
    camObj->SetTag("MainCamera");
    auto* cam = camObj->AddComponent<Camera>();
    cam->orthographicSize = kCameraSize;
    cam->backgroundColor = {0.16f, 0.42f, 0.55f, 1};
    Vector2 home = data->startPositions.empty() ? Vector2{} : data->startPositions[0];
    camObj->transform().SetPosition({home.x, home.y, -10});

    MapLayers layers = MapLoader::BuildTilemaps(*data);
    auto* tmObj = SceneObject::Create("TilemapManager");
    tmObj->SetTag("TilemapManager");
    MapLoader::Wire(*tmObj->AddComponent<TilemapManager>(), layers);
    if (layers.obstacles.size() > 2 && layers.obstacles[2])
        EffectCatalog::MakeWaterAreas(*layers.obstacles[2]);

    auto* boundsObj = SceneObject::Create("CameraBounds");
    auto* box = boundsObj->AddComponent<BoxCollider>();
    // Not a trigger: a trigger this size would be a contact candidate of every collider on the
    // map at every physics step. Nothing collides here, so a plain box costs nothing.
    boundsObj->transform().SetPosition(data->cameraBounds.center);
    box->SetSize({data->cameraBounds.extents.x * 2.f, data->cameraBounds.extents.y * 2.f});
    auto* bounds = boundsObj->AddComponent<CameraBounds>();
    // The first map spawns nothing that would centre the camera; start it on the commander's
    // side, inside the bounds.
    camObj->transform().SetPosition(bounds->GetClampedPosition({home.x, home.y, -10}));

    SettingsManager* settings = SettingsManager::Get();
    settings->SetSelectedMap(entry.map);
    FillArmies(*settings);
    DefaultSetUp(*settings, *entry.map, buildPosition);

    auto* gmObj = SceneObject::Create("GameManager");
    gmObj->SetTag("GameManager");
    auto* gm = gmObj->AddComponent<GameManager>();
    gm->PanSpeed = 60.f / 64.f;  // at 60 frames a second the map follows the finger
    gm->CameraBounds = bounds;
    gm->damageFont = UnitCatalog::DamageFontTemplate();
    EffectCatalog::AssignTemplates(*gm);
    gm->WoodCollection = ResourcePopUp::Template(ResourceType::wood);
    gm->MeatCollection = ResourcePopUp::Template(ResourceType::meat);
    gm->GoldCollection = ResourcePopUp::Template(ResourceType::gold);
    gm->CrystalCollection = ResourcePopUp::Template(ResourceType::crystal);
    gm->Pointer = g_pointer;
    Canvas* hud = Canvas::Create("HUD");
    AddProductionLabels(hud, *gm);
    BuildMatchHud(*hud, *gm);
    // The first map is where the game is learnt. Its tips lie under the pause panel.
    if (buildPosition == 2) BuildTutorial(*hud);
    BuildFunctionBar(*hud, *gm);
    BuildMatchEndPanels(*gm);

    PlaceMapObjects(*data);
    AddEnemyAgents();

    if (AudioManager* audio = AudioManager::CreateFromContent()) {
        audio->StopPlayBGM(0);
        audio->PlayBGM(1);
    }
}

}  // namespace Scenes
