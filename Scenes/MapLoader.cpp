/*
 * Turns a Tiled map file into a checked MapData, then builds its tile layers as scene objects.
 * Load makes the path, LoadPath parses the file, and FromTiled runs Read over the parsed map. Read
 * and its helpers stop at the first problem by calling Fail, which ContentReader::Run turns into a
 * null result and a message. BuildTilemaps looks layers up by name and depends on the checks Read
 * has made, and Wire hands the result to the manager.
 */
#include "Scenes/MapLoader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "Manager/TilemapManager.h"
#include "platform/ContentReader.h"
#include "platform/Files.h"
#include "platform/Grid.h"
#include "platform/TilemapRenderer.h"

namespace Scenes {

namespace {

using cf::content::Fail;
using cf::content::Quote;

// Answers a reference into props, so props must outlive the result. The type must match exactly,
// which lets each caller read the one value member (number, text or boolean) that belongs to the
// type it asked for.
const cf::TiledProperty& Property(const cf::TiledProperties& props, const std::string& name,
                                  const char* type, const std::string& where) {
    auto it = props.find(name);
    // Fail must not return: the lines below dereference it, which is the end iterator here.
    if (it == props.end()) Fail("", where + "property " + Quote(name) + " missing");
    if (it->second.type != type)
        Fail("",
             where + "property " + Quote(name) + " is " + it->second.type + ", expected " + type);
    return it->second;
}

// The value is held as a double. It is checked before the cast because converting a double outside
// the range of int is undefined behaviour.
int IntProperty(const cf::TiledProperties& p, const std::string& name, const std::string& where) {
    double n = Property(p, name, "int", where).number;
    // The map reader holds int properties to the range of an int; a map made in code may not.
    if (!cf::content::WholeIn(n, INT_MIN, INT_MAX))
        Fail("", where + "property " + Quote(name) + " is out of range");
    return static_cast<int>(n);
}
std::string StringProperty(const cf::TiledProperties& p, const std::string& name,
                           const std::string& where) {
    return Property(p, name, "string", where).text;
}

// A layer of this name but of another kind fails even when the layer is optional. Null comes back
// only for an absent optional layer, so callers that pass true use the result without a null test.
const cf::TiledMap::ObjectLayer* ObjectLayer(const cf::TiledMap& m, const std::string& name,
                                             bool required) {
    if (const auto* l = m.FindObjectLayer(name)) return l;
    if (m.HasLayer(name)) Fail("", "layer " + Quote(name) + " is not an object layer");
    if (required) Fail("", "layer " + Quote(name) + " missing");
    return nullptr;
}

// Prefix for messages about one object, e.g. "layer 'Trees': object 7: ". Callers append the
// complaint directly.
std::string Where(const std::string& layer, const cf::TiledObject& o) {
    return "layer " + Quote(layer) + ": object " + std::to_string(o.id) + ": ";
}

// Edges count as inside: on a map 40 wide, an object with x 39 and w 1 ends at 40 and passes,
// while x 39.5 ends at 40.5 and fails.
void CheckOnMap(const cf::TiledMap& m, const std::string& layer, const cf::TiledObject& o) {
    const cf::Rect& b = o.bounds;
    if (b.x < 0 || b.y < 0 || b.x + b.w > static_cast<float>(m.width()) ||
        b.y + b.h > static_cast<float>(m.height()))
        Fail("", Where(layer, o) + "lies outside the map");
}

void CheckType(const std::string& layer, const cf::TiledObject& o, const std::string& expected) {
    if (o.type != expected)
        Fail("", Where(layer, o) + "type is " + Quote(o.type) + ", expected " + Quote(expected));
}

// The spelling must match exactly, so "blue" fails.
std::string Side(const std::string& layer, const cf::TiledObject& o) {
    std::string side = StringProperty(o.properties, "side", Where(layer, o));
    if (side != "Blue" && side != "Red" && side != "Yellow" && side != "Purple")
        Fail("", Where(layer, o) + "side " + Quote(side) + " is not Blue, Red, Yellow or Purple");
    return side;
}

// The layer is optional: without it the list is empty. The bounds serve only the check; what is
// kept is the object's position, in file order.
std::vector<cf::Vector2> Points(const cf::TiledMap& m, const std::string& layer,
                                const std::string& type) {
    std::vector<cf::Vector2> out;
    if (const auto* l = ObjectLayer(m, layer, false))
        for (const auto& o : l->objects) {
            CheckType(layer, o, type);
            CheckOnMap(m, layer, o);
            out.push_back(o.position);
        }
    return out;
}

// Fills d step by step, so after a failure d is half filled; FromTiled then drops it.
void Read(const cf::TiledMap& m, MapData& d) {
    for (const char* name :
         {MapLoader::kGround, MapLoader::kObstacles[0], MapLoader::kObstacles[1],
          MapLoader::kObstacles[2], MapLoader::kBuildingArea, MapLoader::kPlacement}) {
        if (!m.FindTileLayer(name))
            Fail("",
                 "layer " + Quote(name) + (m.HasLayer(name) ? " is not a tile layer" : " missing"));
        // Two layers of one name would be ambiguous, since BuildTilemaps assigns by name and the
        // later one would replace the earlier. Tile layers with other names are not limited.
        auto same = [name](const cf::TiledMap::TileLayer& l) { return l.name == name; };
        if (std::count_if(m.tileLayers().begin(), m.tileLayers().end(), same) > 1)
            Fail("", "layer " + Quote(name) + " appears twice");
    }

    const auto& props = m.properties();
    d.MapID = IntProperty(props, "MapID", "map ");
    d.MapName = StringProperty(props, "MapName", "map ");
    d.Description = StringProperty(props, "Description", "map ");
    d.Preview = StringProperty(props, "Preview", "map ");
    d.Players = IntProperty(props, "Players", "map ");
    // With at least one player, the start position checks below also guarantee that startPositions
    // is not empty.
    if (d.Players < 1) Fail("", "map property 'Players' is " + std::to_string(d.Players));
    d.width = m.width();
    d.height = m.height();

    d.trees = Points(m, "Trees", "Tree");
    d.sheep = Points(m, "Sheep", "Sheep");
    d.goldMines = Points(m, "GoldMines", "GoldMine");

    if (const auto* l = ObjectLayer(m, "Buildings", false))
        for (const auto& o : l->objects) {
            if (o.type.empty()) Fail("", Where("Buildings", o) + "has no type");
            CheckOnMap(m, "Buildings", o);
            // There is no default: a building without a bool "completed" fails the map.
            bool completed =
                Property(o.properties, "completed", "bool", Where("Buildings", o)).boolean;
            d.buildings.push_back({o.type, Side("Buildings", o), completed, o.position});
        }
    if (const auto* l = ObjectLayer(m, "Units", false))
        for (const auto& o : l->objects) {
            if (o.type.empty()) Fail("", Where("Units", o) + "has no type");
            CheckOnMap(m, "Units", o);
            d.units.push_back({o.type, Side("Units", o), o.position});
        }

    // Start positions are named 1..N, each once, N being the map's player count.
    const auto* starts = ObjectLayer(m, "StartPositions", true);
    // Keyed by number, so the order of the objects in the file does not matter.
    std::map<int, cf::Vector2> byNumber;
    for (const auto& o : starts->objects) {
        CheckType("StartPositions", o, "StartPosition");
        CheckOnMap(m, "StartPositions", o);
        int n = 0;
        // One or two digits only, so stoi can neither throw nor overflow. Names such as "", "-1"
        // or "1a" leave n at 0 and fail the range test. "01" reads as 1 and so clashes with "1".
        bool number =
            !o.name.empty() && o.name.size() < 3 &&
            std::all_of(o.name.begin(), o.name.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (number) n = std::stoi(o.name);
        if (n < 1 || n > d.Players)
            Fail("", Where("StartPositions", o) + "name " + Quote(o.name) +
                         " is not a number from 1 to " + std::to_string(d.Players));
        if (!byNumber.emplace(n, o.position).second)
            Fail("", "layer 'StartPositions': start position " + o.name + " appears twice");
    }
    // The numbers are distinct and within 1 to Players, so an equal count proves that none is
    // missing: with 4 players, positions 1, 2 and 4 give 3 and fail.
    if (static_cast<int>(byNumber.size()) != d.Players)
        Fail("", "layer 'StartPositions' has " + std::to_string(byNumber.size()) +
                     " start positions, expected " + std::to_string(d.Players) +
                     " (map property 'Players')");
    // The map iterates in ascending order, which puts start position n at index n - 1.
    for (auto& [n, p] : byNumber) d.startPositions.push_back(p);

    const auto* camera = ObjectLayer(m, "CameraBounds", true);
    if (camera->objects.size() != 1)
        Fail("", "layer 'CameraBounds' has " + std::to_string(camera->objects.size()) +
                     " objects, expected one rectangle");
    const auto& c = camera->objects.front();
    if (c.point || c.bounds.w <= 0 || c.bounds.h <= 0)
        Fail("", Where("CameraBounds", c) + "is not a rectangle");
    // Bounds hold a centre and half sizes: x 2 and w 10 give centre 7 and extent 5. The match
    // scene doubles the extents to get the size back.
    d.cameraBounds = {{c.bounds.x + c.bounds.w * 0.5f, c.bounds.y + c.bounds.h * 0.5f, 0},
                      {c.bounds.w * 0.5f, c.bounds.h * 0.5f, 0}};
}

}  // namespace

std::shared_ptr<const MapData> MapLoader::Load(const std::string& file, std::string* error) {
    std::string path = cf::FileSystem::Combine(cf::Application::contentPath(), "maps/" + file);
    return LoadPath(path, "Content/maps/" + file, error);
}

std::shared_ptr<const MapData> MapLoader::LoadPath(const std::string& path,
                                                   const std::string& displayName,
                                                   std::string* error) {
    auto tiled = cf::TiledMap::Load(path, error, displayName);
    if (!tiled) return nullptr;
    return FromTiled(std::move(tiled), displayName, error);
}

// tiled must not be null, as it is dereferenced unchecked. It is attached to the data only once
// Read has accepted it.
std::shared_ptr<const MapData> MapLoader::FromTiled(std::shared_ptr<const cf::TiledMap> tiled,
                                                    const std::string& displayName,
                                                    std::string* error) {
    auto data = std::make_shared<MapData>();
    data->file = displayName;
    if (!cf::ContentReader("", displayName).Run([&] { Read(*tiled, *data); }, error))
        return nullptr;
    data->tiled = std::move(tiled);
    return data;
}

MapLayers MapLoader::BuildTilemaps(const MapData& map) {
    const cf::TiledMap& m = *map.tiled;
    MapLayers out;
    cf::SceneObject* grid = cf::SceneObject::Create("Grid");
    grid->AddComponent<cf::Grid>()->cellSize = {1, 1, 0};
    out.grid = grid;

    // One shared tile per tile kind.
    std::map<uint32_t, cf::TilePtr> tiles;
    // The cache lies outside the layer loop, so layers share tiles too.
    auto tileFor = [&](uint32_t gid) {
        auto it = tiles.find(gid);
        if (it != tiles.end()) return it->second;
        return tiles[gid] = cf::MakeTile("tiles/" + m.TileName(gid));
    };
    const cf::CellBounds whole{{0, 0, 0}, {m.width(), m.height(), 1}};
    int order = 0;
    for (const auto& layer : m.tileLayers()) {
        cf::SceneObject* g = cf::SceneObject::Create(layer.name);
        g->transform().SetParent(&grid->transform(), false);
        auto* tilemap = g->AddComponent<cf::Tilemap>();
        // Drawn in file order, as Tiled shows them; hidden layers too, since they are only
        // hidden in the editor and the game paints them (building area, placement).
        g->AddComponent<cf::TilemapRenderer>()->sortingOrder = order++;
        // The walkable layer spans the whole map even where its edge cells hold no tile.
        tilemap->SetCellBounds(whole);
        // A gid of 0 is Tiled's empty cell and sets no tile.
        for (int y = 0; y < m.height(); ++y)
            for (int x = 0; x < m.width(); ++x)
                if (uint32_t gid = m.GidAt(layer, x, y)) tilemap->SetTile({x, y, 0}, tileFor(gid));
        if (layer.name == kGround) out.ground = tilemap;
        if (layer.name == kBuildingArea) out.buildingArea = tilemap;
        if (layer.name == kPlacement) out.placement = tilemap;
    }
    // Goes by kObstacles rather than by file order, so Obstacle2 has index 2 even if the file
    // lists it first. An unmatched name still adds an empty entry, which keeps the later indices
    // in place.
    for (const char* name : kObstacles) {
        cf::Tilemap* found = nullptr;
        for (cf::SceneObject* child : grid->children())
            if (child->name() == name) found = child->GetComponent<cf::Tilemap>();
        out.obstacles.emplace_back(found);
    }
    return out;
}

void MapLoader::Wire(TilemapManager& manager, const MapLayers& layers) {
    manager.WalkableTilemap = layers.ground;
    manager.PlacementTilemap = layers.placement;
    manager.UnreachableTilemap = layers.obstacles;
    manager.BuildingAreaTilemap = layers.buildingArea;
}

}  // namespace Scenes
