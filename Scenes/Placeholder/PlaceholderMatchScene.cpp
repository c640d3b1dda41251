/*
 * Builds a match view to look at, not to play, from a JSON map file or from generated cells when
 * the atlas or the map fails to load. LoadMap turns the tile layers into Tilemaps under one grid
 * object and hands the object layers to PlaceObjects, which stands sprites on the map. Both map
 * sources fill the same MapInfo, and the camera and its bounds are built from it afterwards, so
 * the map step has to come first. Positions are in cells with y pointing up, while the file counts
 * pixels with y pointing down.
 */
#include "Scenes/Placeholder/PlaceholderMatchScene.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "Object/CameraBounds.h"
#include "Scenes/Placeholder/CameraPanner.h"
#include "Scenes/Placeholder/ClipLoop.h"
#include "Scenes/Placeholder/TitleBanner.h"
#include "platform/BoxCollider2D.h"
#include "platform/Camera.h"
#include "platform/Debug.h"
#include "platform/Files.h"
#include "platform/GameObject.h"
#include "platform/Grid.h"
#include "platform/Resources.h"
#include "platform/SpriteRenderer.h"
#include "platform/Tilemap.h"
#include "platform/TilemapRenderer.h"

using namespace cf;
using nlohmann::json;

namespace {
constexpr float kPixelsPerCell = 64.f;
constexpr int kFallbackSize = 48;

// Measured in cells, not file pixels. LoadMap or FallbackMap must fill it before the scene builder
// places the bounds and the camera.
struct MapInfo {
    int width = 0, height = 0;
    Rect cameraBounds;
    Vector2 start1;
};

// Returns an empty Tilemap on a new child of the grid; the caller sets the cells. The order
// decides how the layers overlap.
Tilemap* AddLayer(Transform& grid, const std::string& name, int order) {
    auto* obj = GameObject::Create(name);
    obj->transform().SetParent(&grid);
    auto* map = obj->AddComponent<Tilemap>();
    obj->AddComponent<TilemapRenderer>()->sortingOrder = order;
    return map;
}

// Converts file pixels to cells and flips y: on a map 48 cells high, x 128 and y 64 become (2,
// 47). A missing coordinate counts as 0.
Vector2 ObjectPoint(const json& o, int mapHeight) {
    return {o.value("x", 0.f) / kPixelsPerCell,
            static_cast<float>(mapHeight) - o.value("y", 0.f) / kPixelsPerCell};
}

// Returns the first property with this name whose value is a string. A missing list, a missing key
// or a value of another type gives an empty string, which callers read as "no side".
std::string Property(const json& o, const std::string& key) {
    if (auto p = o.find("properties"); p != o.end() && p->is_array())
        for (const auto& e : *p)
            if (e.value("name", "") == key && e.contains("value") && e["value"].is_string())
                return e["value"].get<std::string>();
    return {};
}

std::string Lower(std::string s) {
    // The cast to unsigned char matters because tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A sprite standing on the map: idle clip when the atlas has one, a shadow at its feet.
void Stand(const std::string& atlasName, const std::string& clipOrFrame, Vector2 at, bool faceLeft,
           bool shadow, float phase) {
    // An object whose atlas is missing is left out, and the rest of the map still loads.
    AtlasPtr atlas = Resources::LoadAtlas(atlasName);
    if (!atlas) return;
    auto* obj = GameObject::Create(atlasName);
    obj->transform().SetPosition({at.x, at.y, 0});
    // Half a turn about the y axis mirrors the sprite, so no left-facing frames are needed.
    if (faceLeft) obj->transform().SetEulerAngles({0, 180, 0});
    auto* sr = obj->AddComponent<SpriteRenderer>();
    sr->sortingLayerName = "Unit";
    // The name is tried as a clip first. Without a clip that has frames, it is taken as the name
    // of a single sprite, which then stays still.
    if (const AtlasClip* clip = atlas->GetClip(clipOrFrame); clip && !clip->frames.empty()) {
        sr->sprite = clip->frames.front();
        auto* loop = obj->AddComponent<ClipLoop>();
        loop->atlas = atlas;
        loop->clip = clip;
        loop->phase = phase;
    } else {
        sr->sprite = atlas->GetSprite(clipOrFrame);
    }
    if (!shadow) return;
    // The shadow is an object of its own, not a child, so the half turn of a left-facing sprite
    // does not affect it.
    if (SpritePtr s = Resources::LoadSprite("tiles/shadow")) {
        auto* sh = GameObject::Create("shadow");
        sh->transform().SetPosition({at.x, at.y, 0});
        sh->transform().SetLocalScale({0.8f, 0.45f, 1});
        auto* ssr = sh->AddComponent<SpriteRenderer>();
        ssr->sprite = s;
        ssr->sortingLayerName = "Default";
        ssr->color = {1, 1, 1, 0.55f};
    }
}

// The layer's name decides what its objects become; objects of a layer with another name are
// passed over.
void PlaceObjects(const json& layer, int mapHeight) {
    const std::string name = layer.value("name", "");
    int i = 0;
    for (const auto& o : layer["objects"]) {
        Vector2 p = ObjectPoint(o, mapHeight);
        // Seven start offsets from 0 to 0.78 s are dealt out in turn, so neighbours in the list do
        // not animate in step.
        float phase = static_cast<float>(i++ % 7) * 0.13f;
        std::string side = Lower(Property(o, "side"));
        bool faceLeft = side == "red" || side == "purple";
        if (name == "Trees") {
            Stand("trees", (o.value("id", 0) % 3 == 0) ? "tree2_idle" : "tree_idle", p, false,
                  false, phase);
        } else if (name == "Sheep") {
            // The counter has already moved on here, so the first sheep sees 1 and faces right,
            // the second sees 2 and faces left.
            Stand("sheep", "idle", p, i % 2 == 0, true, phase);
        } else if (name == "GoldMines") {
            Stand("buildings", "gold_mine", p, false, false, 0);
        } else if (name == "Buildings") {
            std::string type = Lower(o.value("type", ""));
            // Side "Red" and type "Castle" give the sprite name "red_castle"; without a side the
            // type alone is used.
            Stand("buildings", side.empty() ? type : side + "_" + type, p, false, false, 0);
        } else if (name == "Units") {
            std::string type = Lower(o.value("type", ""));
            // For units the type names the atlas and the side names the clip, with blue when no
            // side is given.
            Stand(type, (side.empty() ? "blue" : side) + "_idle", p, faceLeft, true, phase);
        }
    }
}

// Both false returns come before any layer is added, so the caller can still draw the fallback on
// an empty grid.
bool LoadMap(const std::string& file, Transform& grid, MapInfo& info) {
    auto text = FileSystem::ReadAllText(file);
    if (!text) return false;
    // With exceptions switched off, bad JSON comes back as a discarded value, which the next check
    // catches.
    json doc = json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.contains("layers") || !doc.contains("tilesets")) {
        Debug::LogError("Placeholder map: cannot read " + file);
        return false;
    }
    info.width = doc.value("width", 0);
    info.height = doc.value("height", 0);
    // Defaults for a map without its own bounds or start: the whole map and its middle. The object
    // layers below may replace them.
    info.cameraBounds = {0, 0, static_cast<float>(info.width), static_cast<float>(info.height)};
    info.start1 = {info.width / 2.f, info.height / 2.f};
    const json& ts = doc["tilesets"].at(0);
    const int firstGid = ts.value("firstgid", 1);
    // Keyed by the id inside the tileset; a cell's number is that id plus firstGid, hence the
    // subtraction at the lookup.
    std::unordered_map<int, TilePtr> tiles;
    for (const auto& t : ts.value("tiles", json::array()))
        tiles[t.value("id", -1)] = MakeTile("tiles/" + t.value("type", std::string()));
    // This table is also the filter: a tile layer whose name is not in it is not drawn.
    const std::unordered_map<std::string, int> orders = {{"Obstacle2", 0},    {"Ground", 1},
                                                         {"Obstacle1", 2},    {"Obstacle0", 3},
                                                         {"BuildingArea", 4}, {"Placement", 5}};
    for (const auto& layer : doc["layers"]) {
        const std::string name = layer.value("name", "");
        if (layer.value("type", "") == "tilelayer" && orders.count(name)) {
            Tilemap* map = AddLayer(grid, name, orders.at(name));
            const auto& data = layer["data"];
            for (int y = 0; y < info.height; ++y)
                for (int x = 0; x < info.width; ++x) {
                    // The file stores the top row first, but y 0 is the bottom. On a 48 x 48 map,
                    // cell (5, 0) reads index 47 * 48 + 5 = 2261.
                    size_t k = static_cast<size_t>((info.height - 1 - y) * info.width + x);
                    if (k >= data.size()) continue;
                    // The top three of the 32 bits are masked off before the lookup, so they
                    // cannot make a tile's number miss the table.
                    int gid = static_cast<int>(data[k].get<int64_t>() & 0x1fffffff);
                    if (gid == 0) continue;
                    if (auto it = tiles.find(gid - firstGid); it != tiles.end())
                        map->SetTile({x, y, 0}, it->second);
                }
        } else if (layer.value("type", "") == "objectgroup") {
            if (name == "CameraBounds" && !layer["objects"].empty()) {
                const json& o = layer["objects"][0];
                float w = o.value("width", 0.f) / kPixelsPerCell;
                float h = o.value("height", 0.f) / kPixelsPerCell;
                Vector2 tl = ObjectPoint(o, info.height);
                // ObjectPoint gives the top-left corner, but the rect starts at its lower edge:
                // top 46 and height 40 give y 6.
                info.cameraBounds = {tl.x, tl.y - h, w, h};
            } else if (name == "StartPositions") {
                for (const auto& o : layer["objects"])
                    if (o.value("name", "") == "1") info.start1 = ObjectPoint(o, info.height);
            } else {
                PlaceObjects(layer, info.height);
            }
        }
    }
    return true;
}

// Coloured cells when there is no map or tile atlas: grass with a lake and a sandy shore.
void FallbackMap(Transform& grid, MapInfo& info) {
    info.width = info.height = kFallbackSize;
    info.cameraBounds = {0, 0, static_cast<float>(kFallbackSize),
                         static_cast<float>(kFallbackSize)};
    info.start1 = {12, 12};
    // The four tiles share one white pixel, added under this path on the first call, and differ
    // only in their tint.
    auto cell = [](const char* path, Color c) {
        if (!Resources::LoadSprite(path)) {
            uint32_t white = 0xffffffffu;
            Resources::AddSprite(path, Sprite::Create(Texture::FromPixels(1, 1, &white), 1.f));
        }
        return MakeTile(path, c);
    };
    TilePtr grassA = cell("placeholder/cell", {0.36f, 0.62f, 0.3f, 1});
    TilePtr grassB = cell("placeholder/cell", {0.33f, 0.58f, 0.28f, 1});
    TilePtr sand = cell("placeholder/cell", {0.85f, 0.78f, 0.52f, 1});
    TilePtr water = cell("placeholder/cell", {0.2f, 0.45f, 0.7f, 1});
    Tilemap* ground = AddLayer(grid, "Ground", 1);
    Tilemap* lake = AddLayer(grid, "Obstacle2", 0);
    const float c = kFallbackSize / 2.f;
    for (int y = 0; y < kFallbackSize; ++y)
        for (int x = 0; x < kFallbackSize; ++x) {
            // Distance is taken from the cell's middle to the map's centre at 24. Cell (24, 24)
            // has d2 0.5 and is water, (30, 24) has 42.5 and is sand, (31, 24) has 56.5 and is
            // grass.
            float dx = static_cast<float>(x) + 0.5f - c, dy = static_cast<float>(y) + 0.5f - c;
            float d2 = dx * dx + dy * dy;
            if (d2 < 36)
                lake->SetTile({x, y, 0}, water);
            else if (d2 < 52)
                ground->SetTile({x, y, 0}, sand);
            else
                ground->SetTile({x, y, 0}, (x + y) % 2 ? grassA : grassB);
        }
}
}  // namespace

void BuildPlaceholderMatchScene(const std::string& mapFile) {
    auto* gridObj = GameObject::Create("Grid");
    gridObj->AddComponent<Grid>();
    MapInfo info;
    // The atlas is checked first, so without it the map file is not even read.
    bool haveAtlas = Resources::LoadAtlas("tiles") != nullptr;
    if (!haveAtlas || !LoadMap(mapFile, gridObj->transform(), info)) {
        FallbackMap(gridObj->transform(), info);
    }

    auto* boundsObj = GameObject::Create("CameraBounds");
    Rect b = info.cameraBounds;
    // The object sits at the rect's middle because the box is sized around its position.
    boundsObj->transform().SetPosition({b.x + b.w / 2, b.y + b.h / 2, 0});
    boundsObj->AddComponent<BoxCollider2D>()->SetSize({b.w, b.h});
    auto* bounds = boundsObj->AddComponent<CameraBounds>();

    auto* camObj = GameObject::Create("Main Camera");
    camObj->SetTag("MainCamera");
    // This may lie outside the bounds when the start is near an edge; CameraPanner::Start clamps
    // it.
    camObj->transform().SetPosition({info.start1.x + 4, info.start1.y - 1, -10});
    auto* cam = camObj->AddComponent<Camera>();
    cam->orthographicSize = 7;
    cam->backgroundColor = {0.16f, 0.36f, 0.5f, 1};
    auto* panner = camObj->AddComponent<CameraPanner>();
    panner->panSpeed = 1.f;
    panner->bounds = bounds;

    auto* banner = GameObject::Create("Title")->AddComponent<TitleBanner>();
    banner->title = "城堡前线";
    banner->hint = "按住右键拖动或单指滑动移动镜头　·　F11 切换全屏";
}
