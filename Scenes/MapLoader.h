// Reads a match map from Content/maps (the format is described in Content/maps/README.md) and
// builds its tile layers in the scene.
//
// Load checks everything a match relies on: the six tile layers, the start positions 1..N
// (N = the map's Players), the camera bounds rectangle, the map properties, the kind and side of
// every pre-placed object, and that objects lie on the map. A missing or wrong file answers null
// and one line naming the file and what is wrong, e.g.
//   "Content/maps/x.json: layer 'Ground' missing"
// The caller reports it and stops; nothing is thrown.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/SceneObject.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/TiledMap.h"
#include "platform/Tilemap.h"

class TilemapManager;

namespace Scenes {

struct MapBuilding {
    std::string type;  // "Castle", "Barracks", ...
    std::string side;  // "Blue", "Red", "Yellow" or "Purple"; the object's tag is side + "Unit"
    bool completed = false;
    cf::Vector2 position;
};

struct MapUnit {
    std::string type;  // "Worker", "Warrior", ...
    std::string side;
    cf::Vector2 position;
};

// One map, positions in world units.
struct MapData {
    std::string file;  // as named in messages, "Content/maps/<file>"
    int MapID = 0;
    std::string MapName;
    std::string Description;
    std::string Preview;  // preview picture file name in Content/maps
    int Players = 0;
    int width = 0;  // cells
    int height = 0;

    std::vector<cf::Vector2> trees;  // cell centres
    std::vector<cf::Vector2> sheep;
    std::vector<cf::Vector2> goldMines;
    std::vector<MapBuilding> buildings;
    std::vector<MapUnit> units;
    std::vector<cf::Vector2> startPositions;  // [n - 1] is start position n
    cf::Bounds cameraBounds;

    std::shared_ptr<const cf::TiledMap> tiled;
};

// The tile layers of a built map. Obstacles are in the order of their layer names (index 2 is
// the water).
struct MapLayers {
    cf::Ref<cf::SceneObject> grid;
    cf::Ref<cf::Tilemap> ground;
    std::vector<cf::Ref<cf::Tilemap>> obstacles;
    cf::Ref<cf::Tilemap> buildingArea;
    cf::Ref<cf::Tilemap> placement;
};

class MapLoader {
public:
    static constexpr const char* kGround = "Ground";
    static constexpr const char* kObstacles[3] = {"Obstacle0", "Obstacle1", "Obstacle2"};
    static constexpr const char* kBuildingArea = "BuildingArea";
    static constexpr const char* kPlacement = "Placement";

    // Content/maps/<file>.
    static std::shared_ptr<const MapData> Load(const std::string& file, std::string* error);
    // Any path; messages name `displayName`.
    static std::shared_ptr<const MapData> LoadPath(const std::string& path,
                                                   const std::string& displayName,
                                                   std::string* error);
    static std::shared_ptr<const MapData> FromTiled(std::shared_ptr<const cf::TiledMap> tiled,
                                                    const std::string& displayName,
                                                    std::string* error);

    // A "Grid" object with one child tile map per tile layer of the file, named after the layer
    // and spanning the whole map; each tile's picture is "tiles/<tile name>". Each layer has a
    // TilemapRenderer, sortingOrder 0, 1, ... in file order.
    static MapLayers BuildTilemaps(const MapData& map);
    // Hands the layers to the tile-map manager, as a match scene wires it.
    static void Wire(TilemapManager& manager, const MapLayers& layers);
};

}  // namespace Scenes
