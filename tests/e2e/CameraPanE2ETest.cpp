// The real binary in a real X window (a virtual server), panned with real right-button drags
// sent by xdotool, reporting its camera with --report-camera.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

#include "support/Subprocess.h"

using cftest::Subprocess;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Looks through PATH for an executable file, one directory at a time. Empty entries are skipped,
// and with PATH unset nothing is found.
bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
    return false;
}

// The game this build made, unless CASTLEFRONT_BIN names another.
fs::path GameBinary() {
    // A variable that is set but empty counts as not set.
    if (const char* bin = std::getenv("CASTLEFRONT_BIN"); bin && *bin) return bin;
    return CF_CASTLEFRONT;
}

// Xvfb on a display it picks itself (-displayfd), so parallel runs never collide.
class VirtualDisplay {
public:
    // Xvfb writes its display number to descriptor 3, which is the pipe's write end handed to the
    // subprocess. Reading the number also tells that the server is up, so no fixed wait is needed.
    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        m_server = std::make_unique<Subprocess>(
            std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24",
                                     "-nolisten", "tcp"},
            Subprocess::Environment({}), fds[1]);
        // The parent must drop its own copy of the write end. Otherwise a server that dies early
        // would never give end of file, and the loop below would sit out its whole timeout.
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        // The number may arrive in pieces, so reading goes on until the newline. Each wait lasts
        // up to 30 seconds, and a timeout, an error or end of file leaves the loop.
        while (number.find('\n') == std::string::npos && poll(&p, 1, 30000) > 0) {
            char c[16];
            ssize_t n = read(fds[0], c, sizeof c);
            if (n <= 0) break;
            number.append(c, static_cast<size_t>(n));
        }
        close(fds[0]);
        // Turns "99\n" into "99", which becomes the display name ":99". If only line ends came,
        // find_last_not_of returns npos, adding 1 wraps to 0, and the whole string is erased and
        // rejected below.
        number.erase(number.find_last_not_of("\r\n") + 1);
        if (number.empty() || !m_server->running()) return false;
        m_name = ":" + number;
        return true;
    }
    const std::string& name() const { return m_name; }
    ~VirtualDisplay() {
        if (m_server) m_server->Terminate(5000ms);
    }

private:
    std::unique_ptr<Subprocess> m_server;
    std::string m_name;
};

struct CameraLine {
    float x = 0, y = 0, z = 0, halfW = 0, halfH = 0;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    // Where the centre may go so that the view stays inside the bounds.
    float loX() const { return std::min(minX + halfW, maxX - halfW); }
    // With bounds from 0 to 30 and a half width of 8, the centre may move from 8 to 22. For a view
    // wider than the bounds, say a half width of 20, the two ends come out as 20 and 10. Taking
    // min and max puts them back in order, so lo never exceeds hi.
    float hiX() const { return std::max(minX + halfW, maxX - halfW); }
    float loY() const { return std::min(minY + halfH, maxY - halfH); }
    float hiY() const { return std::max(minY + halfH, maxY - halfH); }
};

// Returns nothing for a line that is not a complete camera report, so other output of the game can
// be passed over.
std::optional<CameraLine> Parse(const std::string& line) {
    CameraLine c;
    char view[8] = {}, bounds[8] = {};
    // All 11 conversions must succeed. The %7s fields leave room for the closing zero in the
    // 8-byte buffers, so the two must be changed together.
    if (std::sscanf(line.c_str(), "camera %f %f %f %7s %f %f %7s %f %f %f %f", &c.x, &c.y, &c.z,
                    view, &c.halfW, &c.halfH, bounds, &c.minX, &c.minY, &c.maxX, &c.maxY) != 11)
        return std::nullopt;
    if (std::string(view) != "view" || std::string(bounds) != "bounds") return std::nullopt;
    return c;
}

class CameraPanE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        // A machine without Xvfb skips the test, but once Xvfb is there, a missing xdotool or game
        // binary is a failure.
        if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(OnPath("xdotool")) << "xdotool is needed to send real mouse events";
        binary = GameBinary();
        ASSERT_TRUE(fs::exists(binary)) << binary << " is not built";
        ASSERT_TRUE(display.Start()) << "Xvfb did not start";
        // The process id keeps the data of parallel runs apart.
        data = fs::temp_directory_path() / ("cf_e2e_camera_" + std::to_string(getpid()));
        fs::create_directories(data);
    }
    void TearDown() override {
        // The game is ended before its data directory is deleted and before the display, a member
        // of the fixture, goes away.
        game.reset();
        if (!data.empty()) fs::remove_all(data);
    }

    // No GL driver: it would leave leak reports no suppression can name (see AppSmokeTest).
    std::vector<std::string> Env() const {
        // The game and the tools share this environment, so xdotool and import act on the same
        // virtual display the game draws to.
        return Subprocess::Environment(
            {"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=dummy",
             "SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0",
             "CASTLEFRONT_DATA_DIR=" + data.string()});
    }

    std::optional<std::string> Xdo(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        return Subprocess::Run(args, Env(), 60s);
    }

    // Reads camera lines until none came for a while; every line must keep the view inside.
    CameraLine Settle() {
        for (;;) {
            // The first camera line may take up to 90 seconds, as the game has to start. After
            // that, 600 ms without a line means the camera has come to rest.
            auto line = game->ReadLine(last ? 600ms : 90s);
            if (!line) break;
            auto c = Parse(*line);
            // Other output is ignored, but it does restart the quiet period.
            if (!c) continue;
            EXPECT_GE(c->x, c->loX() - 1e-3f) << *line;
            EXPECT_LE(c->x, c->hiX() + 1e-3f) << *line;
            EXPECT_GE(c->y, c->loY() - 1e-3f) << *line;
            EXPECT_LE(c->y, c->hiY() + 1e-3f) << *line;
            if (last) {
                // Panning must not change the camera's depth.
                EXPECT_FLOAT_EQ(c->z, last->z) << *line;
            }
            last = c;
            ++lines;
        }
        EXPECT_TRUE(last) << "the game reported no camera";
        // last outlives the call: if the camera did not move since the previous call, that earlier
        // position is returned. Zeros come back only when no camera was ever reported, which has
        // already failed the test.
        return last.value_or(CameraLine{});
    }

    // A right-button drag in window pixels, in steps that land in separate frames.
    void Drag(int x0, int y0, int x1, int y1) {
        // The whole drag is one xdotool command, from press to release. Button 3 is the right
        // button in X.
        std::vector<std::string> a = {
            "mousemove", "--window", window, std::to_string(x0), std::to_string(y0), "mousedown",
            "3",         "sleep",    "0.1"};
        constexpr int kSteps = 12;
        for (int i = 1; i <= kSteps; ++i) {
            // Multiplying before dividing keeps rounding from adding up, and the last step lands
            // exactly on the target. From 1100 to 200 the pointer passes 1025, 950 and so on, 75
            // pixels at a time.
            a.insert(a.end(),
                     {"mousemove", "--window", window, std::to_string(x0 + (x1 - x0) * i / kSteps),
                      std::to_string(y0 + (y1 - y0) * i / kSteps), "sleep", "0.04"});
        }
        a.insert(a.end(), {"mouseup", "3", "sleep", "0.1"});
        // ASSERT leaves only this function, not the test, which is why the loops that call it look
        // at HasFailure.
        ASSERT_TRUE(Xdo(a)) << "xdotool could not drag";
    }

    fs::path binary, data;
    VirtualDisplay display;
    std::unique_ptr<Subprocess> game;
    std::string window;
    std::optional<CameraLine> last;
    int lines = 0;
};

}  // namespace

TEST_F(CameraPanE2ETest, RightButtonDragsPanTheWindowAndTheViewStaysInBounds) {
    game = std::make_unique<Subprocess>(
        std::vector<std::string>{binary.string(), "--scene", "2", "--report-camera"}, Env());
    ASSERT_TRUE(game->running());
    const CameraLine start = Settle();
    ASSERT_GT(lines, 0);
    // --sync makes xdotool wait until a window of this process is visible. It prints one id per
    // line, and the first is taken.
    auto found = Xdo({"search", "--sync", "--onlyvisible", "--pid", std::to_string(game->pid())});
    ASSERT_TRUE(found) << "no window of the game appeared";
    window = found->substr(0, found->find('\n'));

    // Dragging left moves the camera right (the map follows the pointer), until the view meets
    // the right edge of the bounds; then dragging right brings it back left.
    CameraLine now = start;
    // The 40 drags are a ceiling, so a camera that never reaches the limit ends the loop instead
    // of hanging it. The tolerance matches the one in the check after the loop.
    for (int i = 0; i < 40 && now.x < now.hiX() - 1e-3f; ++i) {
        Drag(1100, 400, 200, 400);
        const CameraLine after = Settle();
        EXPECT_GT(after.x, now.x) << "a drag to the left did not move the camera right";
        EXPECT_FLOAT_EQ(after.y, now.y) << "a level drag moved the camera up or down";
        now = after;
        // One failure is enough: without this, a camera that is stuck would repeat the same
        // message for every remaining drag.
        if (HasFailure()) break;
    }
    EXPECT_NEAR(now.x, now.hiX(), 1e-3f) << "the camera never reached the right limit";
    Drag(200, 400, 700, 400);
    const CameraLine back = Settle();
    EXPECT_LT(back.x, now.x);

    // Dragging down moves the camera up, to the top limit at most.
    now = back;
    for (int i = 0; i < 40 && now.y < now.hiY() - 1e-3f; ++i) {
        Drag(640, 120, 640, 700);
        const CameraLine after = Settle();
        EXPECT_GT(after.y, now.y) << "a drag downwards did not move the camera up";
        now = after;
        if (HasFailure()) break;
    }
    EXPECT_NEAR(now.y, now.hiY(), 1e-3f) << "the camera never reached the top limit";
    EXPECT_NE(now.x, start.x);

    // WIFEXITED is true only for a process that exited by itself, so one killed by the signal
    // fails here even though it is gone.
    const int status = game->Terminate(30s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the game did not end cleanly on SIGTERM (status " << status << ")";
}

namespace {
// The defaults are values no step expects, so a query that gave nothing fails the checks instead
// of passing as a window at 0, 0.
struct Geometry {
    int x = -1, y = -1, w = 0, h = 0;
};
// Reads lines such as "WIDTH=1280": the part before the equals sign is the key, the rest the
// number. Lines without the sign and other keys are ignored.
Geometry ParseGeometry(const std::string& shell) {
    Geometry g;
    std::stringstream lines(shell);
    for (std::string line; std::getline(lines, line);) {
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X") g.x = value;
        if (key == "Y") g.y = value;
        if (key == "WIDTH") g.w = value;
        if (key == "HEIGHT") g.h = value;
    }
    return g;
}
}  // namespace

// No window manager runs on the virtual display, the case where a mode change most easily
// leaves the picture drawn for a size the window does not have.
TEST_F(CameraPanE2ETest, F11TwiceAndResizesKeepThePictureShapedLikeTheWindow) {
    ASSERT_TRUE(OnPath("import")) << "ImageMagick's import is needed to look at the screen";
    game = std::make_unique<Subprocess>(
        std::vector<std::string>{binary.string(), "--scene", "2", "--report-camera"}, Env());
    ASSERT_TRUE(game->running());
    const CameraLine start = Settle();
    auto found = Xdo({"search", "--sync", "--onlyvisible", "--pid", std::to_string(game->pid())});
    ASSERT_TRUE(found) << "no window of the game appeared";
    window = found->substr(0, found->find('\n'));
    EXPECT_NEAR(start.halfW / start.halfH, 1280.f / 720.f, 1e-3f);

    auto geometry = [&] {
        auto shell = Xdo({"getwindowgeometry", "--shell", window});
        return ParseGeometry(shell.value_or(""));
    };
    // Black is the colour of the screen where the game does not draw.
    auto blackCorners = [&] {
        fs::path shot = data / "screen.png";
        // Captures the root window, which is the whole screen and not just the game's window. This
        // shows what lies around the window as well.
        EXPECT_TRUE(Subprocess::Run({"import", "-window", "root", shot.string()}, Env(), 60s));
        SDL_Surface* raw = IMG_Load(shot.string().c_str());
        // -1 fails both the check for zero and the check for more than zero, so a missing picture
        // can't pass as either result.
        if (!raw) return -1;
        // RGBA32 puts the bytes in the order red, green, blue, alpha whatever the file held, which
        // the 4-byte steps below rely on.
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        int black = 0;
        // Four points 3 pixels in from the edges; on the 1280 x 800 screen they are (3, 3), (1276,
        // 3), (3, 796) and (1276, 796).
        for (auto [x, y] : {std::pair{3, 3}, {s->w - 4, 3}, {3, s->h - 4}, {s->w - 4, s->h - 4}}) {
            // pitch is the length of a row in bytes and may include padding, so it can't be
            // replaced by the width times 4.
            const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) ++black;
        }
        SDL_FreeSurface(s);
        return black;
    };
    auto press = [&](const char* key) {
        // The pointer is put over the window first, since without a window manager to hand out the
        // focus a key can go to whatever lies under the pointer.
        ASSERT_TRUE(Xdo({"mousemove", "--window", window, "200", "200", "key", key}));
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        int w, h;
        bool coversScreen;
    };
    // The order matters, as each step starts from the window the previous one left. The last F11
    // must return to 800 x 600, the size set by hand, and not to the 1280 x 720 of the start.
    const Step steps[] = {
        {"F11", [&] { press("F11"); }, 1280, 800, true},
        {"F11 again", [&] { press("F11"); }, 1280, 720, false},
        {"a smaller window",
         [&] {
             Xdo({"windowsize", window, "800", "600"});
         },
         800, 600, false},
        {"F11 from there", [&] { press("F11"); }, 1280, 800, true},
        {"and back", [&] { press("F11"); }, 800, 600, false},
    };
    for (const Step& step : steps) {
        step.act();
        const CameraLine now = Settle();
        const Geometry g = geometry();
        EXPECT_EQ(g.w, step.w) << step.what;
        EXPECT_EQ(g.h, step.h) << step.what;
        // Neighbouring steps differ in shape (1.78 at the start, then 1.6, 1.78, 1.33, 1.6, 1.33),
        // so a camera left over from the step before can't pass.
        EXPECT_NEAR(now.halfW / now.halfH, static_cast<float>(step.w) / static_cast<float>(step.h),
                    1e-3f)
            << step.what;
        if (step.coversScreen) {
            EXPECT_EQ(g.x, 0) << step.what;
            EXPECT_EQ(g.y, 0) << step.what;
            EXPECT_EQ(blackCorners(), 0) << step.what << ": the picture does not fill the screen";
        } else {
            // A window 720 pixels high can't reach both the top and the bottom corners of an
            // 800-pixel screen. How many stay black depends on where it sits, so one is enough.
            EXPECT_GT(blackCorners(), 0) << step.what << ": the window still covers the screen";
        }
    }
    const int status = game->Terminate(30s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}
