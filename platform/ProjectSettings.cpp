/*
 * Turns project.json into checked settings and keeps one shared copy for the whole program. Parse
 * and Load both run Read inside a ContentReader callback; Parse only returns its result, while
 * Load replaces the shared copy once the read has succeeded. Get loads on first use and hands out
 * that copy, which holds the default values if no load has succeeded.
 */
#include "platform/ProjectSettings.h"

#include <nlohmann/json.hpp>
#include <set>

#include "platform/ContentReader.h"
#include "platform/Debug.h"
#include "platform/PhysicsLayers.h"

namespace cf {

namespace {

using json = nlohmann::json;
using content::Fail;
using content::ReadText;
using content::RejectUnknownKeys;
using content::Require;

std::vector<std::string> ReadNames(const json& v, const std::string& path, size_t most) {
    if (!v.is_array() || v.empty() || v.size() > most)
        Fail(path, "must be a list of 1 to " + std::to_string(most) + " names");
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (size_t i = 0; i < v.size(); ++i) {
        std::string key = path + "[" + std::to_string(i) + "]";
        std::string name = ReadText(v[i], key);
        // Lookups by name stop at the first match, so a second entry of the same name could not be
        // reached.
        if (!seen.insert(name).second) Fail(key, "repeats \"" + name + "\"");
        out.push_back(std::move(name));
    }
    return out;
}

// The name becomes a path component under the user's data folder: nothing that could climb out
// of it or name another place.
std::string ReadFolderName(const json& v, const std::string& path) {
    std::string name = ReadText(v, path);
    // Refusing a leading dot also rules out "." and "..", and the loop below refuses slashes and
    // colons: "my.game-2" passes, "../x" fails at its first character.
    bool plain = name.front() != '.' && name.size() <= 64;
    for (char c : name)
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-');
    if (!plain) Fail(path, "must be a plain folder name (letters, digits, . _ -)");
    return name;
}

ProjectSettings Read(const json& j) {
    if (!j.is_object()) Fail("(file)", "must be an object");
    RejectUnknownKeys(
        j,
        {"windowTitle", "dataDirectory", "physicsLayers", "sortingLayers", "startingSortingLayers"},
        "");
    ProjectSettings s;
    s.windowTitle = ReadText(Require(j, "windowTitle", "windowTitle"), "windowTitle");
    s.dataDirectory = ReadFolderName(Require(j, "dataDirectory", "dataDirectory"), "dataDirectory");
    s.physicsLayers = ReadNames(Require(j, "physicsLayers", "physicsLayers"), "physicsLayers",
                                static_cast<size_t>(PhysicsLayers::kLayerCount));
    s.sortingLayers =
        ReadNames(Require(j, "sortingLayers", "sortingLayers"), "sortingLayers", 1000);
    const json& starting = Require(j, "startingSortingLayers", "startingSortingLayers");
    if (!starting.is_object()) Fail("startingSortingLayers", "must be an object");
    RejectUnknownKeys(starting, {"renderer", "tileMap", "worldText", "canvas"},
                      "startingSortingLayers.");
    // Searches s.sortingLayers, so that list must be filled before the first call. The lambda has
    // no value to return after Fail, so it relies on Fail not returning.
    auto layer = [&](const char* kind) {
        std::string key = std::string("startingSortingLayers.") + kind;
        std::string name = ReadText(Require(starting, kind, key), key);
        for (const auto& known : s.sortingLayers)
            if (known == name) return name;
        Fail(key, "no sorting layer \"" + name + "\"");
    };
    s.rendererSortingLayer = layer("renderer");
    s.tileMapSortingLayer = layer("tileMap");
    s.worldTextSortingLayer = layer("worldText");
    s.canvasSortingLayer = layer("canvas");
    return s;
}

// Failed keeps Get from reading the file again and logging the same error on each call; a direct
// Load may still try again and reach Loaded.
enum class State { NotTried, Loaded, Failed };

struct Current {
    State state = State::NotTried;
    ProjectSettings settings;
};

Current& C() {
    static Current c;
    return c;
}

}  // namespace

std::optional<ProjectSettings> ProjectSettings::Parse(const std::string& text,
                                                      const std::string& file, std::string* error) {
    std::optional<ProjectSettings> read;
    ContentReader reader(file, file);
    if (!reader.ReadText(
            text, [&](const json& j) { read = Read(j); }, error))
        return std::nullopt;
    return read;
}

bool ProjectSettings::Load(std::string* error) {
    Current& c = C();
    std::optional<ProjectSettings> read;
    if (!ContentReader::InContent("project.json")
             .Read([&](const json& j) { read = Read(j); }, error))
        read.reset();
    if (!read) {
        // A failed reload after a good load changes nothing: the earlier settings and the Loaded
        // state stay.
        if (c.state == State::NotTried) c.state = State::Failed;
        return false;
    }
    c.settings = std::move(*read);
    c.state = State::Loaded;
    return true;
}

const ProjectSettings& ProjectSettings::Get() {
    Current& c = C();
    if (c.state == State::NotTried) {
        std::string error;
        if (!Load(&error)) Debug::LogError(error);
    }
    // The reference is to the shared copy itself, so a later successful Load changes what its
    // holders see, and references into its lists may then dangle.
    return c.settings;
}

}  // namespace cf
