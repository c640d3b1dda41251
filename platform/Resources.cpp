/*
 * Resolves resource paths to atlases, sprites and materials and keeps the results in one
 * process-wide cache. A sprite request goes through the cache, the JSON table, an atlas frame and
 * a loose image in turn, stopping at the first that answers. The table and the atlases are read
 * from disk on first need. Loading is lenient, logging a bad material field and carrying on, while
 * the start-up check goes over the same data strictly and stops at the first fault. Both fill the
 * same cache, so what the check has read is not read again.
 */
#include "platform/Resources.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

#include "platform/ContentReader.h"
#include "platform/Debug.h"
#include "platform/Files.h"

namespace cf {

namespace {
// Failed lookups are remembered for atlases only. A sprite or material that did not resolve is
// looked up again at the next request, and `reported` just keeps its log line from repeating.
struct Cache {
    bool tableLoaded = false;
    nlohmann::json table = nlohmann::json::object();
    std::unordered_map<std::string, AtlasPtr> atlases;
    std::set<std::string> missingAtlases;
    std::unordered_map<std::string, SpritePtr> sprites;
    std::unordered_map<std::string, MaterialPtr> materials;
    std::set<std::string> reported;
};
// Built on the first call, so it is ready even for code that runs during static initialisation.
Cache& C() {
    static Cache c;
    return c;
}

void ReportMissing(const std::string& path) {
    if (C().reported.insert(path).second) Debug::LogError("Resource not found: " + path);
}

const ContentReader::FileWords kTableWords = {"", "file not found", "cannot be read",
                                              "not valid JSON", true};

const nlohmann::json& Table() {
    Cache& c = C();
    if (c.tableLoaded) return c.table;
    // Set before reading, so an absent or broken table is tried once and then stays an empty
    // object in which lookups find nothing.
    c.tableLoaded = true;
    ContentReader reader = ContentReader::InContent("resources.json", kTableWords);
    if (!FileSystem::Exists(reader.path())) return c.table;  // no table: only atlas paths resolve
    std::string error;
    auto keep = [&](const nlohmann::json& doc) {
        if (!doc.is_object()) content::Fail("", "not a JSON object");
        c.table = doc;
    };
    if (!reader.Read(keep, &error)) Debug::LogError(error);
    return c.table;
}

// The pointer leads into the cached table, so it must not be held across Clear or CheckContent,
// which replace that table.
const nlohmann::json* Entry(const std::string& path, const char* kind) {
    const auto& t = Table();
    auto it = t.find(path);
    if (it == t.end() || !it->is_object()) return nullptr;
    auto k = it->find(kind);
    return k == it->end() ? nullptr : &*k;
}

// Splits at the first slash: "tiles/a/b" means frame "a/b" of atlas "tiles". A path without a
// slash gives null.
SpritePtr FromAtlasPath(const std::string& atlasAndFrame) {
    auto slash = atlasAndFrame.find('/');
    if (slash == std::string::npos) return nullptr;
    AtlasPtr atlas = Resources::LoadAtlas(atlasAndFrame.substr(0, slash));
    return atlas ? atlas->GetSprite(atlasAndFrame.substr(slash + 1)) : nullptr;
}

// Writes `out` only once every element has passed, so a caller's default colour survives a bad
// value. [1, 0.5, 0] gets alpha 1.
bool ReadColor(const nlohmann::json& j, Color& out) {
    if (!j.is_array() || j.size() < 3 || j.size() > 4) return false;
    for (auto& v : j)
        if (!v.is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
           j.size() == 4 ? j[3].get<float>() : 1.f};
    return true;
}

// One entry of the table: {"sprite": "<atlas>/<frame>"} or {"material": {...}}.
void CheckEntry(const std::string& path, const nlohmann::json& e) {
    using content::Fail;
    if (!e.is_object() || e.size() != 1 || !(e.contains("sprite") || e.contains("material")))
        Fail(path, "must be {\"sprite\": ...} or {\"material\": {...}}");
    if (auto s = e.find("sprite"); s != e.end()) {
        if (!s->is_string()) Fail(path + ".sprite", "must be \"<atlas>/<frame>\"");
        if (!FromAtlasPath(s->get<std::string>()))
            Fail(path + ".sprite", "no frame " + s->get<std::string>());
        return;
    }
    // The entry has exactly one key and it was not "sprite", so "material" is present; indexing a
    // const JSON object by an absent key would be undefined behaviour.
    const nlohmann::json& m = e["material"];
    const std::string at = path + ".material";
    if (!m.is_object()) Fail(at, "must be an object");
    content::RejectUnknownKeys(m, {"shader", "color", "outlineColor", "outlineWidth"}, at + ".");
    if (auto k = m.find("shader"); k != m.end())
        if (!k->is_string() || !Material::IsKnownShader(k->get<std::string>()))
            Fail(at + ".shader", "no shader " + k->dump());
    Color unused;
    for (const char* key : {"color", "outlineColor"})
        if (auto k = m.find(key); k != m.end() && !ReadColor(*k, unused))
            Fail(at + "." + key, "must be [r, g, b] or [r, g, b, a]");
    if (auto k = m.find("outlineWidth"); k != m.end())
        content::ReadNumber(*k, at + ".outlineWidth");
}
}  // namespace

AtlasPtr Resources::LoadAtlas(const std::string& name) {
    Cache& c = C();
    if (auto it = c.atlases.find(name); it != c.atlases.end()) return it->second;
    if (c.missingAtlases.count(name)) return nullptr;
    const std::string relative = "sprites/" + name + ".json";
    const std::string file = FileSystem::Combine(Application::contentPath(), relative);
    // Quiet on purpose of the lookup order: FindSprite tries "art/hero.png" as frame "hero.png" of
    // atlas "art" before it tries the image file, so an absent sheet is an ordinary outcome.
    if (!FileSystem::Exists(file)) {
        c.missingAtlases.insert(name);
        return nullptr;
    }
    std::string error;
    AtlasPtr atlas = Atlas::Load(file, "Content/" + relative, &error);
    if (!atlas) {
        Debug::LogError(error);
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
    // Also reached when the table has an entry whose frame did not resolve.
    if (!s) s = FromAtlasPath(path);
    if (!s && path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) {
        std::string file = FileSystem::Combine(Application::contentPath(), path);
        if (FileSystem::Exists(file)) s = Sprite::Create(Texture::Load(file));
    }
    // Misses are not stored, so a path can still resolve later, for example once its image file
    // exists.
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
    // Stored even when a field was bad, so those log lines come once per path until Clear. Callers
    // share this one material, and a change made through it shows for all of them.
    c.materials[path] = m;
    return m;
}

// Replaces whatever the path answered before. A null sprite is stored too, and FindSprite then
// returns it without trying the table or the files.
void Resources::AddSprite(const std::string& path, SpritePtr sprite) {
    C().sprites[path] = std::move(sprite);
}

// Also forgets the missing atlases and the reported paths, so the next requests go back to disk
// and may log again.
void Resources::Clear() {
    C() = Cache{};
}

bool Resources::CheckContent(std::string* error) {
    namespace fs = std::filesystem;
    Cache& c = C();
    const fs::path sheets = fs::path(Application::contentPath()) / "sprites";
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code passed, a folder that cannot be opened yields no entries instead of
    // throwing.
    for (const auto& e : fs::directory_iterator(sheets, ec))
        if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());  // the first fault is the same on every machine
    for (const std::string& name : names) {
        if (c.atlases.count(name)) continue;
        const std::string relative = "sprites/" + name + ".json";
        AtlasPtr atlas = Atlas::Load(FileSystem::Combine(Application::contentPath(), relative),
                                     "Content/" + relative, error);
        if (!atlas) return false;
        c.atlases[name] = atlas;
        // An earlier request may have marked this name missing; erasing it keeps a name from being
        // both loaded and missing.
        c.missingAtlases.erase(name);
    }

    // Comes after the sheets, so sprite entries are checked against atlases that are already
    // cached.
    ContentReader reader = ContentReader::InContent("resources.json", kTableWords);
    auto check = [&](const nlohmann::json& doc) {
        if (!doc.is_object()) content::Fail("", "not a JSON object");
        for (auto& [path, entry] : doc.items()) CheckEntry(path, entry);
        // Reached after the entries have been checked; setting the flag as well keeps Table() from
        // reading the file again.
        c.table = doc;
        c.tableLoaded = true;
    };
    return reader.Read(check, error);
}

}  // namespace cf
