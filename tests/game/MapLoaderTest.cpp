/*
 * Checks that a Tiled map document becomes the game's map data, that this data becomes tile
 * layers, and that the tile manager answers walkability and water questions from those layers.
 * Most tests start from one small JSON fixture, either written to a real file or handed over as
 * text through FromJson; the rest load files from the game's content directory. Failures are
 * checked as strictly as successes: the result must be null and the error text must match to the
 * letter. Expected positions, object numbers and property indices are tied to the fixture's
 * contents and order, so a change there has to be carried through here.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Manager/TilemapManager.h"
#include "Scenes/MapLoader.h"
#include "platform/Files.h"
#include "platform/TilemapRenderer.h"
#include "support/EngineFixture.h"
#include "support/TiledMapFixture.h"

using namespace cf;
using nlohmann::json;
using Scenes::MapLoader;

namespace {
// Dumps the edited document to text and parses it again, so a spoiled map passes through the real
// parser and not just the conversion. A null result can come from either step, with the same error
// string handed to both. The path is never opened here; it is the name that the expected messages
// begin with.
std::shared_ptr<const Scenes::MapData> FromJson(const json& doc, std::string* error) {
    auto tiled = TiledMap::Parse(doc.dump(), "Content/maps/small.json", error);
    if (!tiled) return nullptr;
    return MapLoader::FromTiled(tiled, "Content/maps/small.json", error);
}
}  // namespace

class MapLoaderTest : public EngineTest {};

TEST_F(MapLoaderTest, ReadsASmallMapFromItsFile) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time from overwriting each other's
    // file.
    fs::path path =
        fs::temp_directory_path() / ("cf-small-map-" + std::to_string(::getpid()) + ".json");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadPath reads it.
    std::ofstream(path) << testmaps::SmallTiledMap().dump(2);
    std::string error;
    auto map = MapLoader::LoadPath(path.string(), "Content/maps/small.json", &error);
    // Removed before the assertion, because a failing ASSERT returns from the test at once and
    // would leave the file behind.
    fs::remove(path);
    ASSERT_TRUE(map) << error;

    EXPECT_EQ(map->MapID, 7);
    EXPECT_EQ(map->MapName, "小图");
    EXPECT_EQ(map->Description, "测试用的小地图");
    EXPECT_EQ(map->Preview, "small_preview.png");
    EXPECT_EQ(map->Players, 2);
    EXPECT_EQ(map->width, 6);
    EXPECT_EQ(map->height, 4);
    EXPECT_EQ(map->trees, (std::vector<Vector2>{{2.5f, 2.5f}}));
    EXPECT_EQ(map->sheep, (std::vector<Vector2>{{1.25f, 1.5f}}));
    EXPECT_EQ(map->goldMines, (std::vector<Vector2>{{4, 2}}));
    // ASSERT and not EXPECT: the next lines index element 0, which must not happen on an empty
    // vector.
    ASSERT_EQ(map->buildings.size(), 1u);
    EXPECT_EQ(map->buildings[0].type, "Castle");
    EXPECT_EQ(map->buildings[0].side, "Blue");
    EXPECT_TRUE(map->buildings[0].completed);
    EXPECT_EQ(map->buildings[0].position, (Vector2{1, 1}));
    ASSERT_EQ(map->units.size(), 1u);
    EXPECT_EQ(map->units[0].type, "Worker");
    EXPECT_EQ(map->units[0].position, (Vector2{2, 1}));
    EXPECT_EQ(map->startPositions, (std::vector<Vector2>{{1, 1}, {5, 3}}));
    // Extents are half sizes: centre (3, 2) with extents (3, 2) spans 0 to 6 and 0 to 4, the whole
    // 6 by 4 map.
    EXPECT_EQ(map->cameraBounds.center, (Vector3{3, 2, 0}));
    EXPECT_EQ(map->cameraBounds.extents, (Vector3{3, 2, 0}));
}

TEST_F(MapLoaderTest, BuildsTileLayersTheManagerCanUse) {
    std::string error;
    auto map = FromJson(testmaps::SmallTiledMap(), &error);
    ASSERT_TRUE(map) << error;
    Scenes::MapLayers layers = MapLoader::BuildTilemaps(*map);
    ASSERT_TRUE(layers.ground && layers.buildingArea && layers.placement);
    ASSERT_EQ(layers.obstacles.size(), 3u);
    // The whole map, although cell (5, 0) has no ground.
    CellBounds b = layers.ground->cellBounds();
    EXPECT_EQ(b.position, (IntVec3{0, 0, 0}));
    EXPECT_EQ(b.size.x, 6);
    EXPECT_EQ(b.size.y, 4);
    EXPECT_EQ(layers.ground->GetTile({0, 0})->sprite, "tiles/grass");
    EXPECT_EQ(layers.obstacles[2]->GetTile({5, 0})->sprite, "tiles/water");
    // Compares the tiles themselves, not their sprite names: two cells with the same picture must
    // give the same tile.
    EXPECT_EQ(layers.ground->GetTile({0, 0}), layers.ground->GetTile({4, 3}));  // shared
    // Drawn in file order: ground under obstacles under the overlays.
    std::vector<Tilemap*> drawOrder = {layers.ground.get(),       layers.obstacles[0].get(),
                                       layers.obstacles[1].get(), layers.obstacles[2].get(),
                                       layers.buildingArea.get(), layers.placement.get()};
    // The index is the expected sorting order: ground 0, obstacles 1 to 3, building area 4,
    // placement 5.
    for (size_t i = 0; i < drawOrder.size(); ++i) {
        auto* r = drawOrder[i]->GetComponent<TilemapRenderer>();
        ASSERT_TRUE(r) << i;
        EXPECT_EQ(r->sortingOrder, static_cast<int>(i));
        EXPECT_TRUE(r->enabled());
    }

    TilemapManager* m = TilemapManager::Get();
    MapLoader::Wire(*m, layers);
    Frames(1);
    EXPECT_TRUE(m->CanWalkAtTile({1, 1}));
    EXPECT_FALSE(m->CanWalkAtTile({5, 0}));  // water, no ground
    EXPECT_FALSE(m->CanWalkAtTile({0, 3}));  // cliff
    // Both (5, 0) and (0, 3) are blocked, but only the first counts as under water, so being
    // unwalkable alone must not be enough.
    EXPECT_TRUE(m->IsUnderWaterTile({5, 0}));
    EXPECT_FALSE(m->IsUnderWaterTile({0, 3}));
    ASSERT_TRUE(m->pathFinding());
    EXPECT_EQ(m->pathFinding()->Grid().Width(), 6);
    EXPECT_EQ(m->pathFinding()->Grid().Height(), 4);
}

TEST_F(MapLoaderTest, AWrongMapIsOneLineNamingTheFileAndTheFault) {
    // Each case makes one edit to a fresh fixture. The name only labels a failure; expected is the
    // whole message, not a part of it.
    struct Case {
        const char* name;
        std::function<void(json&)> spoil;
        std::string expected;
    };
    // The inner lambda keeps a copy of the pointer, which stays valid because the callers pass
    // string literals.
    auto dropLayer = [](const char* name) {
        return [name](json& d) {
            auto& ls = d["layers"];
            for (auto it = ls.begin(); it != ls.end(); ++it)
                if ((*it)["name"] == name) {
                    // Erasing invalidates the iterator, so the function returns at once and
                    // removes only the first layer of that name.
                    ls.erase(it);
                    return;
                }
        };
    };
    // Object numbers in the messages are the ids stored in the map, not array positions: the
    // second start position, index 1, is object 8. Positions are in pixels, 64 to a cell, so the
    // sheep at 6.5 * 64 = 416 lands at cell 6.5, past the width of 6.
    std::vector<Case> cases = {
        {"no ground", dropLayer("Ground"), "Content/maps/small.json: layer 'Ground' missing"},
        {"no water layer", dropLayer("Obstacle2"),
         "Content/maps/small.json: layer 'Obstacle2' missing"},
        {"ground as objects",
         [](json& d) {
             // g refers into the document, so assigning to it replaces the layer in place. A
             // braced list of pairs that each start with a string becomes a JSON object.
             auto& g = testmaps::LayerNamed(d, "Ground");
             g = {{"name", "Ground"}, {"type", "objectgroup"}, {"objects", json::array()}};
         },
         "Content/maps/small.json: layer 'Ground' is not a tile layer"},
        {"two grounds", [](json& d) { d["layers"].push_back(testmaps::LayerNamed(d, "Ground")); },
         "Content/maps/small.json: layer 'Ground' appears twice"},
        {"no start positions", dropLayer("StartPositions"),
         "Content/maps/small.json: layer 'StartPositions' missing"},
        {"no camera bounds", dropLayer("CameraBounds"),
         "Content/maps/small.json: layer 'CameraBounds' missing"},
        {"no map id", [](json& d) { d["properties"].erase(0); },
         "Content/maps/small.json: map property 'MapID' missing"},
        {"map id as text",
         [](json& d) {
             // The text still reads as 7, the right id, so only the property's type can be at
             // fault. MapID must stay the fixture's first property for this index to hit it.
             d["properties"][0] = {{"name", "MapID"}, {"type", "string"}, {"value", "7"}};
         },
         "Content/maps/small.json: map property 'MapID' is string, expected int"},
        {"one start position short",
         [](json& d) { testmaps::LayerNamed(d, "StartPositions")["objects"].erase(1); },
         "Content/maps/small.json: layer 'StartPositions' has 1 start positions, expected 2 "
         "(map property 'Players')"},
        {"start position beyond the players",
         [](json& d) { testmaps::LayerNamed(d, "StartPositions")["objects"][1]["name"] = "3"; },
         "Content/maps/small.json: layer 'StartPositions': object 8: name '3' is not a number "
         "from 1 to 2"},
        {"start position twice",
         [](json& d) { testmaps::LayerNamed(d, "StartPositions")["objects"][1]["name"] = "1"; },
         "Content/maps/small.json: layer 'StartPositions': start position 1 appears twice"},
        {"rock among the trees",
         [](json& d) { testmaps::LayerNamed(d, "Trees")["objects"][0]["type"] = "Rock"; },
         "Content/maps/small.json: layer 'Trees': object 1: type is 'Rock', expected 'Tree'"},
        {"sheep off the map",
         [](json& d) { testmaps::LayerNamed(d, "Sheep")["objects"][0]["x"] = 6.5 * 64; },
         "Content/maps/small.json: layer 'Sheep': object 2: lies outside the map"},
        {"green unit",
         [](json& d) {
             testmaps::LayerNamed(d, "Units")["objects"][0]["properties"][0]["value"] = "Green";
         },
         "Content/maps/small.json: layer 'Units': object 6: side 'Green' is not Blue, Red, "
         "Yellow or Purple"},
        {"building without completed",
         [](json& d) { testmaps::LayerNamed(d, "Buildings")["objects"][0]["properties"].erase(0); },
         "Content/maps/small.json: layer 'Buildings': object 5: property 'completed' missing"},
        {"camera bounds as a point",
         [](json& d) { testmaps::LayerNamed(d, "CameraBounds")["objects"][0]["point"] = true; },
         "Content/maps/small.json: layer 'CameraBounds': object 9: is not a rectangle"},
    };
    // A new document and error string per case keep one edit from leaking into the next, and the
    // EXPECTs let the remaining cases run after a failure.
    for (auto& tc : cases) {
        json doc = testmaps::SmallTiledMap();
        tc.spoil(doc);
        std::string error;
        EXPECT_EQ(FromJson(doc, &error), nullptr) << tc.name;
        EXPECT_EQ(error, tc.expected) << tc.name;
    }
}

TEST_F(MapLoaderTest, AMissingMapFileIsOneLine) {
    std::string error;
    EXPECT_EQ(MapLoader::Load("no_such_map.json", &error), nullptr);
    EXPECT_EQ(error, "Content/maps/no_such_map.json: file not found");
}

// The game's own maps load and agree with the map list the set-up screens read.
TEST_F(MapLoaderTest, EveryMapOfTheMapListLoads) {
    auto listText =
        FileSystem::ReadAllText(FileSystem::Combine(Application::contentPath(), "maps/maps.json"));
    ASSERT_TRUE(listText);
    json list = json::parse(*listText);
    // An empty list would let the loop below pass without checking a single map.
    ASSERT_FALSE(list.empty());
    for (const json& entry : list) {
        std::string file = entry["file"];
        std::string error;
        auto map = MapLoader::Load(file, &error);
        ASSERT_TRUE(map) << error;
        EXPECT_EQ(map->MapID, entry["MapID"].get<int>()) << file;
        EXPECT_EQ(map->MapName, entry["MapName"].get<std::string>()) << file;
        EXPECT_EQ(map->Players, entry["Players"].get<int>()) << file;
        EXPECT_EQ(map->width, entry["Width"].get<int>()) << file;
        // The sizes must agree before the loop indexes both lists; reading past the end of a const
        // JSON array is undefined.
        ASSERT_EQ(map->startPositions.size(), entry["PlayerPositions"].size()) << file;
        for (size_t i = 0; i < map->startPositions.size(); ++i) {
            // Allows a few units of rounding, since the list's decimals and the loader's positions
            // are reached by different routes.
            EXPECT_FLOAT_EQ(map->startPositions[i].x, entry["PlayerPositions"][i][0].get<float>());
            EXPECT_FLOAT_EQ(map->startPositions[i].y, entry["PlayerPositions"][i][1].get<float>());
        }
    }
}

// A whole-number property beyond an int: named, never cast.
TEST_F(MapLoaderTest, AnIntPropertyBeyondAnIntIsOneLineNamingIt) {
    json doc = testmaps::SmallTiledMap();
    // 99999999999 is above the int limit of 2147483647 but fits the 64-bit integer the JSON
    // library stores, so the property is still a whole number and only its range is wrong.
    for (auto& p : doc["properties"])
        if (p["name"] == "MapID") p["value"] = 99999999999;
    std::string error;
    EXPECT_EQ(FromJson(doc, &error), nullptr);
    EXPECT_EQ(error, "Content/maps/small.json: map property 'MapID': value is out of range");
}
