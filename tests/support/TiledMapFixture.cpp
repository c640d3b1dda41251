/*
 * Builds a complete Tiled map as a JSON value in memory. Small helpers produce the layers, objects
 * and properties, and turn cells and world positions with y up into Tiled's rows and pixels with y
 * down. SmallTiledMap puts the pieces together, and LayerNamed finds a layer in the result so that
 * a test can alter it in place.
 */
#include "support/TiledMapFixture.h"

#include <stdexcept>
#include <vector>

namespace testmaps {

namespace {
using json = nlohmann::json;
// Width and height in cells, and the side of a cell in pixels. The layer data, object positions
// and camera rectangle all derive from these.
constexpr int W = 6, H = 4, T = 64;

// Tiled stores rows from the top, so y is flipped: cell (0, 3) goes to index 0 and cell (5, 0) to
// 3 * 6 + 5 = 23. Cells not listed keep 0, which means no tile. The cells must lie inside the map,
// as the index is not checked.
json TileLayer(int id, const std::string& name, const std::vector<std::pair<int, int>>& cells,
               int gid, bool visible = true) {
    std::vector<int> data(W * H, 0);
    for (auto [x, y] : cells) data[static_cast<size_t>((H - 1 - y) * W + x)] = gid;
    return {
        {"data", data},        {"height", H},        {"id", id},   {"name", name}, {"opacity", 1},
        {"type", "tilelayer"}, {"visible", visible}, {"width", W}, {"x", 0},       {"y", 0}};
}

// A point object at world (wx, wy).
json Point(int id, const std::string& type, double wx, double wy, const std::string& name = "") {
    // World units become pixels measured from the top-left corner: (2.5, 2.5) gives x = 2.5 * 64 =
    // 160 and y = (4 - 2.5) * 64 = 96.
    return {{"id", id},     {"name", name},     {"point", true}, {"rotation", 0},
            {"type", type}, {"visible", true},  {"width", 0},    {"height", 0},
            {"x", wx * T},  {"y", (H - wy) * T}};
}

// Callers pass the objects in braces, even a single one, so that they arrive as a JSON array.
json ObjectLayer(int id, const std::string& name, json objects) {
    return {{"draworder", "topdown"}, {"id", id},     {"name", name},
            {"objects", objects},     {"opacity", 1}, {"type", "objectgroup"},
            {"visible", true},        {"x", 0},       {"y", 0}};
}

json Prop(const std::string& name, const std::string& type, json value) {
    return {{"name", name}, {"type", type}, {"value", value}};
}
}  // namespace

json SmallTiledMap() {
    std::vector<std::pair<int, int>> ground;
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y)
            if (!(x == 5 && y == 0)) ground.emplace_back(x, y);
    // The position in this list is the tile's id, and the layers use id + firstgid, which is 1. So
    // grass is 1, cliff (id 4) is 5 and water (id 6) is 7. Inserting a name in the middle shifts
    // the later numbers.
    const char* names[] = {"grass",         "grass_2",        "grass_3", "sand",
                           "cliff",         "cliff_top",      "water",   "water_2",
                           "building_area", "placement_cell", "shadow"};
    json tiles = json::array();
    // The count 11 has to agree with the list above and with columns, tilecount and the image
    // width below, 11 * 64 = 704.
    for (int i = 0; i < 11; ++i) tiles.push_back({{"id", i}, {"type", names[i]}});

    json castle = Point(5, "Castle", 1, 1, "BlueCastle");
    castle["properties"] = {Prop("completed", "bool", true), Prop("side", "string", "Blue")};
    json worker = Point(6, "Worker", 2, 1, "Worker");
    worker["properties"] = {Prop("side", "string", "Blue")};
    // A rectangle rather than a point, so x and y are its top-left corner and need no flip; it
    // spans 384 x 256 pixels.
    json camera = {{"id", 9},         {"name", "CameraBounds"},
                   {"rotation", 0},   {"type", "CameraBounds"},
                   {"visible", true}, {"x", 0},
                   {"y", 0},          {"width", W * T},
                   {"height", H * T}};

    // Layer ids run from 1 to 13 and object ids from 1 to 9, so nextlayerid is 14 and nextobjectid
    // 10. Raise these when adding a layer or object.
    return {
        {"compressionlevel", -1},
        {"height", H},
        {"width", W},
        {"infinite", false},
        {"orientation", "orthogonal"},
        {"renderorder", "right-down"},
        {"tiledversion", "1.10.2"},
        {"version", "1.10"},
        {"type", "map"},
        {"tilewidth", T},
        {"tileheight", T},
        {"nextlayerid", 14},
        {"nextobjectid", 10},
        {"properties",
         {Prop("MapID", "int", 7), Prop("MapName", "string", "小图"),
          Prop("Description", "string", "测试用的小地图"),
          Prop("Preview", "string", "small_preview.png"), Prop("Players", "int", 2)}},
        {"tilesets",
         {{{"columns", 11},
           {"firstgid", 1},
           {"image", "../sprites/tiles.png"},
           {"imageheight", 64},
           {"imagewidth", 704},
           {"margin", 0},
           {"name", "tiles"},
           {"spacing", 0},
           {"tilecount", 11},
           {"tileheight", 64},
           {"tilewidth", 64},
           {"tiles", tiles}}}},
        {"layers",
         {TileLayer(1, "Ground", ground, 1), TileLayer(2, "Obstacle0", {{0, 3}}, 5),
          TileLayer(3, "Obstacle1", {}, 0), TileLayer(4, "Obstacle2", {{5, 0}}, 7),
          TileLayer(5, "BuildingArea", {}, 0, false), TileLayer(6, "Placement", {}, 0, false),
          ObjectLayer(7, "Trees", {Point(1, "Tree", 2.5, 2.5)}),
          ObjectLayer(8, "Sheep", {Point(2, "Sheep", 1.25, 1.5)}),
          ObjectLayer(9, "GoldMines", {Point(3, "GoldMine", 4, 2, "GoldMine")}),
          ObjectLayer(10, "Buildings", {castle}), ObjectLayer(11, "Units", {worker}),
          ObjectLayer(12, "StartPositions",
                      {Point(7, "StartPosition", 1, 1, "1"), Point(8, "StartPosition", 5, 3, "2")}),
          ObjectLayer(13, "CameraBounds", {camera})}},
    };
}

// Returns a reference into map, so edits change the map itself and the map must outlive it. The
// first match wins, and an unknown name throws, so a misspelt layer stops the test.
json& LayerNamed(json& map, const std::string& name) {
    for (auto& l : map["layers"])
        if (l["name"] == name) return l;
    throw std::out_of_range("no layer " + name);
}

}  // namespace testmaps
