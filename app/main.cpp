// castlefront: the game. Parses the command line, picks the window or the headless backend,
// builds the scenes and runs the frame loop.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "Scenes/CameraReport.h"
#include "Scenes/SceneRegistry.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Host.h"
#include "platform/ProjectSettings.h"
#include "platform/Random.h"
#include "platform/RenderSystem.h"
#include "platform/SceneManager.h"

namespace {

constexpr const char* kUsage =
    "usage: castlefront [options]\n"
    "  --headless         no window: fixed 1/60 s frames; draws only for --screenshot\n"
    "  --frames N         run N frames, then quit (headless default: 600)\n"
    "  --seed S           seed of the game's random numbers (default: 0 headless, else the clock)\n"
    "  --scene K          start at build position K (default: 2, the first map)\n"
    "  --screenshot FILE  write the last frame as a PNG\n"
    "  --report-camera    print a line on stdout whenever the main camera moves\n"
    "  --help             this text\n";

struct Options {
    bool headless = false;
    std::optional<int64_t> frames;
    std::optional<uint32_t> seed;
    int scene = 2;
    std::string screenshot;
    bool reportCamera = false;
    bool help = false;
};

// One clear line and exit code 2, for any argument the program cannot use.
[[noreturn]] void BadArgument(const std::string& why) {
    std::fprintf(stderr, "castlefront: %s (see --help)\n", why.c_str());
    std::exit(2);
}

int64_t ParseInt(const std::string& flag, const std::string& text, int64_t lo, int64_t hi) {
    size_t used = 0;
    long long v = 0;
    try {
        v = std::stoll(text, &used, 10);
    } catch (...) {
        used = 0;
    }
    if (used == 0 || used != text.size() || v < lo || v > hi)
        BadArgument(flag + " wants a whole number from " + std::to_string(lo) + " to " +
                    std::to_string(hi) + ", not \"" + text + "\"");
    return v;
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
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
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else {
            BadArgument("unknown argument \"" + a + "\"");
        }
    }
    return o;
}

bool SceneExists(int buildIndex) {
    for (const auto& d : cf::Engine::Get().scenes().definitions)
        if (d.buildIndex == buildIndex) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt = Parse(argc, argv);
    if (opt.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (opt.headless) {
        // A headless run is silent and never opens a display, even if one is around.
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    const int64_t frames = opt.frames.value_or(opt.headless ? 600 : -1);

    cf::Debug::SetEcho(true);
    std::string contentError;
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

    cf::RenderSystem::Options ro;
    ro.headless = opt.headless;
    cf::RenderSystem* render = cf::RenderSystem::Install(ro);
    uint32_t seed = opt.seed.value_or(
        opt.headless
            ? 0u
            : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    cf::Random::InitState(seed);
    cf::SceneManager::LoadSceneImmediate(opt.scene);

    // Real time in a window, capped so a stall (a dragged window, a debugger) does not
    // teleport the game; a fixed step headless, so a seed replays exactly.
    constexpr float kHeadlessStep = 1.f / 60.f;
    constexpr float kMaxStep = 1.f / 20.f;
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    bool shotTaken = false;
    std::string lastReport;
    for (int64_t i = 0; frames < 0 || i < frames; ++i) {
        bool lastFrame = frames >= 0 && i == frames - 1;
        if (lastFrame && !opt.screenshot.empty()) {
            render->RequestScreenshot(opt.screenshot);
            shotTaken = true;
        }
        float dt = kHeadlessStep;
        if (!opt.headless) {
            Clock::time_point now = Clock::now();
            dt = i == 0 ? kHeadlessStep
                        : std::min(std::chrono::duration<float>(now - last).count(), kMaxStep);
            last = now;
        }
        cf::Engine::Get().Frame(dt);
        if (opt.reportCamera) {
            std::string line = Scenes::CameraReportLine();
            if (line != lastReport) {
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
                lastReport = std::move(line);
            }
        }
        if (cf::Application::quitRequested()) break;
    }
    if (!opt.screenshot.empty() && !shotTaken) {
        // Quit before the last planned frame: the frame that shows the game as it was left.
        render->RequestScreenshot(opt.screenshot);
        cf::Engine::Get().Frame(0);
        shotTaken = true;
    }
    int rc = 0;
    if (!opt.screenshot.empty() && !render->lastScreenshotOk()) {
        std::fprintf(stderr, "castlefront: could not write the screenshot %s\n",
                     opt.screenshot.c_str());
        rc = 1;
    }
    cf::Engine::Reset();
    cf::Host::Shutdown();
    return rc;
}
