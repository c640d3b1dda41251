// The real program run headless and in a window under Xvfb, with the same seed and the same
// scripted input: the fight in the combat demo must end the same, unit for unit, because both
// advance in the same fixed steps and take the script's input per step, however fast the window
// happens to draw.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

using cftest::ProgramRun;

fs::path TempFile(const std::string& name) {
    return fs::temp_directory_path() / ("cf-step-" + std::to_string(::getpid()) + "-" + name);
}

// `args` are already shell-quoted; `prefix` runs before the program (env, xvfb-run).
ProgramRun Castlefront(const std::string& args, const std::string& prefix = "") {
    return cftest::RunProgram(CF_CASTLEFRONT, args, prefix);
}

struct Digest {
    std::string value;  // as printed, full precision
    int units = -1;
    long long steps = -1, drawn = -1;
};

Digest Read(const std::string& out) {
    static const std::regex line(R"(digest (\S+) units (\d+) steps (\d+) drawn (\d+))");
    std::smatch m;
    Digest d;
    if (!std::regex_search(out, m, line)) return d;
    d.value = m[1];
    d.units = std::stoi(m[2]);
    d.steps = std::stoll(m[3]);
    d.drawn = std::stoll(m[4]);
    return d;
}

constexpr int kSteps = 240;

// The demo's own commander drags over the blue side at 0.5 s; the script then sends that group
// to the top left of the field and pans the view with the right button.
constexpr const char* kScript =
    "# steps are 1/60 s; pixels from the bottom-left of a 1280x720 screen\n"
    "100 move 200 600\n"
    "100 press left 200 600\n"
    "101 release left 200 600\n"
    "170 press right 640 360\n"
    "175 move 600 300\n"
    "180 release right 600 300\n";

std::string Common(const fs::path& script) {
    return "--scene 101 --seed 4 --size 1280x720 --digest --frames " + std::to_string(kSteps) +
           (script.empty() ? std::string() : " --input '" + script.string() + "'");
}

}  // namespace

TEST(StepDigestTest, AWindowRunAndAHeadlessRunOfTheSameInputEndTheSame) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    const fs::path script = TempFile("script.txt");
    std::ofstream(script) << kScript;

    ProgramRun headless = Castlefront("--headless " + Common(script));
    ASSERT_EQ(headless.code, 0) << headless.err;
    const Digest h = Read(headless.out);
    ASSERT_FALSE(h.value.empty()) << headless.out;
    EXPECT_EQ(h.steps, kSteps);
    EXPECT_EQ(h.drawn, 0);
    EXPECT_GT(h.units, 8);

    // The script reaches the game: without it the fight ends otherwise.
    ProgramRun unscripted = Castlefront("--headless " + Common({}));
    ASSERT_EQ(unscripted.code, 0) << unscripted.err;
    EXPECT_NE(Read(unscripted.out).value, h.value);

    // Audio is the silent recorder in both runs; the X11 libraries keep memory past exit (see
    // the smoke test), so leak reports are off for the window run only.
    const std::string env =
        "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
        "xvfb-run -a -s '-screen 0 1600x900x24'";
    ProgramRun window = Castlefront(Common(script), env);
    ASSERT_EQ(window.code, 0) << window.err;
    EXPECT_EQ(window.err.find("running headless"), std::string::npos) << window.err;
    const Digest w = Read(window.out);
    EXPECT_EQ(w.steps, kSteps) << window.out;
    EXPECT_GT(w.drawn, 0) << "a window draws what it steps";
    EXPECT_EQ(w.units, h.units);
    EXPECT_EQ(w.value, h.value) << "window and headless runs differ";
    fs::remove(script);
}

TEST(StepDigestTest, ABadInputScriptGetsOneLineNamingItsLine) {
    struct Case {
        const char* text;  // null: no file at all
        const char* mentions;
    };
    const Case cases[] = {
        {nullptr, "not a readable file"},
        {"1 move 1 2\n\n5 jump 3 4\n", ":3: unknown event \"jump\""},
        {"9 move 1 2\n4 move 1 2\n", ":2: step 4 comes after step 9"},
        {"1 press left 1e9 2\n", ":1: the value \"1e9\""},
    };
    for (const Case& c : cases) {
        const fs::path script = TempFile("bad.txt");
        fs::remove(script);
        if (c.text) std::ofstream(script) << c.text;
        ProgramRun r = Castlefront("--headless --frames 5 --input '" + script.string() + "'");
        EXPECT_EQ(r.code, 2) << c.mentions;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(script.string()), std::string::npos) << r.err;
        fs::remove(script);
    }
    for (const char* size : {"--size 1280", "--size 10x10", "--size 1280xabc"}) {
        ProgramRun r = Castlefront(std::string("--headless --frames 5 ") + size);
        EXPECT_EQ(r.code, 2) << size;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("--size"), std::string::npos) << r.err;
    }
}
