// castlefront: the game. Parses the command line, picks the window or the headless backend,
// builds the scenes and runs the frame loop.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "Scenes/Autoplay.h"
#include "Scenes/BehaviourDigest.h"
#include "Scenes/CameraReport.h"
#include "Scenes/MatchScene.h"
#include "Scenes/SceneRegistry.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Host.h"
#include "platform/Input.h"
#include "platform/InputScript.h"
#include "platform/InputScriptPlayer.h"
#include "platform/ProjectSettings.h"
#include "platform/Random.h"
#include "platform/RenderSystem.h"
#include "platform/SceneLoader.h"

namespace {

// The defaults and limits quoted here are set in Parse, ParseOpponents and main, so a change there
// needs the same change in this text.
constexpr const char* kUsage =
    "usage: castlefront [options]\n"
    "  --headless         no window; draws only for --screenshot\n"
    "  --frames N         run N steps of 1/60 s, then quit (headless default: 600)\n"
    "  --seed S           seed of the game's random numbers (default: 0 headless, else the clock)\n"
    "  --scene K          start at build position K (default: 0, the main menu; 2 the first\n"
    "                     map)\n"
    "  --screenshot FILE  write the last frame as a PNG\n"
    "  --report-camera    print a line on stdout whenever the main camera moves\n"
    "  --size WxH         window size in pixels, and the screen of a headless run\n"
    "                     (default: 1280x720 window, 1920x1080 headless)\n"
    "  --input FILE       take the pointer input from FILE instead of the player; one event\n"
    "                     a line: STEP move X Y | STEP press|release left|right|middle X Y |\n"
    "                     STEP wheel DX DY | STEP touch began|moved|ended|canceled FINGER X Y\n"
    "                     (STEP from 1; pixels from the bottom-left; # starts a comment)\n"
    "  --autoplay         the built-in commander plays the blue side of every match\n"
    "  --opponents R,Y,P  difficulties of the red, yellow and purple opponents of a match\n"
    "                     started here: none, easy, medium or hard each (default: all none);\n"
    "                     fewer names leave the rest none, a colour the map lacks stays none\n"
    "  --digest           at the end, print the digest of every unit's position and health,\n"
    "                     the steps run and the pictures drawn\n"
    "  --help             this text\n";

// What the command line asked for. The optional fields keep "not given" apart from a real value,
// because their defaults depend on whether the run is headless and are chosen in main.
struct Options {
    bool headless = false;
    std::optional<int64_t> frames;
    // Unset differs from 0: a window run without --seed takes the clock, while --seed 0 really
    // seeds with 0.
    std::optional<uint32_t> seed;
    int scene = 0;
    std::string screenshot;
    bool reportCamera = false;
    std::optional<std::pair<int, int>> size;
    std::string input;
    bool digest = false;
    bool autoplay = false;
    bool help = false;
    // Stays empty without --opponents, and is handed to the scenes in that case too.
    std::vector<int> opponents;
};

// One clear line and exit code 2, for any argument the program cannot use.
[[noreturn]] void BadArgument(const std::string& why) {
    std::fprintf(stderr, "castlefront: %s (see --help)\n", why.c_str());
    std::exit(2);
}

// Accepts the text only if the number uses all of it and lies in lo..hi, both included. "12x"
// stops after 2 of 3 characters and is refused. BadArgument does not return, so a caller can
// narrow the result to a type that holds hi without checking again.
int64_t ParseInt(const std::string& flag, const std::string& text, int64_t lo, int64_t hi) {
    size_t used = 0;
    long long v = 0;
    try {
        v = std::stoll(text, &used, 10);
    } catch (...) {
        // stoll throws when there are no digits or the number does not fit; both then fail the
        // test below like any other bad text.
        used = 0;
    }
    if (used == 0 || used != text.size() || v < lo || v > hi)
        BadArgument(flag + " wants a whole number from " + std::to_string(lo) + " to " +
                    std::to_string(hi) + ", not \"" + text + "\"");
    return v;
}

// Splits at the first x, so "1280x720" gives 1280 and 720. In "1280x720x2" the height text is
// "720x2", which ParseInt refuses, and a missing side is empty text and refused as well.
std::pair<int, int> ParseSize(const std::string& flag, const std::string& text) {
    const size_t x = text.find('x');
    if (x == std::string::npos)
        BadArgument(flag + " wants WxH, e.g. 1280x720, not \"" + text + "\"");
    return {static_cast<int>(ParseInt(flag + " width", text.substr(0, x), 320, 8192)),
            static_cast<int>(ParseInt(flag + " height", text.substr(x + 1), 240, 8192))};
}

// "hard,medium" -> {3, 2}: one EnemyType value per opponent colour, red first.
std::vector<int> ParseOpponents(const std::string& flag, const std::string& text) {
    static const char* const kNames[] = {"none", "easy", "medium", "hard"};
    std::vector<int> out;
    size_t from = 0;
    while (true) {
        const size_t comma = text.find(',', from);
        // With no comma left, npos as the length takes the rest of the text.
        const std::string name =
            text.substr(from, comma == std::string::npos ? comma : comma - from);
        // Stays -1 for a name not in the table. An empty name matches nothing, so "hard," and an
        // empty value are errors rather than a silent none.
        int value = -1;
        for (int k = 0; k < 4; ++k)
            if (name == kNames[k]) value = k;
        if (value < 0)
            BadArgument(flag +
                        " wants up to three of none, easy, medium, hard, e.g. hard,hard,hard, "
                        "not \"" +
                        text + "\"");
        out.push_back(value);
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    if (out.size() > 3)
        BadArgument(flag + " takes at most three difficulties, not \"" + text + "\"");
    return out;
}

// Checks the form of the arguments; whether the scene, the script or the screenshot folder exists
// is tested later in main. A repeated option overwrites the earlier one.
Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option. Whatever follows is taken, even text that starts with dashes.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) BadArgument(a + " needs a value");
            return argv[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            o.frames = ParseInt(a, value(), 1, 100000000);
        } else if (a == "--seed") {
            o.seed = static_cast<uint32_t>(ParseInt(a, value(), 0, 4294967295LL));
        } else if (a == "--scene") {
            o.scene = static_cast<int>(ParseInt(a, value(), 0, 1000));
        } else if (a == "--screenshot") {
            o.screenshot = value();
            if (o.screenshot.empty()) BadArgument("--screenshot needs a file name");
        } else if (a == "--report-camera") {
            o.reportCamera = true;
        } else if (a == "--size") {
            o.size = ParseSize(a, value());
        } else if (a == "--input") {
            o.input = value();
            if (o.input.empty()) BadArgument("--input needs a file name");
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--opponents") {
            o.opponents = ParseOpponents(a, value());
        } else if (a == "--digest") {
            o.digest = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on, so a bad argument elsewhere on the line still ends with code 2
            // instead of the help text.
            o.help = true;
        } else {
            BadArgument("unknown argument \"" + a + "\"");
        }
    }
    return o;
}

// A screenshot that cannot be written is known before the run, not after it.
void CheckScreenshotPath(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path target(path);
    // A bare name such as shot.png has no parent path and is written to the current folder.
    fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    // With an error code passed in, a path that cannot be examined counts as no folder instead of
    // throwing.
    if (!fs::is_directory(dir, ec)) BadArgument("--screenshot: there is no folder " + dir.string());
    if (fs::is_directory(target, ec))
        BadArgument("--screenshot: " + path + " is a folder, not a file name");
    // Creating a file in a folder needs both write and search permission on it.
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        BadArgument("--screenshot: the folder " + dir.string() + " cannot be written to");
}

// Looks through the registered scenes, so it has an answer only after RegisterAllScenes has run.
bool SceneExists(int buildPosition) {
    for (const auto& d : cf::Engine::Get().scenes().definitions)
        if (d.buildPosition == buildPosition) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt = Parse(argc, argv);
    // Help is answered before any content is loaded, so it works even where the game's data cannot
    // be read.
    if (opt.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!opt.screenshot.empty()) CheckScreenshotPath(opt.screenshot);
    if (opt.headless) {
        // A headless run is silent and never opens a display, even if one is around.
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    // -1 stands for no limit. It can arise for a window alone: a headless run has 600 or the given
    // number, which is at least 1, so it ends by itself.
    const int64_t frames = opt.frames.value_or(opt.headless ? 600 : -1);

    cf::Debug::SetEcho(true);
    std::string contentError;
    // Content that cannot be loaded ends with code 1, to keep it apart from the code 2 of a bad
    // argument.
    if (!cf::ProjectSettings::Load(&contentError)) {
        std::fprintf(stderr, "castlefront: %s\n", contentError.c_str());
        return 1;
    }
    cf::Engine::Get();
    if (!Scenes::RegisterAllScenes(&contentError)) {
        std::fprintf(stderr, "castlefront: %s\n", contentError.c_str());
        return 1;
    }
    if (!SceneExists(opt.scene))
        BadArgument("no scene at build position " + std::to_string(opt.scene));

    // The script is read before the renderer is installed, so a mistake in it is reported without
    // a window opening first.
    std::optional<cf::InputScript> script;
    if (!opt.input.empty()) {
        std::string why;
        script = cf::InputScript::Load(opt.input, &why);
        if (!script) BadArgument("input script " + why);
    }

    cf::RenderSystem::Options ro;
    ro.headless = opt.headless;
    // Without --size the width and height keep the defaults of RenderSystem::Options.
    if (opt.size) std::tie(ro.width, ro.height) = *opt.size;
    cf::RenderSystem* render = cf::RenderSystem::Install(ro);
    // Install can come back headless although a window was asked for; comparing the request with
    // the result is how that is noticed.
    if (!opt.headless && render->headless()) {
        // Without this the game would run unseen until killed.
        std::fprintf(stderr,
                     "castlefront: no display could be opened (%s); use --headless to run "
                     "without a window\n",
                     render->windowError().c_str());
        cf::Engine::Reset();
        cf::Host::Shutdown();
        return 1;
    }
    if (opt.size && render->headless()) cf::Screen::SetSize(opt.size->first, opt.size->second);
    // An explicit seed wins. Otherwise headless runs share seed 0 and repeat each other, while a
    // window run takes the low 32 bits of the clock's tick count.
    uint32_t seed = opt.seed.value_or(
        opt.headless
            ? 0u
            : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // Seeding, the script, autoplay and the opponents all come before the scene is loaded, so that
    // whatever the scene draws or reads while it is being set up already follows the command line.
    cf::Random::InitState(seed);
    if (script) cf::InputScriptPlayer::Install(std::move(*script));
    if (opt.autoplay) Scenes::EnableAutoplay();
    Scenes::SetCommandLineOpponents(opt.opponents);
    cf::SceneLoader::LoadSceneImmediate(opt.scene);

    cf::Engine& engine = cf::Engine::Get();
    // Set once the picture has been requested inside the headless loop; if it is still false after
    // the run, the picture is drawn separately below.
    bool shotTaken = false;
    std::string lastReport;
    // Called after every pass and prints when the text differs from the last line printed, so a
    // camera at rest adds nothing. The flush lets a program reading through a pipe see each line
    // at once.
    auto reportCamera = [&] {
        if (!opt.reportCamera) return;
        std::string line = Scenes::CameraReportLine();
        if (line != lastReport) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
            lastReport = std::move(line);
        }
    };
    // Steps of 1/60 s in both modes, so a seed and an input script replay the same match.
    // Headless: one step a pass, drawn only for the screenshot. A window: as many steps as the
    // clock has made due for each picture (Engine::DrawnFrame), and no more than --frames.
    int64_t steps = 0;
    if (opt.headless) {
        while (frames < 0 || steps < frames) {
            // The request must precede the frame it is meant for. With 600 steps it is made when
            // 599 have run, so the picture shows the state after step 600.
            if (steps == frames - 1 && !opt.screenshot.empty()) {
                render->RequestScreenshot(opt.screenshot);
                shotTaken = true;
            }
            engine.Frame(cf::Engine::kStepTime);
            ++steps;
            reportCamera();
            // A quit here can come before the last planned step, and then no screenshot has been
            // requested yet.
            if (cf::Application::quitRequested()) break;
        }
    } else {
        using Clock = std::chrono::steady_clock;
        Clock::time_point last = Clock::now();
        double elapsed = cf::Engine::kStepTime;  // the first picture shows a first step
        while (frames < 0 || steps < frames) {
            // The second argument is the number of steps still allowed, or -1 for no limit, so a
            // slow picture that owes several steps cannot run past --frames. The return value is
            // the number actually run and may be 0.
            const int ran = engine.DrawnFrame(elapsed, frames < 0 ? -1 : frames - steps);
            steps += ran;
            reportCamera();
            if (cf::Application::quitRequested()) break;
            // Nothing new to show yet: do not spin.
            if (ran == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const Clock::time_point now = Clock::now();
            // Measured from the previous reading, so the time spent stepping, drawing and sleeping
            // all counts towards the next pass. The steady clock keeps changes of the system time
            // out of it.
            elapsed = std::chrono::duration<double>(now - last).count();
            last = now;
        }
    }
    if (!opt.screenshot.empty() && !shotTaken) {
        // The window's last picture, or a quit before the last planned step: the game as it was
        // left, drawn again without another step.
        render->RequestScreenshot(opt.screenshot);
        // No time and no steps: the call draws and the match does not advance.
        engine.DrawnFrame(0, 0);
        shotTaken = true;
    }
    if (opt.digest) {
        // Printed after the extra screenshot picture, so the drawn count includes it.
        std::printf("%s drawn %lld\n", Scenes::BehaviourDigestLine().c_str(),
                    static_cast<long long>(render->stats().framesDrawn));
        std::fflush(stdout);
    }
    // A failed screenshot changes the exit code but not the path: the engine and the host are
    // still shut down.
    int rc = 0;
    if (!opt.screenshot.empty() && !render->lastScreenshotOk()) {
        std::fprintf(stderr, "castlefront: could not write the screenshot %s: %s\n",
                     opt.screenshot.c_str(), render->lastScreenshotError().c_str());
        rc = 1;
    }
    // The engine is taken down before the host, in the same order as on the no-display path. The
    // renderer's results have all been read by now.
    cf::Engine::Reset();
    cf::Host::Shutdown();
    return rc;
}
