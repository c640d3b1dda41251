// A map in the Tiled JSON map format, read whole and checked: orthogonal, finite, tile layer data
// as plain arrays (Tiled's CSV format), embedded tilesets, tile and object layers (group layers
// are flattened), custom properties on the map and on objects.
//
// Positions are converted to world units: one cell (tilewidth x tileheight pixels) is one unit,
// the origin is the map's bottom-left corner and y grows upwards, while Tiled counts pixels from
// the top-left downwards. Tile layers are indexed by cell (x, y) the same way.
//
// Failures are reported as one line, "<file>: <what is wrong>", e.g.
//   "Content/maps/x.json: layer 'Ground': 'data' has 4095 entries, expected 4096".
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace cf {

struct TiledProperty {
    std::string type;   // "string", "int", "float", "bool", "color", "file", "object", "class"
    std::string text;   // string, color, file
    double number = 0;  // int, float, object
    bool boolean = false;
};

using TiledProperties = std::map<std::string, TiledProperty>;

struct TiledObject {
    int id = 0;
    std::string name;
    std::string type;  // `type`, else `class` (Tiled 1.9 saves the type under that key)
    bool point = false;
    // Tiled's anchor (a point, or a rectangle's top-left corner) in world units.
    Vector2 position;
    // The world box: x, y its lowest corner; zero size for a point.
    Rect bounds;
    TiledProperties properties;
};

class TiledMap {
public:
    struct TileLayer {
        std::string name;
        bool visible = true;
        std::vector<uint32_t> gids;  // by cell: index y * width + x; 0 is no tile
    };
    struct ObjectLayer {
        std::string name;
        bool visible = true;
        std::vector<TiledObject> objects;
    };

    // The most cells (width x height) a map may have: 512 x 512, twenty times the largest map.
    static constexpr int64_t kMaxCells = 512 * 512;

    // Reads and checks the file. On failure: null, and `error` (when given) holds one line
    // naming `displayName` (the path itself when empty).
    static std::shared_ptr<const TiledMap> Load(const std::string& path, std::string* error,
                                                const std::string& displayName = "");
    static std::shared_ptr<const TiledMap> Parse(const std::string& jsonText,
                                                 const std::string& displayName,
                                                 std::string* error);

    int width() const { return m_width; }          // cells
    int height() const { return m_height; }        // cells
    int tileWidth() const { return m_tileWidth; }  // pixels
    int tileHeight() const { return m_tileHeight; }

    const std::vector<TileLayer>& tileLayers() const { return m_tileLayers; }
    const std::vector<ObjectLayer>& objectLayers() const { return m_objectLayers; }
    // Null when absent.
    const TileLayer* FindTileLayer(const std::string& name) const;
    const ObjectLayer* FindObjectLayer(const std::string& name) const;
    const TiledProperties& properties() const { return m_properties; }

    // The gid in the cell (0 for none or outside the map).
    uint32_t GidAt(const TileLayer& layer, int x, int y) const;
    // The tile's name (its `type` in the tileset, else its index), "" for gid 0.
    const std::string& TileName(uint32_t gid) const;
    // Whether any layer mentions the name, for error messages that tell a wrong kind from a
    // missing layer.
    bool HasLayer(const std::string& name) const;

private:
    friend class TiledMapReader;
    int m_width = 0, m_height = 0, m_tileWidth = 0, m_tileHeight = 0;
    std::vector<TileLayer> m_tileLayers;
    std::vector<ObjectLayer> m_objectLayers;
    TiledProperties m_properties;
    std::vector<std::string> m_tileNames;    // by gid; [0] is ""
    std::vector<std::string> m_otherLayers;  // image layers and the like, kept by name only
};

}  // namespace cf
