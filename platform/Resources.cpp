#include "platform/Resources.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

#include "platform/Debug.h"
#include "platform/Files.h"

namespace cf {

namespace {
struct Cache {
    bool tableLoaded = false;
    nlohmann::json table = nlohmann::json::object();
    std::unordered_map<std::string, AtlasPtr> atlases;
    std::set<std::string> missingAtlases;
    std::unordered_map<std::string, SpritePtr> sprites;
    std::unordered_map<std::string, MaterialPtr> materials;
    std::set<std::string> reported;
};
Cache& C() {
    static Cache c;
    return c;
}

void ReportMissing(const std::string& path) {
    if (C().reported.insert(path).second) Debug::LogError("Resource not found: " + path);
}

const nlohmann::json& Table() {
    Cache& c = C();
    if (c.tableLoaded) return c.table;
    c.tableLoaded = true;
    std::string file = FileSystem::Combine(Application::contentPath(), "resources.json");
    auto text = FileSystem::ReadAllText(file);
    if (!text) return c.table;  // no table: only direct atlas paths resolve
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Debug::LogError("Bad resource table " + file + ": not a JSON object");
        return c.table;
    }
    c.table = std::move(doc);
    return c.table;
}

const nlohmann::json* Entry(const std::string& path, const char* kind) {
    const auto& t = Table();
    auto it = t.find(path);
    if (it == t.end() || !it->is_object()) return nullptr;
    auto k = it->find(kind);
    return k == it->end() ? nullptr : &*k;
}

SpritePtr FromAtlasPath(const std::string& atlasAndFrame) {
    auto slash = atlasAndFrame.find('/');
    if (slash == std::string::npos) return nullptr;
    AtlasPtr atlas = Resources::LoadAtlas(atlasAndFrame.substr(0, slash));
    return atlas ? atlas->GetSprite(atlasAndFrame.substr(slash + 1)) : nullptr;
}

bool ReadColor(const nlohmann::json& j, Color& out) {
    if (!j.is_array() || j.size() < 3 || j.size() > 4) return false;
    for (auto& v : j)
        if (!v.is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
           j.size() == 4 ? j[3].get<float>() : 1.f};
    return true;
}
}  // namespace

AtlasPtr Resources::LoadAtlas(const std::string& name) {
    Cache& c = C();
    if (auto it = c.atlases.find(name); it != c.atlases.end()) return it->second;
    if (c.missingAtlases.count(name)) return nullptr;
    std::string file = FileSystem::Combine(
        FileSystem::Combine(Application::contentPath(), "sprites"), name + ".json");
    if (!FileSystem::Exists(file)) {
        c.missingAtlases.insert(name);
        return nullptr;
    }
    AtlasPtr atlas = Atlas::Load(file);
    if (!atlas) {
        c.missingAtlases.insert(name);
        return nullptr;
    }
    c.atlases[name] = atlas;
    return atlas;
}

SpritePtr Resources::FindSprite(const std::string& path) {
    Cache& c = C();
    if (auto it = c.sprites.find(path); it != c.sprites.end()) return it->second;
    SpritePtr s;
    if (const auto* e = Entry(path, "sprite"); e && e->is_string())
        s = FromAtlasPath(e->get<std::string>());
    if (!s) s = FromAtlasPath(path);
    if (!s && path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) {
        std::string file = FileSystem::Combine(Application::contentPath(), path);
        if (FileSystem::Exists(file)) s = Sprite::Create(Texture::Load(file));
    }
    if (s) c.sprites[path] = s;
    return s;
}

SpritePtr Resources::LoadSprite(const std::string& path) {
    SpritePtr s = FindSprite(path);
    if (!s) ReportMissing(path);
    return s;
}

MaterialPtr Resources::LoadMaterial(const std::string& path) {
    Cache& c = C();
    if (auto it = c.materials.find(path); it != c.materials.end()) return it->second;
    const auto* e = Entry(path, "material");
    if (!e || !e->is_object()) {
        ReportMissing(path);
        return nullptr;
    }
    std::string shader = "Sprites/Default";
    if (auto k = e->find("shader"); k != e->end()) {
        if (k->is_string())
            shader = k->get<std::string>();
        else
            Debug::LogError("Bad resource table entry " + path + ": key shader");
    }
    auto m = Material::FromShader(shader);
    m->name = path;
    if (auto k = e->find("color"); k != e->end() && !ReadColor(*k, m->color))
        Debug::LogError("Bad resource table entry " + path + ": key color");
    if (auto k = e->find("outlineColor"); k != e->end() && !ReadColor(*k, m->outlineColor))
        Debug::LogError("Bad resource table entry " + path + ": key outlineColor");
    if (auto k = e->find("outlineWidth"); k != e->end() && k->is_number())
        m->outlineWidth = k->get<float>();
    c.materials[path] = m;
    return m;
}

void Resources::AddSprite(const std::string& path, SpritePtr sprite) {
    C().sprites[path] = std::move(sprite);
}

void Resources::Clear() {
    C() = Cache{};
}

}  // namespace cf
