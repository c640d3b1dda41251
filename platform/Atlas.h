// A sprite sheet: one PNG and a JSON file of named frames and animation clips, made by
// tools/sprites. JSON shape:
//   { "image": "units.png", "pixelsPerUnit": 64,
//     "frames": { "<name>": { "x", "y", "w", "h", "pivotX", "pivotY", ["border": [l, b, r, t]] } },
//     "clips":  { "<name>": { "frames": ["<frame>", ...], "fps": 10, "loop": true, ... } } }
// Frame rectangles are in pixels from the top-left of the PNG; pivots are fractions from the
// frame's left and bottom. Clip entries may carry more keys (frame events); `data` keeps them.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/Sprite.h"

namespace cf {

struct AtlasClip {
    std::string name;
    std::vector<std::string> frameNames;
    std::vector<SpritePtr> frames;
    float fps = 10.f;
    bool loop = true;
    std::shared_ptr<const nlohmann::json> data;  // the clip's whole JSON object
};

class Atlas {
public:
    // Reads `<dir>/<name>.json` and its image. Null on failure, with one log line naming the file
    // and the key that is missing or wrong.
    static std::shared_ptr<const Atlas> Load(const std::string& jsonPath);
    // The same without the log line: on failure `error` holds it, naming the file as `shown`
    // (and its image in the same way, "<folder of shown>/<image>").
    static std::shared_ptr<const Atlas> Load(const std::string& jsonPath, const std::string& shown,
                                             std::string* error);

    const std::string& name() const { return m_name; }
    const TexturePtr& texture() const { return m_texture; }
    SpritePtr GetSprite(const std::string& frame) const;  // null when absent
    const AtlasClip* GetClip(const std::string& clip) const;
    const std::map<std::string, SpritePtr>& sprites() const { return m_sprites; }
    const std::map<std::string, AtlasClip>& clips() const { return m_clips; }

private:
    std::string m_name;
    TexturePtr m_texture;
    std::map<std::string, SpritePtr> m_sprites;
    std::map<std::string, AtlasClip> m_clips;
};

using AtlasPtr = std::shared_ptr<const Atlas>;

}  // namespace cf
