// The real program, run twice at once from the same seed and the same input: twenty simulated
// minutes of the four-player match, the built-in commander against three hard opponents, must
// give the same state digest (--digest-every) at every thirty seconds. Another seed gives another
// state, and a window run under Xvfb gives the same states as a headless one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

constexpr long long kPeriod = 30 * 60;      // steps of 1/60 s
constexpr long long kSteps = 20 * 60 * 60;  // twenty minutes

// Taps, a drag and a pan on the map and the HUD of a 1280 x 720 screen, early in the match,
// among the commander's own.
constexpr const char* kScript =
    "60 move 640 360\n"
    "61 press left 640 360\n"
    "62 release left 640 360\n"
    "200 press left 300 200\n"
    "210 move 500 400\n"
    "220 release left 500 400\n"
    "400 press right 640 360\n"
    "420 move 560 300\n"
    "440 release right 560 300\n"
    "600 press left 900 500\n"
    "601 release left 900 500\n";

struct State {
    long long step = -1;
    std::string hash;
    int units = -1;
    bool operator==(const State& o) const {
        return step == o.step && hash == o.hash && units == o.units;
    }
};

std::vector<State> States(const std::string& out) {
    static const std::regex line(R"(step (\d+) state ([0-9a-f]{16}) units (\d+))");
    std::vector<State> states;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator();
         ++it)
        states.push_back({std::stoll((*it)[1]), (*it)[2], std::stoi((*it)[3])});
    return states;
}

fs::path Temp(const std::string& name) {
    return fs::temp_directory_path() /
           ("cf-determinism-" + std::to_string(::getpid()) + "-" + name);
}

std::string Args(unsigned seed, long long steps, long long period, const fs::path& script) {
    return "--scene 5 --autoplay --opponents hard,hard,hard --size 1280x720 --seed " +
           std::to_string(seed) + " --frames " + std::to_string(steps) + " --digest-every " +
           std::to_string(period) + " --input '" + script.string() + "'";
}

// Two headless runs side by side, as two processes; their standard output.
std::pair<cftest::ProgramRun, cftest::ProgramRun> TwoAtOnce(const std::string& args) {
    const fs::path a = Temp("a.txt"), b = Temp("b.txt"), ea = Temp("a.err"), eb = Temp("b.err");
    const std::string run = std::string("'") + CF_CASTLEFRONT + "' --headless " + args;
    const std::string cmd = "(" + run + " >'" + a.string() + "' 2>'" + ea.string() +
                            "'; echo $? >>'" + ea.string() + ".rc') & (" + run + " >'" +
                            b.string() + "' 2>'" + eb.string() + "'; echo $? >>'" + eb.string() +
                            ".rc') & wait";
    std::system(cmd.c_str());
    auto read = [](const fs::path& out, const fs::path& err) {
        cftest::ProgramRun r;
        r.out = cftest::Slurp(out);
        r.err = cftest::Slurp(err);
        const std::string rc = cftest::Slurp(err.string() + ".rc");
        r.code = rc.empty() ? -1 : std::stoi(rc);
        fs::remove(out);
        fs::remove(err);
        fs::remove(err.string() + ".rc");
        return r;
    };
    return {read(a, ea), read(b, eb)};
}

}  // namespace

TEST(DeterminismTest, TheSameSeedAndInputGiveTheSameStateEveryThirtySeconds) {
    const fs::path script = Temp("script.txt");
    std::ofstream(script) << kScript;
    // --soak starts the next match when one ends: the commander does not last twenty minutes
    // against three hard opponents. Its own lines (memory, step times) are not compared.
    auto [first, second] = TwoAtOnce(Args(7, kSteps, kPeriod, script) + " --soak");
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(second.code, 0) << second.err;
    const std::vector<State> a = States(first.out), b = States(second.out);
    ASSERT_EQ(a.size(), static_cast<size_t>(kSteps / kPeriod)) << first.out;
    ASSERT_EQ(b.size(), a.size()) << second.out;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].step, static_cast<long long>(i + 1) * kPeriod);
        EXPECT_EQ(a[i], b[i]) << "the runs part at step " << a[i].step;
        if (a[i] != b[i]) break;
    }

    // Another seed: another match from its first period on.
    cftest::ProgramRun other =
        cftest::RunProgram(CF_CASTLEFRONT, "--headless " + Args(8, kPeriod, kPeriod, script));
    ASSERT_EQ(other.code, 0) << other.err;
    const std::vector<State> c = States(other.out);
    ASSERT_EQ(c.size(), 1u) << other.out;
    EXPECT_EQ(c[0].step, a[0].step);
    EXPECT_NE(c[0].hash, a[0].hash) << "seeds 7 and 8 play the same match";
    fs::remove(script);
}

TEST(DeterminismTest, AWindowRunGivesTheStatesOfAHeadlessRun) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    const fs::path script = Temp("window-script.txt");
    std::ofstream(script) << kScript;
    // Fifteen seconds: a window steps no faster than the clock.
    const std::string args = Args(7, 900, 300, script);
    cftest::ProgramRun headless = cftest::RunProgram(CF_CASTLEFRONT, "--headless " + args);
    ASSERT_EQ(headless.code, 0) << headless.err;
    // As in the step digest test: the X11 libraries keep memory past exit, so leak reports are
    // off for the window run only.
    const std::string env =
        "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
        "xvfb-run -a -s '-screen 0 1600x900x24'";
    cftest::ProgramRun window = cftest::RunProgram(CF_CASTLEFRONT, args, env);
    ASSERT_EQ(window.code, 0) << window.err;
    EXPECT_EQ(window.err.find("running headless"), std::string::npos) << window.err;
    const std::vector<State> h = States(headless.out), w = States(window.out);
    ASSERT_EQ(h.size(), 3u) << headless.out;
    EXPECT_EQ(w, h) << "window:\n" << window.out << "headless:\n" << headless.out;
    fs::remove(script);
}
