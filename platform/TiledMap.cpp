/*
 * Turns a map saved as JSON by the Tiled editor into a TiledMap that the game can query by layer
 * name, cell and tile id. Load and Parse hand the parsed document to a short-lived TiledMapReader,
 * which checks each value as it copies it into the map; the first fault ends the read with a
 * message naming its place, and the caller gets null. Map size comes first, then tile names, then
 * layers, because each later step checks itself against the earlier ones. Rows and object
 * positions are turned over on the way in, so everything stored has y growing upwards from the
 * bottom of the map.
 */
#include "platform/TiledMap.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/ContentReader.h"

namespace cf {

namespace {

using json = nlohmann::json;

using content::Fail;
using content::Quote;

// Every line of a map names its place in its own words ("layer 'Ground': key 'width' ..."),
// so faults carry no separate key.
const ContentReader::FileWords kWords = {"", "file not found", "cannot be read", "not valid JSON",
                                         true};

// The reference returned points into the document, so it lasts only as long as that does. The
// helpers here rely on Fail not returning: the line after it would otherwise read through the end
// iterator.
const json& Key(const json& obj, const char* key, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) Fail("", where + "key " + Quote(key) + " missing");
    return *it;
}

// Refuses zero, negatives, fractions and anything above 1 << 20 (1,048,576). The range is checked
// as int64_t before the narrowing to int, so a huge number cannot wrap into a plausible one.
int PositiveInt(const json& obj, const char* key, const std::string& where) {
    const json& v = Key(obj, key, where);
    if (!v.is_number_integer() || v.get<int64_t>() <= 0 || v.get<int64_t>() > 1 << 20)
        Fail("", where + "key " + Quote(key) + " is not a positive whole number");
    return v.get<int>();
}

std::string String(const json& obj, const char* key, const std::string& where) {
    const json& v = Key(obj, key, where);
    if (!v.is_string()) Fail("", where + "key " + Quote(key) + " is not a string");
    return v.get<std::string>();
}

// A missing key gives an empty string, the same as one written as "", but a key of the wrong kind
// is still a fault.
std::string OptionalString(const json& obj, const char* key, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return {};
    if (!it->is_string()) Fail("", where + "key " + Quote(key) + " is not a string");
    return it->get<std::string>();
}

// A missing optional number reads as 0, which is how an object without a width or height gets no
// size. The limit test is written as a negated <= so that a NaN would fail it too.
double Number(const json& obj, const char* key, const std::string& where, bool required) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        if (required) Fail("", where + "key " + Quote(key) + " missing");
        return 0;
    }
    if (!it->is_number()) Fail("", where + "key " + Quote(key) + " is not a number");
    double v = it->get<double>();
    // Positions become floats and ids ints: a larger number would not survive the cast.
    if (!(std::abs(v) <= std::numeric_limits<float>::max()))
        Fail("", where + "key " + Quote(key) + " is out of range");
    return v;
}

bool OptionalBool(const json& obj, const char* key, const std::string& where, bool fallback) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (!it->is_boolean()) Fail("", where + "key " + Quote(key) + " is not true or false");
    return it->get<bool>();
}

const json& Array(const json& obj, const char* key, const std::string& where) {
    const json& v = Key(obj, key, where);
    if (!v.is_array()) Fail("", where + "key " + Quote(key) + " is not an array");
    return v;
}

// Reads the custom properties of a map or an object. The type decides which field is filled:
// boolean for bool, number for int, object and float, text for the rest. No "properties" key
// simply gives an empty set.
TiledProperties ReadProperties(const json& owner, const std::string& where) {
    TiledProperties out;
    auto it = owner.find("properties");
    if (it == owner.end()) return out;
    if (!it->is_array()) Fail("", where + "key 'properties' is not an array");
    for (const json& p : *it) {
        if (!p.is_object()) Fail("", where + "a property is not an object");
        std::string name = String(p, "name", where + "property: ");
        std::string at = where + "property " + Quote(name) + ": ";
        TiledProperty prop;
        // A property without a type is taken as a string, so its value must then be one.
        prop.type = p.contains("type") ? String(p, "type", at) : "string";
        const json& value = Key(p, "value", at);
        if (prop.type == "bool") {
            if (!value.is_boolean()) Fail("", at + "value is not true or false");
            prop.boolean = value.get<bool>();
        } else if (prop.type == "int" || prop.type == "object") {
            // A value written 3.0 is refused here, since the JSON library counts it as a float; a
            // "float" property takes both 3 and 3.0.
            if (!value.is_number_integer()) Fail("", at + "value is not a whole number");
            // Tiled's whole numbers are ints; the game casts them so.
            if (!content::WholeIn(value.get<double>(), INT_MIN, INT_MAX))
                Fail("", at + "value is out of range");
            prop.number = value.get<double>();
        } else if (prop.type == "float") {
            if (!value.is_number()) Fail("", at + "value is not a number");
            prop.number = value.get<double>();
        } else if (prop.type == "class") {
            // A class value can be a nested object, so it is kept as JSON text rather than taken
            // apart.
            prop.text = value.dump();
        } else {
            // Reached by strings and by any type not named above: their value has to be a JSON
            // string and is kept unchanged.
            if (!value.is_string()) Fail("", at + "value is not a string");
            prop.text = value.get<std::string>();
        }
        // emplace leaves the first entry in place when the name is taken, so its result is what
        // reveals a duplicate.
        if (!out.emplace(name, prop).second) Fail("", where + "property " + Quote(name) + " twice");
    }
    return out;
}

}  // namespace

// Fills the map it is given and holds only a reference to it, so the map must outlive the reader.
// A fault can leave the map half filled; Load and Parse then drop it.
class TiledMapReader {
public:
    explicit TiledMapReader(TiledMap& map) : m(map) {}

    void Read(const json& doc) {
        if (!doc.is_object()) Fail("", "not a JSON object");
        // A missing type reads as "" and so fails the same test as a wrong one.
        if (OptionalString(doc, "type", "") != "map") Fail("", "key 'type' is not \"map\"");
        if (String(doc, "orientation", "") != "orthogonal")
            Fail("", "key 'orientation' is not \"orthogonal\"");
        if (OptionalBool(doc, "infinite", "", false))
            Fail("", "infinite maps are not supported (key 'infinite' is true)");
        // Each side is at most 2^20, so the product can reach 2^40: too much for an int, hence the
        // 64-bit multiplication in the limit check below.
        m.m_width = PositiveInt(doc, "width", "");
        m.m_height = PositiveInt(doc, "height", "");
        // Before any layer is read: each cell becomes a path-finding node and a tile of six
        // maps, so a map beyond the limit would cost minutes of start-up and gigabytes.
        if (static_cast<int64_t>(m.m_width) * m.m_height > TiledMap::kMaxCells)
            Fail("", "a map of " + std::to_string(m.m_width) + " x " + std::to_string(m.m_height) +
                         " cells is larger than the " + std::to_string(TiledMap::kMaxCells) +
                         " cells a map may have");
        // Both are sure to be above zero after this, which ReadObjectLayer needs when it divides
        // pixels by them.
        m.m_tileWidth = PositiveInt(doc, "tilewidth", "");
        m.m_tileHeight = PositiveInt(doc, "tileheight", "");
        m.m_properties = ReadProperties(doc, "map ");
        // Must come before the layers: each cell's id is checked against the tile names gathered
        // here.
        ReadTilesets(Array(doc, "tilesets", ""));
        ReadLayers(Array(doc, "layers", ""));
    }

private:
    // Builds one list of names indexed by global tile id. Tilesets of 3 and 2 tiles must have
    // firstgid 1 and 4, and give the list "", "0", "1", "2", "0", "1"; a type "wall" on tile 1 of
    // the second replaces entry 4 + 1 = 5.
    void ReadTilesets(const json& sets) {
        // Entry 0 stands for the empty cell, so real tiles start at 1 and the first tileset must
        // have firstgid 1.
        m.m_tileNames.assign(1, "");
        for (const json& ts : sets) {
            if (!ts.is_object()) Fail("", "a tileset is not an object");
            std::string name = OptionalString(ts, "name", "tileset: ");
            std::string where = "tileset " + Quote(name) + ": ";
            if (ts.contains("source"))
                Fail("", where + "external tilesets are not supported (key 'source')");
            int first = PositiveInt(ts, "firstgid", where);
            int count = PositiveInt(ts, "tilecount", where);
            // The ids have to follow on without gap or overlap, in file order, because the list's
            // size is the next free id.
            if (static_cast<size_t>(first) != m.m_tileNames.size())
                Fail("", where + "key 'firstgid' is " + std::to_string(first) + ", expected " +
                             std::to_string(m.m_tileNames.size()));
            // A tile is named by its number within its own tileset until a type is found for it,
            // so such names can repeat across tilesets.
            for (int i = 0; i < count; ++i) m.m_tileNames.push_back(std::to_string(i));
            auto tiles = ts.find("tiles");
            if (tiles == ts.end()) continue;
            if (!tiles->is_array()) Fail("", where + "key 'tiles' is not an array");
            for (const json& t : *tiles) {
                if (!t.is_object()) Fail("", where + "a tile is not an object");
                double id = Number(t, "id", where + "tile: ", true);
                if (!content::WholeIn(id, 0, count - 1))
                    Fail("", where + "tile id " + t["id"].dump() + " is outside the tileset");
                std::string type = OptionalString(t, "type", where);
                // The name may stand under either key; "type" wins when both are filled.
                if (type.empty()) type = OptionalString(t, "class", where);
                if (!type.empty())
                    m.m_tileNames[static_cast<size_t>(first + static_cast<int>(id))] = type;
            }
        }
    }

    // Goes through the layers in file order and calls itself for groups, so layers inside a group
    // land in the same lists as those outside. The group's own name is not kept. Layers of any
    // other type leave only their name, for HasLayer.
    void ReadLayers(const json& layers) {
        for (const json& l : layers) {
            if (!l.is_object()) Fail("", "a layer is not an object");
            std::string name = String(l, "name", "layer: ");
            std::string type = String(l, "type", "layer " + Quote(name) + ": ");
            std::string where = "layer " + Quote(name) + ": ";
            if (type == "tilelayer")
                ReadTileLayer(l, name, where);
            else if (type == "objectgroup")
                ReadObjectLayer(l, name, where);
            else if (type == "group")
                ReadLayers(Array(l, "layers", where));
            else
                m.m_otherLayers.push_back(name);
        }
    }

    // Accepts only plain arrays of ids that cover the whole map. The format checks come before the
    // data is touched, so an unsupported encoding is reported as such and not as a missing array.
    void ReadTileLayer(const json& l, const std::string& name, const std::string& where) {
        if (l.contains("chunks")) Fail("", where + "chunked (infinite) layers are not supported");
        std::string encoding = OptionalString(l, "encoding", where);
        if (!encoding.empty() && encoding != "csv")
            Fail("", where + "encoding " + Quote(encoding) + " is not supported; save as CSV");
        if (l.contains("compression") && !OptionalString(l, "compression", where).empty())
            Fail("", where + "compressed layers are not supported; save as CSV");
        if (PositiveInt(l, "width", where) != m.m_width ||
            PositiveInt(l, "height", where) != m.m_height)
            Fail("", where + "size differs from the map's " + std::to_string(m.m_width) + " x " +
                         std::to_string(m.m_height));
        // The count must match exactly, since the loop below indexes the array by cell without
        // further checks.
        const json& data = Array(l, "data", where);
        size_t cells = static_cast<size_t>(m.m_width) * static_cast<size_t>(m.m_height);
        if (data.size() != cells)
            Fail("", where + "'data' has " + std::to_string(data.size()) + " entries, expected " +
                         std::to_string(cells));
        TiledMap::TileLayer layer;
        layer.name = name;
        layer.visible = OptionalBool(l, "visible", where, true);
        layer.gids.assign(cells, 0);
        for (size_t i = 0; i < cells; ++i) {
            const json& v = data[i];
            // Checked as a double before the cast, so a negative entry is refused rather than
            // wrapping to a large id. Flipped tiles use the high bits, which is why the full
            // 32-bit range is let through: 2147483653 (0x80000005) becomes tile 5.
            if (!v.is_number_integer() || v.get<double>() < 0 || v.get<double>() > UINT32_MAX)
                Fail("", where + "'data' entry " + std::to_string(i) + " is not a tile id");
            // The top bits are Tiled's flip flags; a flipped tile is still the tile.
            uint32_t gid = static_cast<uint32_t>(v.get<uint64_t>()) & 0x1FFFFFFFu;
            if (gid >= m.m_tileNames.size())
                Fail("", where + "tile id " + std::to_string(gid) + " is in no tileset");
            int col = static_cast<int>(i % static_cast<size_t>(m.m_width));
            int row = static_cast<int>(i / static_cast<size_t>(m.m_width));
            // On a map 4 wide and 3 high, entry 1 is column 1 of the top row: y = 3 - 1 - 0 = 2,
            // so it is stored at 2 * 4 + 1 = 9.
            int y = m.m_height - 1 - row;  // row 0 is the top of the map
            layer.gids[static_cast<size_t>(y) * static_cast<size_t>(m.m_width) +
                       static_cast<size_t>(col)] = gid;
        }
        m.m_tileLayers.push_back(std::move(layer));
    }

    // Converts objects from pixels with y down to cells with y up. Sizes may be left out,
    // positions and ids may not.
    void ReadObjectLayer(const json& l, const std::string& name, const std::string& where) {
        TiledMap::ObjectLayer layer;
        layer.name = name;
        layer.visible = OptionalBool(l, "visible", where, true);
        const float tw = static_cast<float>(m.m_tileWidth), th = static_cast<float>(m.m_tileHeight);
        const float h = static_cast<float>(m.m_height);
        for (const json& o : Array(l, "objects", where)) {
            if (!o.is_object()) Fail("", where + "an object is not an object");
            TiledObject obj;
            double id = Number(o, "id", where + "object: ", true);
            // Checked before the cast, as a double outside int's range has no defined conversion.
            if (!content::WholeIn(id, 0, INT_MAX))
                Fail("", where + "object: key 'id' is not a whole number from 0 to " +
                             std::to_string(INT_MAX));
            obj.id = static_cast<int>(id);
            std::string at = where + "object " + std::to_string(obj.id) + ": ";
            obj.name = OptionalString(o, "name", at);
            obj.type = OptionalString(o, "type", at);
            if (obj.type.empty()) obj.type = OptionalString(o, "class", at);
            obj.point = OptionalBool(o, "point", at, false);
            float px = static_cast<float>(Number(o, "x", at, true));
            float py = static_cast<float>(Number(o, "y", at, true));
            float pw = static_cast<float>(Number(o, "width", at, false));
            float ph = static_cast<float>(Number(o, "height", at, false));
            if (pw < 0 || ph < 0) Fail("", at + "negative size");
            // A point has no extent, whatever size the file gives, so its bounds shrink to its
            // position.
            if (obj.point) pw = ph = 0;
            // The position is the object's x, y in the file, while the bounds start at the lower
            // edge, hence the added height. With 32-pixel tiles on a map 10 high, y 64 and height
            // 32 give a position at 10 - 2 = 8 and bounds from 10 - 3 = 7, one cell tall.
            obj.position = {px / tw, h - py / th};
            obj.bounds = {px / tw, h - (py + ph) / th, pw / tw, ph / th};
            obj.properties = ReadProperties(o, at);
            layer.objects.push_back(std::move(obj));
        }
        m.m_objectLayers.push_back(std::move(layer));
    }

    TiledMap& m;
};

// Messages name the file by displayName, or by its path when that is empty. The map is handed out
// only after a complete read, and as const, so holders can share it.
std::shared_ptr<const TiledMap> TiledMap::Load(const std::string& path, std::string* error,
                                               const std::string& displayName) {
    ContentReader reader(path, displayName.empty() ? path : displayName, kWords);
    auto map = std::make_shared<TiledMap>();
    if (!reader.Read([&](const json& doc) { TiledMapReader(*map).Read(doc); }, error))
        return nullptr;
    return map;
}

// The same reading from text already in memory; there is no path to fall back on, so displayName
// is used as given.
std::shared_ptr<const TiledMap> TiledMap::Parse(const std::string& jsonText,
                                                const std::string& displayName,
                                                std::string* error) {
    ContentReader reader("", displayName, kWords);
    auto map = std::make_shared<TiledMap>();
    if (!reader.ReadText(
            jsonText, [&](const json& doc) { TiledMapReader(*map).Read(doc); }, error))
        return nullptr;
    return map;
}

// Names are not required to be unique: the first match in file order is returned, or null. The
// pointer leads into the map's own list, so the map must be kept alive while it is used.
const TiledMap::TileLayer* TiledMap::FindTileLayer(const std::string& name) const {
    for (auto& l : m_tileLayers)
        if (l.name == name) return &l;
    return nullptr;
}

const TiledMap::ObjectLayer* TiledMap::FindObjectLayer(const std::string& name) const {
    for (auto& l : m_objectLayers)
        if (l.name == name) return &l;
    return nullptr;
}

// Also true for layers whose contents were not read, so a caller can tell a layer of the wrong
// kind from one that is absent.
bool TiledMap::HasLayer(const std::string& name) const {
    if (FindTileLayer(name) || FindObjectLayer(name)) return true;
    for (auto& n : m_otherLayers)
        if (n == name) return true;
    return false;
}

// y counts from the bottom row. Outside the map the answer is 0, the same as for an empty cell.
// The layer must belong to this map, because the bounds and the row width are the map's.
uint32_t TiledMap::GidAt(const TileLayer& layer, int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    return layer
        .gids[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
}

const std::string& TiledMap::TileName(uint32_t gid) const {
    // Static, so that a reference to it stays valid after the call. An unknown id and the empty
    // cell 0 both give an empty name.
    static const std::string none;
    return gid < m_tileNames.size() ? m_tileNames[gid] : none;
}

}  // namespace cf
