/*
 * Reads a sprite sheet description from JSON into a texture, named sprites and named clips. Load
 * runs the steps in the order they need each other: the texture gives the bounds for checking
 * frames, and the finished sprites are what clips refer to by name. Sprites are shared, so other
 * objects can keep a frame without keeping the atlas. Any fault makes the whole load return null.
 */
#include "platform/Atlas.h"

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/ContentReader.h"
#include "platform/Debug.h"

namespace cf {

namespace {
using content::Fail;
using nlohmann::json;

// `tex` must already be loaded, because its size bounds the rectangle.
void ReadFrame(const std::string& name, const json& f, const TexturePtr& tex, float ppu,
               Sprite& out) {
    const std::string key = "frames." + name;
    if (!f.is_object()) Fail(key, "must be an object");
    float rect[4];
    int i = 0;
    // The order of the keys fixes the slots: x, y, w, h land in rect[0] to rect[3].
    for (const char* k : {"x", "y", "w", "h"}) {
        auto v = f.find(k);
        if (v == f.end()) Fail(key + "." + k, "missing");
        rect[i++] = content::ReadNumber(*v, key + "." + k);
    }
    out.name = name;
    out.texture = tex;
    out.rect = {rect[0], rect[1], rect[2], rect[3]};
    // Touching the far edge is allowed: in an image 64 wide, x 48 with w 16 ends at 64 and passes,
    // while w 17 fails.
    if (out.rect.w <= 0 || out.rect.h <= 0 || out.rect.x < 0 || out.rect.y < 0 ||
        out.rect.x + out.rect.w > static_cast<float>(tex->width()) ||
        out.rect.y + out.rect.h > static_cast<float>(tex->height()))
        Fail(key, "rectangle outside the image");
    out.pivot = {f.value("pivotX", 0.5f), f.value("pivotY", 0.5f)};
    out.pixelsPerUnit = ppu;
    if (auto b = f.find("border"); b != f.end()) {
        if (!b->is_array() || b->size() != 4) Fail(key + ".border", "must be [l, b, r, t]");
        out.border = {content::ReadNumber((*b)[0], key + ".border"),
                      content::ReadNumber((*b)[1], key + ".border"),
                      content::ReadNumber((*b)[2], key + ".border"),
                      content::ReadNumber((*b)[3], key + ".border")};
    }
}

// Looks frames up through `atlas`, whose sprites must therefore be complete, while `out` is that
// same atlas's clip table. A frame may be listed repeatedly to hold it longer, and an empty list
// is accepted, so users of a clip must cope with zero frames.
void ReadClips(const json& clips, const Atlas& atlas, std::map<std::string, AtlasClip>& out) {
    if (!clips.is_object()) Fail("clips", "must be an object");
    for (auto& [name, c] : clips.items()) {
        const std::string key = "clips." + name + ".frames";
        AtlasClip clip;
        clip.name = name;
        if (!c.is_object() || !c.contains("frames") || !c["frames"].is_array())
            Fail(key, "must be a list of frame names");
        for (auto& fn : c["frames"]) {
            if (!fn.is_string()) Fail(key, "must be a list of frame names");
            SpritePtr sprite = atlas.GetSprite(fn.get<std::string>());
            if (!sprite) Fail(key, "no frame " + fn.get<std::string>());
            // Pushed together with the sprite, so frameNames[i] is always the name of frames[i].
            clip.frameNames.push_back(fn.get<std::string>());
            clip.frames.push_back(std::move(sprite));
        }
        clip.fps = c.value("fps", 10.f);
        clip.loop = c.value("loop", true);
        // Copies the clip's whole JSON object, so keys not read here remain available after the
        // document is gone.
        clip.data = std::make_shared<const json>(c);
        out.emplace(name, std::move(clip));
    }
}
}  // namespace

// Uses the path itself as the name shown in errors, and logs the failure that the other overload
// just returns.
std::shared_ptr<const Atlas> Atlas::Load(const std::string& jsonPath) {
    std::string error;
    auto atlas = Load(jsonPath, jsonPath, &error);
    if (!atlas) Debug::LogError(error);
    return atlas;
}

// `jsonPath` is used to open files and `shown` to name them in messages, so the two may differ.
// The atlas is filled in place by the callback; after a failure it may be half filled, and it is
// then dropped.
std::shared_ptr<const Atlas> Atlas::Load(const std::string& jsonPath, const std::string& shown,
                                         std::string* error) {
    namespace fs = std::filesystem;
    ContentReader reader(jsonPath, shown,
                         {"", "file not found", "cannot be read", "not a JSON object"});
    auto atlas = std::make_shared<Atlas>();
    atlas->m_name = fs::path(jsonPath).stem().string();
    auto read = [&](const json& doc) {
        if (!doc.is_object()) Fail("", "not a JSON object");
        if (!doc.contains("image") || !doc["image"].is_string())
            Fail("image", "must name the picture");
        if (!doc.contains("frames") || !doc["frames"].is_object())
            Fail("frames", "must be an object");
        float ppu = 64.f;
        if (auto p = doc.find("pixelsPerUnit"); p != doc.end())
            ppu = content::ReadNumber(*p, "pixelsPerUnit", "wrong type: must be a number");
        // Zero or a negative scale is refused here once for all frames, since each sprite gets
        // this same value.
        if (ppu <= 0) Fail("pixelsPerUnit", "must be above 0");

        // The picture is named as the sheet is: beside it.
        const std::string image = doc["image"].get<std::string>();
        std::string why;
        atlas->m_texture = Texture::Load((fs::path(jsonPath).parent_path() / image).string(), &why);
        if (!atlas->m_texture)
            Fail("image", "cannot read " + (fs::path(shown).parent_path() / image).string() + " (" +
                              why + ")");
        // Weak references, so that the work waiting for the pixels does not keep sprites alive
        // after their last user is gone.
        std::vector<std::weak_ptr<Sprite>> frames;
        for (auto& [name, f] : doc["frames"].items()) {
            auto s = std::make_shared<Sprite>();
            ReadFrame(name, f, atlas->m_texture, ppu, *s);
            // The window's copy of the sheet holds the frames' visible parts only.
            atlas->m_texture->AddFrame({static_cast<int>(std::lround(s->rect.x)),
                                        static_cast<int>(std::lround(s->rect.y)),
                                        static_cast<int>(std::lround(s->rect.w)),
                                        static_cast<int>(std::lround(s->rect.h))});
            // Has to come before the next line, which moves `s` away and leaves it empty.
            frames.push_back(s);
            atlas->m_sprites.emplace(name, std::move(s));
        }
        // Read from the pixels, which are decoded only when the sheet is first drawn.
        Sprite::FindOpaqueWhenDecoded(*atlas->m_texture, std::move(frames));
        // Clips are optional, and come after the loop above because they resolve names among its
        // sprites.
        if (auto clips = doc.find("clips"); clips != doc.end())
            ReadClips(*clips, *atlas, atlas->m_clips);
    };
    if (!reader.Read(read, error)) return nullptr;
    return atlas;
}

// Returns shared ownership, or null for an unknown name, which ReadClips turns into a load error.
SpritePtr Atlas::GetSprite(const std::string& frame) const {
    auto it = m_sprites.find(frame);
    return it == m_sprites.end() ? nullptr : it->second;
}

// Unlike GetSprite this returns a plain pointer into the atlas, valid only while the atlas lives.
// AnimationGraph::Load copies what it needs from it.
const AtlasClip* Atlas::GetClip(const std::string& clip) const {
    auto it = m_clips.find(clip);
    return it == m_clips.end() ? nullptr : &it->second;
}

}  // namespace cf
