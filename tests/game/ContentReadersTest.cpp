// Every reader of a JSON content file answers a number beyond a double, and a file cut short,
// with its one line naming the file: never an abort, never more than one line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "Manager/AudioManager.h"
#include "Object/EffectCatalog.h"
#include "Object/Pointer.h"
#include "Scenes/MapLoader.h"
#include "Unit/UnitCatalog.h"
#include "platform/AnimationGraph.h"
#include "platform/Atlas.h"
#include "platform/Files.h"
#include "platform/Resources.h"
#include "platform/TiledMap.h"
#include "support/EngineFixture.h"

using namespace cf;
namespace fs = std::filesystem;

// Gives a test its own content folder in the system's temporary directory and points the content
// path at it. Resources and AnimationGraph keep what they have read, so they are emptied before
// and after; otherwise a reader could answer from an earlier test's content.
class ContentReadersTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id keeps test processes running side by side out of each other's folders.
        dir = fs::temp_directory_path() / ("cf_readers_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        // An ofstream creates a file but no folder, so a missing subfolder would leave the bad
        // file unwritten.
        for (const char* sub : {"units", "animations", "objects", "sprites", "maps", "sounds"})
            fs::create_directories(dir / sub);
        Application::SetContentPath(dir.string());
        Resources::Clear();
        AnimationGraph::ClearCache();
    }
    void TearDown() override {
        Application::SetContentPath("");
        Resources::Clear();
        AnimationGraph::ClearCache();
        EffectCatalog::Clear();
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    fs::path dir;
};

TEST_F(ContentReadersTest, ANumberBeyondADoubleOrACutFileIsOneLineNamingTheFile) {
    struct Reader {
        // Serves twice: as the path to write and as the text the error has to contain.
        const char* file;  // under the content folder
        std::function<bool(std::string*)> read;
    };
    const std::string maps = (dir / "maps" / "x.json").string();
    const std::string sounds = (dir / "sounds" / "sounds.json").string();
    // The lambdas bring different signatures to one shape; !! turns a returned pointer or handle
    // into a plain success flag.
    const Reader readers[] = {
        {"units/warrior.json",
         [](std::string* e) { return !!UnitCatalog::LoadFile("warrior", e); }},
        {"effects.json", [](std::string* e) { return EffectCatalog::Load(e); }},
        {"objects/pointer.json", [](std::string* e) { return !!Pointer::LoadTemplate(e); }},
        {"animations/blood.json",
         [](std::string* e) { return !!AnimationGraph::Load("blood", "", e); }},
        {"sprites/x.json",
         [this](std::string* e) {
             // Atlas takes the real path and a separate display name. The name ends in
             // sprites/x.json, so the search for the file's name in the error still matches.
             return !!Atlas::Load((dir / "sprites" / "x.json").string(), "Content/sprites/x.json",
                                  e);
         }},
        {"resources.json", [](std::string* e) { return Resources::CheckContent(e); }},
        {"maps/x.json", [](std::string* e) { return !!Scenes::MapLoader::Load("x.json", e); }},
        {"sounds/sounds.json",
         [sounds](std::string* e) { return !!AudioManager::ReadSoundList(sounds, *e); }},
    };
    // A double ends near 1.8e308, so 1e400 overflows, once as the root value and once inside an
    // object. The third text stops within an array.
    for (const char* text : {"1e400", "{\"width\": 1e400}", "{\"width\": [1, 2"}) {
        for (const Reader& r : readers) {
            // The temporary stream closes at the end of this statement, so the text is on disk
            // before the reader opens the file.
            std::ofstream(dir / r.file, std::ios::trunc) << text;
            std::string error;
            EXPECT_FALSE(r.read(&error)) << r.file << " " << text;
            EXPECT_NE(error.find(r.file), std::string::npos) << error;
            EXPECT_NE(error.find("JSON"), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
            // Leaves the folder without bad files, so the next reader can only complain about its
            // own.
            fs::remove(dir / r.file);
        }
    }
}
