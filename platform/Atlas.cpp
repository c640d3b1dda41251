#include "platform/Atlas.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/Debug.h"
#include "platform/Files.h"

namespace cf {

namespace {
bool Fail(const std::string& file, const std::string& key) {
    Debug::LogError("Bad atlas " + file + ": key " + key);
    return false;
}

bool ReadFrame(const std::string& file, const std::string& name, const nlohmann::json& f,
               const TexturePtr& tex, float ppu, Sprite& out) {
    for (const char* k : {"x", "y", "w", "h"})
        if (!f.contains(k) || !f[k].is_number()) return Fail(file, "frames." + name + "." + k);
    out.name = name;
    out.texture = tex;
    out.rect = {f["x"].get<float>(), f["y"].get<float>(), f["w"].get<float>(), f["h"].get<float>()};
    if (out.rect.w <= 0 || out.rect.h <= 0 || out.rect.x < 0 || out.rect.y < 0 ||
        out.rect.x + out.rect.w > static_cast<float>(tex->width()) ||
        out.rect.y + out.rect.h > static_cast<float>(tex->height()))
        return Fail(file, "frames." + name + " (rectangle outside the image)");
    out.pivot = {f.value("pivotX", 0.5f), f.value("pivotY", 0.5f)};
    out.opaque = tex->IsOpaque(static_cast<int>(out.rect.x), static_cast<int>(out.rect.y),
                               static_cast<int>(out.rect.w), static_cast<int>(out.rect.h));
    out.pixelsPerUnit = ppu;
    if (auto b = f.find("border"); b != f.end()) {
        if (!b->is_array() || b->size() != 4) return Fail(file, "frames." + name + ".border");
        out.border = {(*b)[0].get<float>(), (*b)[1].get<float>(), (*b)[2].get<float>(),
                      (*b)[3].get<float>()};
    }
    return true;
}
}  // namespace

std::shared_ptr<const Atlas> Atlas::Load(const std::string& jsonPath) {
    try {
        return LoadChecked(jsonPath);
    } catch (const nlohmann::json::exception& e) {
        Fail(jsonPath, std::string("(wrong type: ") + e.what() + ")");
        return nullptr;
    }
}

std::shared_ptr<const Atlas> Atlas::LoadChecked(const std::string& jsonPath) {
    auto text = FileSystem::ReadAllText(jsonPath);
    if (!text) {
        Debug::LogError("Missing atlas " + jsonPath);
        return nullptr;
    }
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Fail(jsonPath, "(not a JSON object)");
        return nullptr;
    }
    if (!doc.contains("image") || !doc["image"].is_string()) {
        Fail(jsonPath, "image");
        return nullptr;
    }
    if (!doc.contains("frames") || !doc["frames"].is_object()) {
        Fail(jsonPath, "frames");
        return nullptr;
    }
    namespace fs = std::filesystem;
    std::string imagePath = (fs::path(jsonPath).parent_path() / doc["image"].get<std::string>());
    TexturePtr tex = Texture::Load(imagePath);
    if (!tex) {
        Fail(jsonPath, "image (cannot read " + imagePath + ")");
        return nullptr;
    }
    float ppu = doc.value("pixelsPerUnit", 64.f);
    if (ppu <= 0) {
        Fail(jsonPath, "pixelsPerUnit");
        return nullptr;
    }

    auto atlas = std::make_shared<Atlas>();
    atlas->m_name = fs::path(jsonPath).stem().string();
    atlas->m_texture = tex;
    for (auto& [name, f] : doc["frames"].items()) {
        auto s = std::make_shared<Sprite>();
        if (!f.is_object() || !ReadFrame(jsonPath, name, f, tex, ppu, *s)) return nullptr;
        atlas->m_sprites.emplace(name, std::move(s));
    }
    if (auto clips = doc.find("clips"); clips != doc.end()) {
        if (!clips->is_object()) {
            Fail(jsonPath, "clips");
            return nullptr;
        }
        for (auto& [name, c] : clips->items()) {
            AtlasClip clip;
            clip.name = name;
            if (!c.is_object() || !c.contains("frames") || !c["frames"].is_array()) {
                Fail(jsonPath, "clips." + name + ".frames");
                return nullptr;
            }
            for (auto& fn : c["frames"]) {
                if (!fn.is_string()) {
                    Fail(jsonPath, "clips." + name + ".frames");
                    return nullptr;
                }
                auto it = atlas->m_sprites.find(fn.get<std::string>());
                if (it == atlas->m_sprites.end()) {
                    Fail(jsonPath, "clips." + name + ".frames (" + fn.get<std::string>() + ")");
                    return nullptr;
                }
                clip.frameNames.push_back(it->first);
                clip.frames.push_back(it->second);
            }
            clip.fps = c.value("fps", 10.f);
            clip.loop = c.value("loop", true);
            clip.data = std::make_shared<const nlohmann::json>(c);
            atlas->m_clips.emplace(name, std::move(clip));
        }
    }
    return atlas;
}

SpritePtr Atlas::GetSprite(const std::string& frame) const {
    auto it = m_sprites.find(frame);
    return it == m_sprites.end() ? nullptr : it->second;
}

const AtlasClip* Atlas::GetClip(const std::string& clip) const {
    auto it = m_clips.find(clip);
    return it == m_clips.end() ? nullptr : &it->second;
}

}  // namespace cf
