// Input scripts: what a line means, what a bad line or file is told, and that the player feeds
// each step its own events while the window's pointer is kept out.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/InputScript.h"
#include "platform/InputScriptPlayer.h"
#include "platform/SdlInput.h"
#include "platform/Time.h"
#include "support/EngineFixture.h"

using namespace cf;
namespace fs = std::filesystem;

namespace {
using Kind = ScriptedInputEvent::Kind;

// The process id in the name keeps two test runs going at the same moment from writing over each
// other's files. The caller removes what it creates.
fs::path TempPath(const std::string& name) {
    return fs::temp_directory_path() /
           ("cf-input-script-" + std::to_string(::getpid()) + "-" + name);
}
}  // namespace

class InputScriptTest : public EngineTest {};

// The text mixes what a hand-written script may hold: CRLF and LF line ends, a blank line, leading
// spaces, a tab as separator, a trailing comment and a last line without a line end. None of these
// may add or lose an event, so the eleven lines give nine events.
TEST_F(InputScriptTest, EveryEventKindReadsAsWritten) {
    const std::string text =
        "# a drag, a wheel turn and a tap\r\n"
        "\n"
        "1 move 10 20\n"
        "  3\tpress left 10.5 20   # trailing comment\n"
        "3 release right -4 1e2\n"
        "7 press middle 0 0\n"
        "7 wheel 0 -1.5\n"
        "9 touch began 2 100 200\n"
        "9 touch moved 2 101 201\n"
        "12 touch ended 2 102 202\n"
        "12 touch canceled 0 1 1";  // no line end at the end
    std::string error;
    auto script = InputScript::Parse(text, "drag.txt", &error);
    ASSERT_TRUE(script) << error;
    // One row holds fields for every kind of event. The button is compared only for presses and
    // releases, the finger and phase only for touches; elsewhere the 0 and Began are filler.
    struct Want {
        int64_t step;
        Kind kind;
        int button, finger;
        FingerPhase phase;
        Vector2 at;
    };
    // Left, right and middle read as buttons 0, 1 and 2, and "1e2" reads as 100. A wheel turn
    // carries its amounts in position, hence {0, -1.5}. Events that share a step keep the order of
    // their lines.
    const Want want[] = {
        {1, Kind::Move, 0, 0, FingerPhase::Began, {10, 20}},
        {3, Kind::Press, 0, 0, FingerPhase::Began, {10.5f, 20}},
        {3, Kind::Release, 1, 0, FingerPhase::Began, {-4, 100}},
        {7, Kind::Press, 2, 0, FingerPhase::Began, {0, 0}},
        {7, Kind::Wheel, 0, 0, FingerPhase::Began, {0, -1.5f}},
        {9, Kind::Touch, 0, 2, FingerPhase::Began, {100, 200}},
        {9, Kind::Touch, 0, 2, FingerPhase::Moved, {101, 201}},
        {12, Kind::Touch, 0, 2, FingerPhase::Ended, {102, 202}},
        {12, Kind::Touch, 0, 0, FingerPhase::Canceled, {1, 1}},
    };
    ASSERT_EQ(script->events().size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const ScriptedInputEvent& e = script->events()[i];
        EXPECT_EQ(e.step, want[i].step) << i;
        EXPECT_EQ(e.kind, want[i].kind) << i;
        if (e.kind == Kind::Press || e.kind == Kind::Release) {
            EXPECT_EQ(e.button, want[i].button) << i;
        }
        if (e.kind == Kind::Touch) {
            EXPECT_EQ(e.fingerId, want[i].finger) << i;
            EXPECT_EQ(e.phase, want[i].phase) << i;
        }
        EXPECT_EQ(e.position, want[i].at) << i;
    }
    // Empty text is no fault: Parse still gives a script, one with zero events, so the result can
    // be dereferenced here.
    EXPECT_TRUE(InputScript::Parse("", "empty", &error)->events().empty());
}

TEST_F(InputScriptTest, AFaultIsOneLineNamingTheLine) {
    struct Case {
        const char* text;
        int line;
        const char* mentions;
    };
    const Case cases[] = {
        {"jump 1 2", 1, "\"jump\""},
        {"0 move 1 2", 1, "step \"0\""},
        {"-3 move 1 2", 1, "step"},
        {"1.5 move 1 2", 1, "\"1.5\""},
        {"99999999999999999999 move 1 2", 1, "step"},
        {"1", 1, "event name"},
        {"1 fly 1 2", 1, "\"fly\""},
        {"1 move 1", 1, "move takes 2 values, not 1"},
        {"1 move 1 2 3", 1, "not 3"},
        {"1 press left 1", 1, "press takes 3"},
        {"1 press thumb 1 2", 1, "\"thumb\""},
        {"1 move x 2", 1, "\"x\""},
        {"1 move 1 nan", 1, "\"nan\""},
        {"1 move inf 2", 1, "\"inf\""},
        {"1 move 1 2000000", 1, "\"2000000\""},
        {"1 move 0x10 2", 1, "\"0x10\""},
        {"1 touch pressed 0 1 2", 1, "\"pressed\""},
        {"1 touch began -1 1 2", 1, "finger \"-1\""},
        {"1 touch began 1", 1, "touch takes 4"},
        {"# fine\n2 move 1 2\n\n1 move 1 2", 4, "step 1 comes after step 2"},
        {"1 move 1 2\n1 move \x01\x7f 2", 2, "\"??\""},
        {"1 move 1 2\n1 move 123456789012345678901234567890 2", 2, "...\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, "s.txt", &error)) << c.text;
        const std::string opening = "s.txt:" + std::to_string(c.line) + ": ";
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the message opens with the file and line.
        EXPECT_EQ(error.rfind(opening, 0), 0u) << c.text << " -> " << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.text << " -> " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST_F(InputScriptTest, LoadReadsOnlyAModestRegularFile) {
    std::string error;
    const fs::path good = TempPath("good.txt"), big = TempPath("big.txt"), dir = TempPath("dir");
    // The temporary stream closes at the end of this statement, so the text is on disk before Load
    // opens the file.
    std::ofstream(good) << "5 move 1 2\n";
    {
        std::ofstream out(big);
        const std::string line = "1 move 1 2\n";
        // The loop stops once n, the bytes written so far, is past the limit, so the file ends up
        // at most one 11-byte line too big. With a limit of 22 it would write at 0, 11 and 22 and
        // leave 33 bytes.
        for (std::uintmax_t n = 0; n <= InputScript::kMaxFileBytes; n += line.size()) out << line;
    }
    fs::create_directories(dir);
    auto loaded = InputScript::Load(good.string(), &error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->events().size(), 1u);
    // The oversized file has to stay last: the check after the loop looks for "MiB" in the error
    // this final round leaves behind.
    for (const fs::path& bad : {TempPath("missing.txt"), dir, big}) {
        error.clear();
        EXPECT_FALSE(InputScript::Load(bad.string(), &error)) << bad;
        EXPECT_EQ(error.rfind(bad.string() + ": ", 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    EXPECT_NE(error.find("MiB"), std::string::npos) << error;
    fs::remove(good);
    fs::remove(big);
    fs::remove(dir);
}

TEST_F(InputScriptTest, EachStepGetsItsOwnEventsAndTheWindowPointerIsKeptOut) {
    std::string error;
    auto script = InputScript::Parse(
        "2 move 40 50\n3 press left 41 51\n5 release left 42 52\n5 wheel 0 2\n", "steps", &error);
    ASSERT_TRUE(script) << error;
    InputScriptPlayer::Install(std::move(*script));
    struct Seen {
        Vector3 mouse;
        bool down, held, up;
        float wheel;
    };
    std::vector<Seen> seen;
    for (int step = 1; step <= 6; ++step) {
        // What a window would deliver: dropped while the script plays the player.
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_RIGHT;
        e.button.x = 7;
        e.button.y = 7;
        // False means the event was not taken. The press is sent before every frame, so a leak in
        // any step would show up in the checks below.
        EXPECT_FALSE(SdlInput::Handle(e, 200, 100));
        Frames(1, 1.f / 60.f);
        // The script's steps are matched to the frame count, and the first frame after the
        // fixture's set-up is 1. An extra frame before this loop would shift every row of the
        // table.
        EXPECT_EQ(Time::frameCount(), step);
        seen.push_back({Input::pointerPosition(), Input::MousePressed(0),
                        Input::MouseHeld(0), Input::MouseReleased(0),
                        Input::mouseScrollDelta().y});
        // Button 1 is the right one, which only the window event above presses; the script uses
        // the left button alone.
        EXPECT_FALSE(Input::MouseHeld(1)) << step;
    }
    // Position and held last until an event changes them, while down, up and wheel are true for
    // one step only. Step 4 has no events, so the pointer stays at 41, 51 and the button stays
    // held, but down is false again. Step 5 takes both its events, the release and the wheel turn,
    // and step 6 reads the wheel as 0.
    const Seen want[] = {
        {{0, 0, 0}, false, false, false, 0},  {{40, 50, 0}, false, false, false, 0},
        {{41, 51, 0}, true, true, false, 0},  {{41, 51, 0}, false, true, false, 0},
        {{42, 52, 0}, false, false, true, 2}, {{42, 52, 0}, false, false, false, 0},
    };
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(seen[i].mouse, want[i].mouse) << "step " << i + 1;
        EXPECT_EQ(seen[i].down, want[i].down) << "step " << i + 1;
        EXPECT_EQ(seen[i].held, want[i].held) << "step " << i + 1;
        EXPECT_EQ(seen[i].up, want[i].up) << "step " << i + 1;
        EXPECT_EQ(seen[i].wheel, want[i].wheel) << "step " << i + 1;
    }
    // A fresh engine has the player's own input again.
    Engine::Reset();
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 3;
    e.motion.y = 4;
    // The reset also removes the installed script, so the same call that returned false above now
    // takes the event.
    EXPECT_TRUE(SdlInput::Handle(e, 200, 100));
}
