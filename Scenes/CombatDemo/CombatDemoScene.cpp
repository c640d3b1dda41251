#include "Scenes/CombatDemo/CombatDemoScene.h"

#include <string>

#include "Manager/AudioManager.h"
#include "Manager/GameManager.h"
#include "Manager/TilemapManager.h"
#include "Object/EffectCatalog.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/UnitCatalog.h"
#include "platform/Camera.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/Grid.h"
#include "platform/Math.h"
#include "platform/Tile.h"
#include "platform/Tilemap.h"
#include "platform/TilemapRenderer.h"

using namespace cf;

namespace {
constexpr int kWidth = 26;
constexpr int kHeight = 15;

Tilemap* AddLayer(Transform& grid, const std::string& name, int order) {
    auto* obj = GameObject::Create(name);
    obj->transform().SetParent(&grid);
    auto* map = obj->AddComponent<Tilemap>();
    obj->AddComponent<TilemapRenderer>()->sortingOrder = order;
    return map;
}

bool InPond(int x, int y) {
    // An oval in the upper middle, clear of both armies' paths.
    float dx = (static_cast<float>(x) + 0.5f - 13.f) / 2.6f;
    float dy = (static_cast<float>(y) + 0.5f - 12.5f) / 1.6f;
    return dx * dx + dy * dy <= 1.f;
}

void BuildField() {
    auto* gridObj = GameObject::Create("Grid");
    gridObj->AddComponent<Grid>();
    Transform& grid = gridObj->transform();
    Tilemap* water = AddLayer(grid, "Obstacle2", 0);
    Tilemap* ground = AddLayer(grid, "Ground", 1);
    Tilemap* cliffs = AddLayer(grid, "Obstacle0", 2);
    Tilemap* rocks = AddLayer(grid, "Obstacle1", 3);
    TilePtr grass[] = {MakeTile("tiles/grass"), MakeTile("tiles/grass_2"),
                       MakeTile("tiles/grass_3")};
    TilePtr pond = MakeTile("tiles/water");
    for (int x = 0; x < kWidth; ++x)
        for (int y = 0; y < kHeight; ++y) {
            if (InPond(x, y))
                water->SetTile({x, y}, pond);
            else
                ground->SetTile({x, y}, grass[(x * 7 + y * 3) % 3]);
        }
    TilemapManager* tilemap = TilemapManager::Get();
    tilemap->WalkableTilemap = ground;
    tilemap->UnreachableTilemap = {cliffs, rocks, water};
    EffectCatalog::MakeWaterAreas(*water);
}

void Place(const std::string& type, const std::string& side, Vector2 at) {
    GameObject* g = Instantiate(UnitCatalog::Template(type, side), {at.x, at.y, 0});
    // The art faces right; the red side turns to look across at the blue one.
    if (g && side == "Red")
        if (auto* walker = g->GetComponent<HumanoidUnit>()) walker->Flip();
}
}  // namespace

void BuildCombatDemoScene() {
    UnitCatalog::LoadFromContent();
    std::string error;
    if (!EffectCatalog::Load(&error)) Debug::LogError(error);
    AudioManager::CreateFromContent();

    auto* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({kWidth / 2.f, 7.2f, -10.f});
    cam->AddComponent<Camera>()->orthographicSize = 6.2f;

    auto* gmObj = GameObject::Create(GameManager::kClassName);
    gmObj->SetTag(GameManager::kClassName);
    auto* gm = gmObj->AddComponent<GameManager>();
    gm->damageFont = UnitCatalog::DamageFontTemplate();
    EffectCatalog::AssignTemplates(*gm);

    BuildField();

    // Fronts four cells apart, the ranged ones behind within reach of the other front: every
    // unit finds an enemy inside its engagement radius and nobody has to be ordered.
    Place("warrior", "Blue", {10.f, 8.5f});
    Place("warrior", "Blue", {10.f, 4.5f});
    Place("lancer", "Blue", {10.5f, 6.5f});
    Place("demolisher", "Blue", {8.5f, 6.f});
    Place("monk", "Blue", {8.5f, 8.f});
    Place("archer", "Blue", {8.f, 9.5f});
    Place("power_archer", "Blue", {7.5f, 4.f});

    Place("torch", "Red", {14.f, 8.5f});
    Place("goblin", "Red", {14.f, 4.5f});
    Place("power_warrior", "Red", {13.5f, 6.5f});
    Place("barrel", "Red", {12.f, 3.5f});
    Place("barrel", "Red", {15.5f, 7.5f});
    Place("shaman", "Red", {16.f, 6.f});
    Place("archer", "Red", {16.5f, 9.5f});
}
