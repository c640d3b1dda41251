// The pieces of a headless match scene that e2e tests build in code: the main camera, a field of
// grass every cell of which is walkable, and the match controller with its click marker.
#pragma once

#include "Manager/GameManager.h"
#include "Manager/TilemapManager.h"
#include "Unit/UnitCatalog.h"
#include "platform/Camera.h"
#include "platform/Grid.h"
#include "platform/Recipe.h"
#include "platform/SceneObject.h"
#include "platform/Tile.h"
#include "platform/Tilemap.h"

namespace GrassField {

inline cf::Camera* MakeCamera(cf::Vector2 at, float size) {
    cf::SceneObject* camObj = cf::SceneObject::Create("Main Camera");
    camObj->SetTag("MainCamera");
    auto* camera = camObj->AddComponent<cf::Camera>();
    camera->orthographicSize = size;
    camObj->transform().SetPosition({at.x, at.y, -10.f});
    return camera;
}

// Cells (0, 0) to (width - 1, height - 1).
inline TilemapManager* MakeField(int width, int height) {
    cf::SceneObject* grid = cf::SceneObject::Create("Grid");
    grid->AddComponent<cf::Grid>();
    cf::SceneObject* layer = cf::SceneObject::Create("Ground");
    layer->transform().SetParent(&grid->transform(), false);
    auto* ground = layer->AddComponent<cf::Tilemap>();
    cf::TilePtr grass = cf::MakeTile("tiles/grass");
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) ground->SetTile({x, y}, grass);
    cf::SceneObject* tmObj = cf::SceneObject::Create("TilemapManager");
    tmObj->SetTag("TilemapManager");
    auto* tilemap = tmObj->AddComponent<TilemapManager>();
    tilemap->WalkableTilemap = ground;
    return tilemap;
}

inline GameManager* MakeController(const cf::RecipePtr& marker) {
    cf::SceneObject* gmObj = cf::SceneObject::Create("GameManager");
    gmObj->SetTag("GameManager");
    auto* manager = gmObj->AddComponent<GameManager>();
    manager->Pointer = marker;
    manager->damageFont = UnitCatalog::DamageFontTemplate();
    return manager;
}

}  // namespace GrassField
