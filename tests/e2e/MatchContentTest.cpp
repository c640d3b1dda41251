// The real program on broken content and on every map: a content fault stops it with one line
// naming the file and what is wrong; every map scene draws.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {
// Runs the built program as a child process and judges it by its exit code, its error output and,
// for the maps, its screenshot. The fault tests make a damaged copy of the content folder, point
// the program at it through an environment variable and expect exit code 1 with a single line
// naming the fault; the map test gives no folder and expects 0. BrokenContent and EditJson prepare
// a copy, Castlefront runs the program on it, and Lines drops the noise before the lines are
// counted.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct ProgramResult {
    int code = -1;
    std::string err;
};

// The process id keeps test programs running side by side out of each other's files. Calling this
// again when the folder exists changes nothing.
fs::path WorkDir() {
    fs::path d = fs::temp_directory_path() / ("cf-content-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
}

ProgramResult Castlefront(const std::string& args, const fs::path& contentDir = {}) {
    // Each run in this process gets its own error file: err0.txt, err1.txt and so on.
    static int n = 0;
    fs::path err = WorkDir() / ("err" + std::to_string(n++) + ".txt");
    std::string env = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ";
    if (!contentDir.empty()) env += "CASTLEFRONT_CONTENT_DIR='" + contentDir.string() + "' ";
    // CF_CASTLEFRONT is a string literal macro, joined here to its neighbours. The single quotes
    // let paths hold spaces; the paths themselves must not contain a single quote.
    std::string cmd = env + "'" CF_CASTLEFRONT "' " + args + " >/dev/null 2>'" + err.string() + "'";
    // std::system gives a wait status, not the exit code: on Linux an exit with 1 comes back as
    // 256, and WEXITSTATUS turns it into 1. A program killed by a signal yields -1 or the shell's
    // 128 plus the signal number, so a crash is not mistaken for an orderly stop with code 1.
    int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(err)};
}

// A private copy of the game's content with one fault put in.
fs::path BrokenContent(const std::string& name,
                       const std::function<void(const fs::path&)>& breakIt) {
    fs::path dir = WorkDir() / name;
    // The recursive copy reports an error on files that already exist, so leftovers of an earlier
    // run go first.
    fs::remove_all(dir);
    fs::copy(fs::path(CF_SOURCE_DIR) / "Content", dir, fs::copy_options::recursive);
    breakIt(dir);
    return dir;
}

void EditJson(const fs::path& file, const std::function<void(nlohmann::json&)>& edit) {
    auto j = nlohmann::json::parse(Slurp(file));
    edit(j);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program is started.
    std::ofstream(file) << j.dump(1);
}

// ALSA can write its own complaints to the same error stream on a machine without sound; they and
// empty lines must not count against the one line allowed.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.rfind("ALSA lib", 0) != 0) out.push_back(line);
    return out;
}
}  // namespace

TEST(MatchContentTest, AFaultInTheContentStopsTheProgramWithOneLineNamingTheFile) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> breakIt;
        const char* file;  // what the line must name
        const char* what;  // and a word of what is wrong
    };
    std::vector<Case> cases = {
        {"no-ground",
         [](const fs::path& d) {
             EditJson(d / "maps/twin_fords.json", [](nlohmann::json& j) {
                 auto& layers = j["layers"];
                 for (auto it = layers.begin(); it != layers.end(); ++it)
                     if ((*it)["name"] == "Ground") {
                         // The erase makes the iterator invalid, so the loop is left at once.
                         layers.erase(it);
                         break;
                     }
             });
         },
         "Content/maps/twin_fords.json", "Ground"},
        {"missing-map", [](const fs::path& d) { fs::remove(d / "maps/four_keeps.json"); },
         "Content/maps/four_keeps.json", "not found"},
        {"bad-list", [](const fs::path& d) { std::ofstream(d / "maps/maps.json") << "{ nope"; },
         "Content/maps/maps.json", ""},
        {"bad-unit",
         [](const fs::path& d) {
             EditJson(d / "units/warrior.json",
                      [](nlohmann::json& j) { j["stats"]["MaxHealth"] = "lots"; });
         },
         "Content/units/warrior.json", "MaxHealth"},
        {"sheet-frame-outside",
         [](const fs::path& d) {
             EditJson(d / "sprites/buildings.json",
                      [](nlohmann::json& j) { j["frames"].begin().value()["x"] = 100000; });
         },
         "Content/sprites/buildings.json", "outside the image"},
        {"table-names-no-frame",
         [](const fs::path& d) {
             // The frame name is the wrong part, but the line must name the table entry that asks
             // for it.
             EditJson(d / "resources.json", [](nlohmann::json& j) {
                 j["Image/PlacementTile"]["sprite"] = "tiles/no_such_frame";
             });
         },
         "Content/resources.json", "Image/PlacementTile"},
        {"effect-clip-missing",
         [](const fs::path& d) {
             EditJson(d / "animations/blood.json",
                      [](nlohmann::json& j) { j["states"][0]["clip"] = "no_such_clip"; });
         },
         "Content/animations/blood.json", "no_such_clip"},
        {"sound-list-short",
         [](const fs::path& d) {
             EditJson(d / "sounds/sounds.json", [](nlohmann::json& j) { j.erase("bgm"); });
         },
         "sounds/sounds.json", "bgm"},
        {"preview-missing",
         [](const fs::path& d) { fs::remove(d / "maps/twin_fords_preview.png"); },
         "Content/maps/maps.json", "[1].Preview"},
        {"bad-settings",
         [](const fs::path& d) {
             EditJson(d / "project.json",
                      [](nlohmann::json& j) { j["startingSortingLayers"]["canvas"] = "Nope"; });
         },
         "Content/project.json", "startingSortingLayers.canvas"},
        {"no-settings", [](const fs::path& d) { fs::remove(d / "project.json"); },
         "Content/project.json", "missing"},
        {"flat-footprint",
         [](const fs::path& d) {
             EditJson(d / "actions/buildings.json", [](nlohmann::json& j) {
                 // The list becomes the JSON array [0, 2], so the zero is at index 0, the place
                 // the line must name.
                 j["tower"]["BuildingSize"] = {0, 2};
             });
         },
         "Content/actions/buildings.json", "tower.BuildingSize[0]"},
        {"no-icon",
         [](const fs::path& d) {
             EditJson(d / "actions/training.json",
                      [](nlohmann::json& j) { j["monk"]["Icon"] = "ui/portrait_nobody"; });
         },
         "Content/actions/training.json", "monk.Icon"},
        {"weightless-castle",
         [](const fs::path& d) {
             EditJson(d / "structures/structures.json",
                      [](nlohmann::json& j) { j["castle"]["stats"]["MaxHealth"] = 0; });
         },
         "Content/structures/structures.json", "castle.stats.MaxHealth"},
        {"tower-of-nobody",
         [](const fs::path& d) {
             EditJson(d / "structures/structures.json",
                      [](nlohmann::json& j) { j["tower"]["tower"]["unit"] = "ghost"; });
         },
         "Content/structures/structures.json", "tower.tower.unit"},
        {"one-start",
         [](const fs::path& d) {
             // Both indices count from zero: the second map in the list loses its second start.
             EditJson(d / "maps/maps.json",
                      [](nlohmann::json& j) { j[1]["PlayerPositions"].erase(1); });
         },
         "Content/maps/maps.json", "[1].PlayerPositions"},
    };
    for (auto& c : cases) {
        ProgramResult r = Castlefront("--headless --frames 2", BrokenContent(c.name, c.breakIt));
        EXPECT_EQ(r.code, 1) << c.name << ": " << r.err;
        auto lines = Lines(r.err);
        // An ASSERT because lines[0] is read next; when it fails, the test ends and the remaining
        // cases are not run.
        ASSERT_EQ(lines.size(), 1u) << c.name << ": " << r.err;
        EXPECT_NE(lines[0].find(c.file), std::string::npos) << c.name << ": " << lines[0];
        EXPECT_NE(lines[0].find(c.what), std::string::npos) << c.name << ": " << lines[0];
    }
}

TEST(MatchContentTest, AnEffectPictureTheSheetsLackStopsTheProgramWithOneLine) {
    // The magic explosion's resting picture; its clip's frames stay.
    ProgramResult r = Castlefront(
        "--headless --frames 2", BrokenContent("no-magic-picture", [](const fs::path& d) {
            EditJson(d / "sprites/effects.json",
                     [](nlohmann::json& j) { j["frames"].erase("magic_explosion"); });
        }));
    EXPECT_EQ(r.code, 1) << r.err;
    auto lines = Lines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_NE(lines[0].find("Content/sprites/effects.json"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("magic_explosion"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("MagicExplosion"), std::string::npos) << lines[0];
}

// Every file of the shipped content, relative to the folder ("sprites/tiles.png").
std::vector<std::string> ContentFiles() {
    const fs::path root = fs::path(CF_SOURCE_DIR) / "Content";
    std::vector<std::string> files;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() != ".md")
            files.push_back(e.path().lexically_relative(root).generic_string());
    // Directory iteration has no set order; sorting keeps the list of tests the same from run to
    // run.
    std::sort(files.begin(), files.end());
    return files;
}

class ContentFileTest : public testing::TestWithParam<std::string> {};

// A copy of the content made of links to the real files, but for one file cut to half its size.
TEST_P(ContentFileTest, ACutFileStopsTheProgramWithOneLineNamingIt) {
    const fs::path real = fs::path(CF_SOURCE_DIR) / "Content";
    const fs::path dir = WorkDir() / "cut" / "Content";
    fs::remove_all(dir.parent_path());
    for (const std::string& file : ContentFiles()) {
        fs::create_directories((dir / file).parent_path());
        if (file != GetParam()) {
            // Links save copying the whole content once for each file. The cut file must be a real
            // one, since writing through a link would change the shipped content.
            fs::create_symlink(real / file, dir / file);
            continue;
        }
        std::string bytes = Slurp(real / file);
        // Integer division: a file of 1001 bytes keeps its first 500.
        std::ofstream(dir / file, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    ProgramResult r = Castlefront("--headless --frames 2", dir);
    // Removed before the checks, so a failed ASSERT leaves no folder behind.
    fs::remove_all(dir.parent_path());
    EXPECT_EQ(r.code, 1) << r.err;
    auto lines = Lines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    // Named as it was read: the folder was moved, the file's place in it stays.
    EXPECT_NE(lines[0].find(GetParam()), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(EveryFile, ContentFileTest, testing::ValuesIn(ContentFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // GoogleTest allows only letters, digits and underscores in a
                             // parameter's name, so "sprites/tiles.png" becomes sprites_tiles_png.
                             // Two paths that differ only in punctuation would give the same name,
                             // which it rejects.
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(MatchContentTest, EveryMapSceneDrawsItsMap) {
    auto list = nlohmann::json::parse(Slurp(fs::path(CF_SOURCE_DIR) / "Content/maps/maps.json"));
    // The list may be a bare array or an object holding it under "maps".
    if (list.is_object()) list = list["maps"];
    ASSERT_GE(list.size(), 4u);
    for (size_t i = 0; i < list.size(); ++i) {
        // The map scenes are numbered from 2 in the order of the list, so four maps are scenes 2
        // to 5.
        int scene = 2 + static_cast<int>(i);
        fs::path shot = WorkDir() / ("map" + std::to_string(scene) + ".png");
        ProgramResult r = Castlefront("--headless --frames 30 --scene " + std::to_string(scene) +
                                      " --screenshot '" + shot.string() + "'");
        ASSERT_EQ(r.code, 0) << "scene " << scene << ": " << r.err;
        SDL_Surface* raw = IMG_Load(shot.string().c_str());
        ASSERT_NE(raw, nullptr) << "scene " << scene;
        // In RGBA32 the bytes lie in memory as red, green, blue, alpha on any machine, so the copy
        // into rgba below can be read by index.
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        // Grass, water, trees and text make a picture of many colours, mostly not the
        // camera's background.
        std::set<uint32_t> colours;
        size_t background = 0, total = 0;
        for (int y = 0; y < s->h; y += 3)
            for (int x = 0; x < s->w; x += 3) {
                // The pitch counts bytes and may be more than four times the width, so the row is
                // found in bytes before the cast to pixels.
                uint32_t px = reinterpret_cast<const uint32_t*>(
                    static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
                colours.insert(px);
                uint8_t rgba[4];
                std::memcpy(rgba, &px, 4);
                if (std::abs(rgba[0] - 41) <= 2 && std::abs(rgba[1] - 107) <= 2 &&
                    std::abs(rgba[2] - 140) <= 2)
                    ++background;
                ++total;
            }
        SDL_FreeSurface(s);
        EXPECT_GT(colours.size(), 200u) << "scene " << scene;
        // Written as a product to avoid integer division: fewer than a quarter of the sampled
        // pixels may be background.
        EXPECT_LT(background * 4, total) << "scene " << scene;
    }
}
