#include "Scenes/UnitSandbox/UnitSandboxScene.h"

#include <string>

#include "Manager/AudioManager.h"
#include "Manager/GameManager.h"
#include "Manager/TilemapManager.h"
#include "Scenes/DemoField.h"
#include "Scenes/UnitSandbox/PathTrail.h"
#include "Unit/UnitCatalog.h"
#include "platform/Camera.h"
#include "platform/SceneObject.h"
#include "platform/Grid.h"
#include "platform/Math.h"
#include "platform/Tile.h"
#include "platform/Tilemap.h"
#include "platform/TilemapRenderer.h"

using namespace cf;

namespace {
constexpr int kWidth = 16;
constexpr int kHeight = 11;

void Place(const std::string& type, const std::string& side, Vector2 at, Color trail) {
    SceneObject* g = Clone(UnitCatalog::Template(type, side), {at.x, at.y, 0});
    if (g) g->AddComponent<PathTrail>()->color = trail;
}
}  // namespace

void BuildUnitSandboxScene() {
    UnitCatalog::LoadFromContent();
    AudioManager::CreateFromContent();

    auto* cam = SceneObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({kWidth / 2.f, 5.f, -10.f});
    cam->AddComponent<Camera>()->orthographicSize = 4.5f;

    auto* gm = SceneObject::Create(GameManager::kClassName);
    gm->SetTag(GameManager::kClassName);
    gm->AddComponent<GameManager>()->damageFont = UnitCatalog::DamageFontTemplate();

    // A stream down the middle, fordable only along the bottom three rows.
    Scenes::BuildDemoField(kWidth, kHeight,
                           [](int x, int y) { return (x == 7 || x == 8) && y >= 3; });
    // A tree's feet stand at the bottom of its cell, so the trunk fills the cell.
    Clone(UnitCatalog::Template("tree", ""), {3.5f, 8.f, 0});
    Clone(UnitCatalog::Template("tree", ""), {12.5f, 8.f, 0});
    // Five cells apart, inside both engagement radii, with the stream between them.
    Place("warrior", "Blue", {5.5f, 6.5f}, {0.35f, 0.6f, 1.f, 0.85f});
    Place("torch", "Red", {10.5f, 6.5f}, {1.f, 0.35f, 0.3f, 0.85f});
}
