/*
 * Builds a grid with four tile layers, fills two of them cell by cell and hands all four to the
 * tile-map manager. The cliff and rock layers stay empty, so water is the only obstacle until a
 * caller adds tiles.
 */
#include "Scenes/DemoField.h"

#include <string>

#include "Manager/TilemapManager.h"
#include "platform/SceneObject.h"
#include "platform/Grid.h"
#include "platform/Tile.h"
#include "platform/TilemapRenderer.h"

using namespace cf;

namespace Scenes {

namespace {
Tilemap* AddLayer(Transform& grid, const std::string& name, int order) {
    auto* obj = SceneObject::Create(name);
    obj->transform().SetParent(&grid);
    auto* map = obj->AddComponent<Tilemap>();
    obj->AddComponent<TilemapRenderer>()->sortingOrder = order;
    return map;
}
}  // namespace

DemoField BuildDemoField(int width, int height, const std::function<bool(int, int)>& isWater) {
    auto* gridObj = SceneObject::Create("Grid");
    gridObj->AddComponent<Grid>();
    Transform& grid = gridObj->transform();
    Tilemap* water = AddLayer(grid, "Obstacle2", 0);
    Tilemap* ground = AddLayer(grid, "Ground", 1);
    Tilemap* cliffs = AddLayer(grid, "Obstacle0", 2);
    Tilemap* rocks = AddLayer(grid, "Obstacle1", 3);
    TilePtr grass[] = {MakeTile("tiles/grass"), MakeTile("tiles/grass_2"),
                       MakeTile("tiles/grass_3")};
    TilePtr pond = MakeTile("tiles/water");
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            // A cell gets a tile in one layer only, so water leaves a hole in the walkable map.
            // The grass picture depends on the coordinates alone, which keeps every build alike:
            // cell (2, 1) gives 17 % 3 = 2, the third grass.
            if (isWater(x, y))
                water->SetTile({x, y}, pond);
            else
                ground->SetTile({x, y}, grass[(x * 7 + y * 3) % 3]);
        }
    TilemapManager* tilemap = TilemapManager::Get();
    tilemap->WalkableTilemap = ground;
    // Keep this order: code that looks for water takes it by index.
    tilemap->UnreachableTilemap = {cliffs, rocks, water};
    return {ground, water};
}

}  // namespace Scenes
