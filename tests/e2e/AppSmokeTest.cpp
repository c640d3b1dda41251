#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {
using cftest::ProgramRun;
using cftest::Slurp;

// Runs the program with `args` (already shell-quoted), capturing its exit code and output.
ProgramRun Castlefront(const std::string& args, const std::string& prefix = "") {
    return cftest::RunProgram(CF_CASTLEFRONT, args, prefix);
}

fs::path TempFile(const std::string& name) {
    return fs::temp_directory_path() / ("cf-e2e-" + std::to_string(::getpid()) + "-" + name);
}

struct Picture {
    int w = 0, h = 0;
    size_t distinctColours = 0;
    double commonestShare = 1;  // share of the most frequent colour
};

Picture Inspect(const fs::path& png) {
    Picture p;
    SDL_Surface* raw = IMG_Load(png.string().c_str());
    if (!raw) return p;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    p.w = s->w;
    p.h = s->h;
    std::map<uint32_t, size_t> counts;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                            y * s->pitch);
        for (int x = 0; x < s->w; ++x) ++counts[row[x]];
    }
    size_t most = 0;
    for (auto& [c, k] : counts) most = std::max(most, k);
    p.distinctColours = counts.size();
    p.commonestShare = static_cast<double>(most) / (static_cast<double>(s->w) * s->h);
    SDL_FreeSurface(s);
    return p;
}
}  // namespace

TEST(AppSmokeTest, HeadlessRunWritesAScreenshotOfTheMatch) {
    fs::path shot = TempFile("shot.png");
    fs::remove(shot);
    ProgramRun r = Castlefront("--headless --scene 2 --frames 120 --seed 5 --screenshot '" +
                               shot.string() + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(fs::exists(shot));
    Picture p = Inspect(shot);
    EXPECT_EQ(p.w, 1920);
    EXPECT_EQ(p.h, 1080);
    // A drawn map, sprites and text, not a cleared screen.
    EXPECT_GT(p.distinctColours, 200u);
    EXPECT_LT(p.commonestShare, 0.5);
    fs::remove(shot);
}

TEST(AppSmokeTest, SameSeedGivesTheSameFrame) {
    fs::path a = TempFile("a.png"), b = TempFile("b.png");
    for (const fs::path& f : {a, b}) {
        ProgramRun r = Castlefront("--headless --scene 2 --frames 30 --seed 11 --screenshot '" +
                                   f.string() + "'");
        ASSERT_EQ(r.code, 0) << r.err;
    }
    EXPECT_EQ(Slurp(a), Slurp(b));
    fs::remove(a);
    fs::remove(b);
}

TEST(AppSmokeTest, BadArgumentsGetOneClearLineAndExitCodeTwo) {
    struct Case {
        const char* args;
        const char* mentions;
    };
    const Case cases[] = {
        {"--bogus", "--bogus"},
        {"--frames", "--frames"},
        {"--frames abc", "abc"},
        {"--frames 0", "--frames"},
        {"--frames 12x", "12x"},
        {"--seed -1", "--seed"},
        {"--scene 99", "99"},
        {"--screenshot", "--screenshot"},
        {"--opponents", "--opponents"},
        {"--opponents hard,dragon", "dragon"},
        {"--opponents hard,,easy", "hard,,easy"},
        {"--opponents hard,hard,hard,hard", "at most three"},
    };
    for (const Case& c : cases) {
        ProgramRun r = Castlefront(std::string("--headless ") + c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.args << ": " << r.err;
    }
    ProgramRun help = Castlefront("--help");
    EXPECT_EQ(help.code, 0);
    for (const char* flag :
         {"--headless", "--frames", "--seed", "--scene", "--screenshot", "--opponents"})
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
}

// The opponents a command-line match is started with play: their first sites go down at once,
// which the digest of every unit sees; all of them None is the match without the option.
TEST(AppSmokeTest, OpponentsFromTheCommandLinePlayTheMatch) {
    auto digest = [](const std::string& opponents) {
        ProgramRun r = Castlefront("--headless --scene 5 --frames 60 --digest " + opponents);
        EXPECT_EQ(r.code, 0) << opponents << ": " << r.err;
        return r.out;
    };
    const std::string none = digest("");
    EXPECT_FALSE(none.empty());
    EXPECT_EQ(digest("--opponents none,none,none"), none);
    EXPECT_NE(digest("--opponents hard"), none);
    EXPECT_NE(digest("--opponents easy,hard,medium"), digest("--opponents hard"));
}

TEST(AppSmokeTest, AScreenshotThatCannotBeWrittenIsRefusedBeforeTheRun) {
    fs::path dir = TempFile("shots");
    fs::create_directories(dir / "taken.png");
    std::ofstream(dir / "plain") << "a file, not a folder";
    struct Case {
        fs::path target;
        const char* mentions;
    };
    const Case cases[] = {
        {dir / "missing" / "shot.png", "missing"},
        {dir / "plain" / "shot.png", "plain"},
        {dir / "taken.png", "taken.png"},
    };
    for (const Case& c : cases) {
        ProgramRun r =
            Castlefront("--headless --frames 30 --screenshot '" + c.target.string() + "'");
        EXPECT_EQ(r.code, 2) << c.target;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.target << ": " << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.target << ": " << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "missing"));
    fs::remove_all(dir);
}

TEST(AppSmokeTest, AWindowWithNoDisplayIsOneLineAndAFailureNotAnEndlessInvisibleRun) {
    fs::path runtime = TempFile("runtime");
    fs::create_directories(runtime);
    // No X, no Wayland: SDL falls back to its offscreen driver. Asking for the dummy driver by
    // name is the same to a player: nothing to look at.
    const std::string noDisplay =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
        "XDG_RUNTIME_DIR='" +
        runtime.string() + "' timeout 120";
    for (const std::string& prefix : {noDisplay, std::string("env SDL_VIDEODRIVER=dummy")}) {
        // The frame limit only keeps a regression from hanging the suite.
        ProgramRun r = Castlefront("--frames 30", prefix);
        EXPECT_EQ(r.code, 1) << prefix << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << prefix << ": " << r.err;
        EXPECT_NE(r.err.find("no display"), std::string::npos) << prefix << ": " << r.err;
        EXPECT_NE(r.err.find("--headless"), std::string::npos) << prefix << ": " << r.err;
    }
    fs::remove_all(runtime);
}

TEST(AppSmokeTest, WindowedRunUnderXvfbDrawsAndQuits) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    fs::path shot = TempFile("window.png");
    fs::remove(shot);
    // The GL driver Xvfb offers is unloaded before the leak check and leaves allocations whose
    // frames cannot be named, so no suppression could single them out: window runs here draw
    // through SDL's software renderer onto a plain X framebuffer, and leaks are checked.
    const std::string env =
        "env -u SDL_VIDEODRIVER SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 "
        "xvfb-run -a -s '-screen 0 1280x800x24'";
    ProgramRun r = Castlefront("--scene 2 --frames 20 --screenshot '" + shot.string() + "'", env);
    ASSERT_EQ(r.code, 0) << r.err;
    Picture p = Inspect(shot);
    EXPECT_EQ(p.w, 1280);  // the window's own size, not the headless default
    EXPECT_EQ(p.h, 720);
    EXPECT_GT(p.distinctColours, 200u);
    fs::remove(shot);
}
