/*
 * Turns JSON maps into text, parses them, and checks either the cells, objects and properties read
 * back or the exact message given for a map that is refused. The tests start from one small 6 x 4
 * map, or from raw text where no JSON value could carry the input. Most edit their copy before
 * parsing, so a failure points to that edit. A refused map gives a null pointer and fills the
 * error string, which begins with the name passed in, so the expected messages depend on that name
 * as much as on the fault.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/TiledMap.h"
#include "support/TiledMapFixture.h"

using namespace cf;
using nlohmann::json;

namespace {
// Goes through text, so the parser sees what a file would hold, not the JSON value itself. The
// fixed name is the prefix of the expected messages below; changing it breaks the whole table of
// faults.
std::shared_ptr<const TiledMap> Parse(const json& doc, std::string* error) {
    return TiledMap::Parse(doc.dump(), "maps/small.json", error);
}
}  // namespace

TEST(TiledMapTest, ReadsLayersInWorldCells) {
    std::string error;
    auto map = Parse(testmaps::SmallTiledMap(), &error);
    ASSERT_TRUE(map) << error;
    EXPECT_EQ(map->width(), 6);
    EXPECT_EQ(map->height(), 4);
    EXPECT_EQ(map->tileWidth(), 64);

    // Tiled stores the top row first; cells count from the bottom.
    const auto* ground = map->FindTileLayer("Ground");
    // The corners used below hold different ids in different layers, so a map read upside down
    // fails: the cliff id 5 belongs at (0, 3), the top left, and (0, 0) must be empty.
    const auto* cliffs = map->FindTileLayer("Obstacle0");
    const auto* water = map->FindTileLayer("Obstacle2");
    ASSERT_TRUE(ground && cliffs && water);
    EXPECT_EQ(map->GidAt(*ground, 0, 0), 1u);
    EXPECT_EQ(map->GidAt(*ground, 5, 0), 0u);
    EXPECT_EQ(map->GidAt(*water, 5, 0), 7u);
    EXPECT_EQ(map->TileName(map->GidAt(*water, 5, 0)), "water");
    EXPECT_EQ(map->GidAt(*cliffs, 0, 3), 5u);
    EXPECT_EQ(map->GidAt(*cliffs, 0, 0), 0u);
    // A cell outside the map reads as 0, like an empty one. Without a check on x, (-1, 0) would
    // land on index 18 - 1 = 17, the end of the row above, and (6, 0) on index 24, past the last
    // of the 24 entries.
    EXPECT_EQ(map->GidAt(*cliffs, -1, 0), 0u);
    EXPECT_EQ(map->GidAt(*cliffs, 6, 0), 0u);
    EXPECT_FALSE(map->FindTileLayer("Placement")->visible);
    // There is a layer of this name, but it holds objects; the lookup goes by kind as well as by
    // name.
    EXPECT_EQ(map->FindTileLayer("Trees"), nullptr);
    EXPECT_EQ(map->TileName(0), "");

    const auto* sheep = map->FindObjectLayer("Sheep");
    ASSERT_TRUE(sheep);
    ASSERT_EQ(sheep->objects.size(), 1u);
    EXPECT_EQ(sheep->objects[0].type, "Sheep");
    EXPECT_TRUE(sheep->objects[0].point);
    // Object positions are in cells with y upwards: 1.5 from the bottom of a map 4 high is 2.5
    // cells down from the top, where Tiled measures.
    EXPECT_FLOAT_EQ(sheep->objects[0].position.x, 1.25f);
    EXPECT_FLOAT_EQ(sheep->objects[0].position.y, 1.5f);

    const auto& camera = map->FindObjectLayer("CameraBounds")->objects.at(0);
    EXPECT_EQ(camera.position, (Vector2{0, 4}));  // Tiled's top-left corner
    // The position keeps the top-left corner, while the bounds start at the lowest one: y = 4 - 4
    // = 0 for a rectangle 4 cells high.
    EXPECT_FLOAT_EQ(camera.bounds.x, 0);
    EXPECT_FLOAT_EQ(camera.bounds.y, 0);
    EXPECT_FLOAT_EQ(camera.bounds.w, 6);
    EXPECT_FLOAT_EQ(camera.bounds.h, 4);

    const auto& castle = map->FindObjectLayer("Buildings")->objects.at(0);
    EXPECT_EQ(castle.properties.at("side").text, "Blue");
    EXPECT_TRUE(castle.properties.at("completed").boolean);
    EXPECT_EQ(map->properties().at("MapID").type, "int");
    EXPECT_EQ(map->properties().at("MapID").number, 7);
    EXPECT_EQ(map->properties().at("MapName").text, "小图");
}

TEST(TiledMapTest, AcceptsWhatTiledMaySave) {
    json doc = testmaps::SmallTiledMap();
    // Flip flags on a gid, the type under `class`, a group layer, an image layer.
    auto& ground = testmaps::LayerNamed(doc, "Ground");
    // The top bits of a gid say how the tile is turned, so they must be masked off before the id
    // is looked up. Entry 0 is the left end of the top row and comes back as 2 from cell (0, 3).
    ground["data"][0] = 0x80000000u | 2u;
    auto& trees = testmaps::LayerNamed(doc, "Trees");
    trees["objects"][0].erase("type");
    trees["objects"][0]["class"] = "Tree";
    json group = {{"name", "Decor"}, {"type", "group"}, {"layers", json::array()}};
    // The group takes its copy before the erase. `trees` refers to a place inside the layers
    // array, and once the elements have shifted it would no longer name this layer.
    group["layers"].push_back(trees);
    doc["layers"].erase(doc["layers"].begin() + 6);  // Trees moves into the group
    doc["layers"].push_back(group);
    doc["layers"].push_back({{"name", "Backdrop"}, {"type", "imagelayer"}, {"image", "x.png"}});

    std::string error;
    auto map = Parse(doc, &error);
    ASSERT_TRUE(map) << error;
    EXPECT_EQ(map->GidAt(*map->FindTileLayer("Ground"), 0, 3), 2u);  // row 0 is the top
    // The lookup finds a layer nested in a group by its own name, with no mention of the group.
    ASSERT_TRUE(map->FindObjectLayer("Trees"));
    EXPECT_EQ(map->FindObjectLayer("Trees")->objects.at(0).type, "Tree");
    EXPECT_TRUE(map->HasLayer("Backdrop"));
    EXPECT_FALSE(map->HasLayer("Nothing"));
}

TEST(TiledMapTest, AWrongFileIsOneLineNamingItAndTheFault) {
    struct Case {
        const char* name;
        // Edits a fresh copy of the good map in place, making the one fault the message must name.
        std::function<void(json&)> spoil;
        std::string expected;
    };
    std::vector<Case> cases = {
        {"no width", [](json& d) { d.erase("width"); }, "maps/small.json: key 'width' missing"},
        {"width as text", [](json& d) { d["width"] = "6"; },
         "maps/small.json: key 'width' is not a positive whole number"},
        {"not a map", [](json& d) { d["type"] = "tileset"; },
         "maps/small.json: key 'type' is not \"map\""},
        {"isometric", [](json& d) { d["orientation"] = "isometric"; },
         "maps/small.json: key 'orientation' is not \"orthogonal\""},
        {"infinite", [](json& d) { d["infinite"] = true; },
         "maps/small.json: infinite maps are not supported (key 'infinite' is true)"},
        {"short data", [](json& d) { testmaps::LayerNamed(d, "Ground")["data"].erase(0); },
         "maps/small.json: layer 'Ground': 'data' has 23 entries, expected 24"},
        {"text in data", [](json& d) { testmaps::LayerNamed(d, "Obstacle1")["data"][3] = "x"; },
         "maps/small.json: layer 'Obstacle1': 'data' entry 3 is not a tile id"},
        {"unknown tile", [](json& d) { testmaps::LayerNamed(d, "Obstacle1")["data"][0] = 12; },
         "maps/small.json: layer 'Obstacle1': tile id 12 is in no tileset"},
        {"base64 layer", [](json& d) { testmaps::LayerNamed(d, "Ground")["encoding"] = "base64"; },
         "maps/small.json: layer 'Ground': encoding 'base64' is not supported; save as CSV"},
        {"layer of another size",
         [](json& d) { testmaps::LayerNamed(d, "Placement")["width"] = 5; },
         "maps/small.json: layer 'Placement': size differs from the map's 6 x 4"},
        {"external tileset",
         [](json& d) {
             // The whole tileset is replaced, its name included, which is why the message quotes
             // an empty name.
             d["tilesets"][0] = {{"firstgid", 1}, {"source", "tiles.tsj"}};
         },
         "maps/small.json: tileset '': external tilesets are not supported (key 'source')"},
        {"object without x",
         [](json& d) { testmaps::LayerNamed(d, "Sheep")["objects"][0].erase("x"); },
         "maps/small.json: layer 'Sheep': object 2: key 'x' missing"},
        {"property without value", [](json& d) { d["properties"][0].erase("value"); },
         "maps/small.json: map property 'MapID': key 'value' missing"},
        {"int property holding text", [](json& d) { d["properties"][0]["value"] = "7"; },
         "maps/small.json: map property 'MapID': value is not a whole number"},
        {"layers not an array", [](json& d) { d["layers"] = json::object(); },
         "maps/small.json: key 'layers' is not an array"},
        // Refused on the size alone, before the layers (here of the wrong size) are read.
        {"a million cells",
         [](json& d) {
             // 1000 x 1000 is 1,000,000 cells, while the layers still say 6 x 4. Were they read
             // first, the error would be about a layer's size instead.
             d["width"] = 1000;
             d["height"] = 1000;
         },
         "maps/small.json: a map of 1000 x 1000 cells is larger than the 262144 cells a map may "
         "have"},
        {"one cell past the limit",
         [](json& d) {
             // The limit is on the product, not on a side: 262145 x 1 is one cell too many.
             d["width"] = 262145;
             d["height"] = 1;
         },
         "maps/small.json: a map of 262145 x 1 cells is larger than the 262144 cells a map may "
         "have"},
    };
    for (auto& tc : cases) {
        json doc = testmaps::SmallTiledMap();
        tc.spoil(doc);
        std::string error;
        // The error string is new for each case, and the whole message is compared, so extra text
        // or a second line would fail too.
        EXPECT_EQ(Parse(doc, &error), nullptr) << tc.name;
        EXPECT_EQ(error, tc.expected) << tc.name;
    }
}

TEST(TiledMapTest, BrokenJsonAndMissingFilesAreOneLineToo) {
    std::string error;
    EXPECT_EQ(TiledMap::Parse("{\"width\": 6,,}", "maps/bad.json", &error), nullptr);
    // `rfind` from position 0 tests for a prefix, leaving the rest of the JSON library's wording
    // open. Column 13 is the second comma of the text above.
    EXPECT_EQ(error.rfind("maps/bad.json: not valid JSON (parse error at line 1, column 13", 0), 0u)
        << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);

    // The third argument is the name shown to the reader: the message carries it in place of the
    // path that was tried.
    EXPECT_EQ(TiledMap::Load("/nonexistent/dir/none.json", &error, "Content/maps/none.json"),
              nullptr);
    EXPECT_EQ(error, "Content/maps/none.json: file not found");
}

// Numbers the parser or a cast cannot hold: each is one line, never an abort.
TEST(TiledMapTest, ANumberOutOfRangeIsOneLineNamingTheKey) {
    // Left open on purpose: each case that uses it adds the layers and the closing brace.
    const std::string head =
        R"({"type": "map", "orientation": "orthogonal", "width": 1, "height": 1,
            "tilewidth": 64, "tileheight": 64, "tilesets": [], )";
    struct Case {
        std::string text;
        std::string expected;
    };
    // Each number fails at a different width. 1e400 is beyond a double, so parsing itself stops.
    // 1e38 fits a double but not an int, and 1e300 fits a double but not a float, where a plain
    // cast would be undefined. 8589934593 is 2^33 + 1, which cut to 32 bits would pass for tile 1.
    // When the id is the bad value, the message says "object" without a number.
    const Case cases[] = {
        {"1e400", "maps/x.json: not valid JSON (number overflow parsing '1e400')"},
        {R"({"width": 1e400})", "maps/x.json: not valid JSON (number overflow parsing '1e400')"},
        {head + R"("layers": [{"type": "objectgroup", "name": "Trees",
                                 "objects": [{"id": 1e38, "x": 0, "y": 0}]}]})",
         "maps/x.json: layer 'Trees': object: key 'id' is not a whole number from 0 to "
         "2147483647"},
        {head + R"("layers": [{"type": "objectgroup", "name": "Trees",
                                 "objects": [{"id": 1, "x": 1e300, "y": 0}]}]})",
         "maps/x.json: layer 'Trees': object 1: key 'x' is out of range"},
        {head + R"("layers": [],
             "properties": [{"name": "MapID", "type": "int", "value": 99999999999}]})",
         "maps/x.json: map property 'MapID': value is out of range"},
        {head + R"("layers": [{"type": "tilelayer", "name": "Ground", "width": 1, "height": 1,
                                 "data": [8589934593]}]})",
         "maps/x.json: layer 'Ground': 'data' entry 0 is not a tile id"},
    };
    for (const Case& c : cases) {
        std::string error;
        // Calls the real parser directly, since the helper above needs a JSON value and none can
        // be built from 1e400.
        EXPECT_EQ(TiledMap::Parse(c.text, "maps/x.json", &error), nullptr) << c.text;
        EXPECT_EQ(error, c.expected) << c.text;
    }
}
