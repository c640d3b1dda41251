// The game's names come from Content/project.json: the engine reads them there, checks them, and
// a fault names the file and the key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/Files.h"
#include "platform/PhysicsLayers.h"
#include "platform/ProjectSettings.h"
#include "platform/RenderSystem.h"
#include "platform/SortingLayer.h"
#include "platform/SpriteRenderer.h"
#include "platform/TilemapRenderer.h"
#include "platform/WorldText.h"
#include "platform/ui/Canvas.h"
#include "support/EngineFixture.h"

using namespace cf;
using json = nlohmann::json;

namespace {
// A valid project that the fault cases break in one place each. The folder name holds a hyphen, an
// underscore, a dot and a digit, so a stricter check on plain names would reject it.
json Good() {
    return json::parse(R"({
        "windowTitle": "Test Keep",
        "dataDirectory": "test-keep_2.0",
        "physicsLayers": ["Ground", "Walls"],
        "sortingLayers": ["Back", "Middle", "Front"],
        "startingSortingLayers": {"renderer": "Middle", "tileMap": "Back", "worldText": "Front",
                                  "canvas": "Front"}
    })");
}

// Restores an environment variable when it goes.
struct EnvGuard {
    std::string name;
    // Left empty when the variable was not set, which is different from set to an empty text and
    // is undone by unsetting it.
    std::optional<std::string> was;
    explicit EnvGuard(std::string n) : name(std::move(n)) {
        // Copies the value at once, because the text getenv points to may change with a later
        // setenv. It reads the member, as the parameter has been moved from.
        if (const char* v = std::getenv(name.c_str())) was = v;
    }
    // Runs at the end of the scope, also when a failed assertion returns early, so later tests see
    // the environment as it was.
    ~EnvGuard() {
        if (was)
            ::setenv(name.c_str(), was->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
};
}  // namespace

class ProjectSettingsTest : public EngineTest {};

TEST_F(ProjectSettingsTest, ReadsEveryName) {
    std::string error;
    // Parse works on text. The second argument is just the name to use in error messages, so no
    // file is needed.
    auto s = ProjectSettings::Parse(Good().dump(), "Content/project.json", &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->windowTitle, "Test Keep");
    EXPECT_EQ(s->dataDirectory, "test-keep_2.0");
    EXPECT_EQ(s->physicsLayers, (std::vector<std::string>{"Ground", "Walls"}));
    EXPECT_EQ(s->sortingLayers, (std::vector<std::string>{"Back", "Middle", "Front"}));
    // The keys under startingSortingLayers land in separate fields, one for each kind of
    // component.
    EXPECT_EQ(s->rendererSortingLayer, "Middle");
    EXPECT_EQ(s->tileMapSortingLayer, "Back");
    EXPECT_EQ(s->worldTextSortingLayer, "Front");
    EXPECT_EQ(s->canvasSortingLayer, "Front");
}

TEST_F(ProjectSettingsTest, AFaultNamesTheFileAndTheKey) {
    struct Case {
        const char* name;
        std::function<void(json&)> breakIt;
        const char* line;  // the start of the error line after the file name
    };
    // A case may cause a second fault: repeating Back at index 2 also removes Front, on which
    // worldText and canvas start. The repeat is expected in the error, so the list is checked
    // before the starting layers.
    const std::vector<Case> cases = {
        {"no title", [](json& j) { j.erase("windowTitle"); }, "windowTitle: missing"},
        {"empty title", [](json& j) { j["windowTitle"] = ""; }, "windowTitle: must be"},
        {"climbing folder", [](json& j) { j["dataDirectory"] = "../elsewhere"; },
         "dataDirectory: must be a plain folder name"},
        {"nested folder", [](json& j) { j["dataDirectory"] = "a/b"; }, "dataDirectory: must be"},
        {"hidden folder", [](json& j) { j["dataDirectory"] = ".keep"; }, "dataDirectory: must be"},
        {"absolute folder", [](json& j) { j["dataDirectory"] = "/tmp"; }, "dataDirectory: must be"},
        {"no layers", [](json& j) { j["physicsLayers"] = json::array(); },
         "physicsLayers: must be a list of 1 to 32"},
        {"33 layers",
         [](json& j) {
             j["physicsLayers"] = json::array();
             // The names L0 to L32 all differ, so the count of 33, one over the limit, is the sole
             // fault.
             for (int i = 0; i < 33; ++i) j["physicsLayers"].push_back("L" + std::to_string(i));
         },
         "physicsLayers: must be a list of 1 to 32"},
        {"layer not text", [](json& j) { j["physicsLayers"][1] = 7; },
         "physicsLayers[1]: must be a non-empty text"},
        {"repeated sorting layer", [](json& j) { j["sortingLayers"][2] = "Back"; },
         "sortingLayers[2]: repeats \"Back\""},
        {"start on no layer", [](json& j) { j["startingSortingLayers"]["tileMap"] = "Nope"; },
         "startingSortingLayers.tileMap: no sorting layer \"Nope\""},
        {"start missing", [](json& j) { j["startingSortingLayers"].erase("canvas"); },
         "startingSortingLayers.canvas: missing"},
        {"unknown start", [](json& j) { j["startingSortingLayers"]["sprite"] = "Back"; },
         "startingSortingLayers.sprite: unknown key"},
        {"unknown key", [](json& j) { j["title"] = "x"; }, "title: unknown key"},
        {"not an object", [](json& j) { j = json::array(); }, "(file): must be an object"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so one fault does not carry into the next.
        json j = Good();
        c.breakIt(j);
        std::string error;
        EXPECT_FALSE(ProjectSettings::Parse(j.dump(), "Content/project.json", &error)) << c.name;
        // A match at position 0 means the error starts with this text. The rest of the wording may
        // change without breaking the test.
        EXPECT_EQ(error.rfind(std::string("Content/project.json: ") + c.line, 0), 0u)
            << c.name << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(ProjectSettings::Parse("{ nope", "Content/project.json", &error));
    // A fault in the file as a whole has no key to name, so (file) takes the key's place.
    EXPECT_EQ(error, "Content/project.json: (file): not valid JSON");
}

// What the engine names comes from the game's file, and a failed reload keeps it.
TEST_F(ProjectSettingsTest, TheEngineUsesTheGamesFile) {
    std::string error;
    ASSERT_TRUE(ProjectSettings::Load(&error)) << error;
    auto text =
        FileSystem::ReadAllText(FileSystem::Combine(Application::contentPath(), "project.json"));
    ASSERT_TRUE(text);
    // The file is parsed here a second time, apart from the engine, so the expectations follow the
    // real content and hold when the game renames or adds layers.
    json file = json::parse(*text);

    const auto& layers = file["physicsLayers"];
    // A layer's position in the list is its number, and the lookup has to work in both directions.
    for (size_t i = 0; i < layers.size(); ++i) {
        EXPECT_EQ(PhysicsLayers::Index(layers[i].get<std::string>()), static_cast<int>(i));
        EXPECT_EQ(PhysicsLayers::Name(static_cast<int>(i)), layers[i].get<std::string>());
    }
    // The first number past the end of the list has no name.
    EXPECT_EQ(PhysicsLayers::Name(static_cast<int>(layers.size())), "");
    EXPECT_EQ(SortingLayer::Names(), file["sortingLayers"].get<std::vector<std::string>>());
    const auto& start = file["startingSortingLayers"];
    // New components take their starting layer when they are created, so the settings have to be
    // loaded before this.
    EXPECT_EQ(SceneObject::Create("s")->AddComponent<SpriteRenderer>()->sortingLayerName,
              start["renderer"]);
    EXPECT_EQ(SceneObject::Create("t")->AddComponent<TilemapRenderer>()->sortingLayerName,
              start["tileMap"]);
    EXPECT_EQ(SceneObject::Create("w")->AddComponent<WorldText>()->sortingLayerName,
              start["worldText"]);
    EXPECT_EQ(SceneObject::Create("c")->AddComponent<Canvas>()->sortingLayerName, start["canvas"]);
    EXPECT_EQ(RenderSystem::Options{}.title, file["windowTitle"]);
    {
        // The guards save the old values before the changes below, and the block ends right after
        // the check so the variables are restored early.
        EnvGuard data("CASTLEFRONT_DATA_DIR"), xdg("XDG_DATA_HOME");
        ::unsetenv("CASTLEFRONT_DATA_DIR");
        ::setenv("XDG_DATA_HOME", "/nowhere/share", 1);
        // Just the path's text is compared, so the folder need not exist.
        EXPECT_EQ(Application::persistentDataPath(),
                  "/nowhere/share/" + file["dataDirectory"].get<std::string>());
    }

    namespace fs = std::filesystem;
    // The process number keeps test runs going on at the same time out of each other's folder.
    fs::path empty = fs::temp_directory_path() / ("cf-no-project-" + std::to_string(::getpid()));
    fs::create_directories(empty);
    // Points the engine at a folder without a project.json, so the next load has nothing to read.
    Application::SetContentPath(empty.string());
    EXPECT_FALSE(ProjectSettings::Load(&error));
    Application::SetContentPath("");
    fs::remove_all(empty);
    // The message names the file by its usual project path, not by the temporary folder.
    EXPECT_EQ(error, "Content/project.json: (file): missing or unreadable");
    // The failed load must not have cleared the settings from the first one. Index 1 is used, so
    // the game's list needs at least two layers.
    EXPECT_EQ(PhysicsLayers::Index(layers[1].get<std::string>()), 1);
}
