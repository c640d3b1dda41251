// Sprites, materials and atlases by resource path.
//
// A path is resolved in this order:
//   1. Content/resources.json, a table of named resources the game loads by path:
//        { "Image/PlacementTile": { "sprite": "tiles/placement" },
//          "Image/OutlineMaterial": { "material": { "shader": "Sprites/Outline", ... } } }
//      A "sprite" entry names "<atlas>/<frame>"; a "material" entry holds Material's fields
//      (shader, color [r,g,b,a], outlineColor, outlineWidth).
//   2. "<atlas>/<frame>": frame <frame> of Content/sprites/<atlas>.json.
//   3. "<file>.png" under Content/: a whole image as one sprite (pivot at the centre).
// Results are cached: loading the same path twice gives the same pointer. A path that resolves to
// nothing is logged once ("Resource not found: <path>") and answers null.
#pragma once

#include <string>

#include "platform/Atlas.h"
#include "platform/Material.h"
#include "platform/Sprite.h"

namespace cf {

class Resources {
public:
    static SpritePtr LoadSprite(const std::string& path);
    // The same without the log line, for content checks that report a missing sprite their own
    // way.
    static SpritePtr FindSprite(const std::string& path);
    static MaterialPtr LoadMaterial(const std::string& path);
    // Content/sprites/<name>.json, cached.
    static AtlasPtr LoadAtlas(const std::string& name);

    template <class T>
    static auto Load(const std::string& path);

    // Makes `path` answer `sprite` (pictures made in code: placeholders, tests).
    static void AddSprite(const std::string& path, SpritePtr sprite);

    // Drops every cached resource, added ones too (tests; a content reload).
    static void Clear();

    // The start-up check: every sprite sheet of Content/sprites loads with its picture checked
    // (not decoded: see Texture), and every entry of Content/resources.json is well formed and
    // names a frame that exists. False at the first fault, with one line naming the file and the
    // key. The sheets stay cached.
    static bool CheckContent(std::string* error);
};

template <>
inline auto Resources::Load<Sprite>(const std::string& path) {
    return LoadSprite(path);
}
template <>
inline auto Resources::Load<Material>(const std::string& path) {
    return LoadMaterial(path);
}
template <>
inline auto Resources::Load<Atlas>(const std::string& path) {
    return LoadAtlas(path);
}

}  // namespace cf
