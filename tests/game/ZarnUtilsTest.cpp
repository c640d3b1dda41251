/*
 * Drives the pointer helpers, two float constants and the building pace factor through a running
 * engine. The pointer tests inject platform input, step one frame and compare what a probe
 * component recorded in its Update with the expected answers. Their tables are sequences: buttons,
 * fingers and positions carry over from row to row, so a row cannot be moved or dropped on its
 * own. The pace test injects nothing and steps no frame; it calls the helper directly on tagged
 * units.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Unit/Unit.h"
#include "ZarnUtils/ZarnUtils.h"
#include "platform/Input.h"
#include "platform/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutRect.h"
#include "support/EngineFixture.h"

using namespace cf;

namespace {

struct Seen {
    bool down = false, press = false, up = false, overUI = false;
    Vector3 position;
};

// Asks the helpers from a frame step, where game code asks them.
class PointerProbe : public Component {
public:
    // Overwritten by each Update, so after a one-frame step it holds that frame's answers and
    // nothing older.
    Seen seen;

protected:
    void Update() override {
        // The braces fill Seen by position, so the calls must stay in the order of its fields.
        seen = {ZarnUtils::IsPointerDown(), ZarnUtils::IsPointerPress(), ZarnUtils::IsPointerUp(),
                ZarnUtils::IsPointerOverUIElement(), ZarnUtils::GetPointerPositoin()};
    }
};

class ZarnUtilsTest : public EngineTest {
protected:
    // One frame's input and the answers expected in it. The two modes differ on press: a left
    // button going down gives down and press together, while a touch that begins gives down alone.
    struct Step {
        const char* what;
        std::function<void()> inject;  // the events of one frame
        bool down, press, up;
        Vector3 position;
    };

    void SetUp() override {
        EngineTest::SetUp();
        probe = SceneObject::Create("Probe")->AddComponent<PointerProbe>();
    }

    // Plays the rows in order, one frame each, with no input reset between them. The events go in
    // before the frame step so that the probe's Update sees them in that same frame. The checks
    // are not fatal: a failing row is reported under its trace name and the later rows still run.
    void Run(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            // An empty function means a frame without new events, which shows what the helpers
            // answer when nothing changes.
            if (s.inject) s.inject();
            Frames(1);
            EXPECT_EQ(probe->seen.down, s.down);
            EXPECT_EQ(probe->seen.press, s.press);
            EXPECT_EQ(probe->seen.up, s.up);
            EXPECT_EQ(probe->seen.position, s.position);
        }
    }

    static void MouseMove(float x, float y) { Input::InjectMouseMove({x, y}); }
    static void Mouse(int button, bool pressed, float x, float y) {
        Input::InjectMouseButton(button, pressed, {x, y});
    }
    static void Finger(int id, FingerPhase phase, float x, float y) {
        Input::InjectTouch(id, phase, {x, y});
    }

    // Not owned here; the component belongs to the scene object created in SetUp.
    PointerProbe* probe = nullptr;
};

}  // namespace

TEST_F(ZarnUtilsTest, TheTrainingFormulaConstants) {
    EXPECT_FLOAT_EQ(ZarnUtils::a, 0.45f);
    EXPECT_FLOAT_EQ(ZarnUtils::p, 0.85f);
}

// The position follows every mouse event, the right button's included, and stays put on idle
// frames; the three flags react to button 0 alone.
TEST_F(ZarnUtilsTest, MouseModeFollowsTheLeftButton) {
    Run({
        {"nothing yet", nullptr, false, false, false, {0, 0, 0}},
        {"moved", [] { MouseMove(30, 40); }, false, false, false, {30, 40, 0}},
        {"left down", [] { Mouse(0, true, 31, 41); }, true, true, false, {31, 41, 0}},
        {"left held", [] { MouseMove(50, 60); }, false, true, false, {50, 60, 0}},
        {"left up", [] { Mouse(0, false, 52, 62); }, false, false, true, {52, 62, 0}},
        {"idle", nullptr, false, false, false, {52, 62, 0}},
        {"right down is not the pointer",
         [] { Mouse(1, true, 70, 80); },
         false,
         false,
         false,
         {70, 80, 0}},
        {"right up", [] { Mouse(1, false, 70, 80); }, false, false, false, {70, 80, 0}},
        {"down and up in one frame",
         [] {
             // Both edges fall into one frame, so down and up are both reported, while press is
             // false because the button is already released when the probe asks. The later event
             // gives the position, {6, 6}.
             Mouse(0, true, 5, 5);
             Mouse(0, false, 6, 6);
         },
         true,
         false,
         true,
         {6, 6, 0}},
    });
}

// Press is true just in frames where finger 3 moves; a resting finger reports no flag but keeps
// its position. Finger 8 changes nothing, whether it begins, moves or ends. When finger 3 ends,
// its last point {121, 211} still counts for that frame, and the next frame falls back to the
// mouse, which has not moved in this test and so reads zero.
TEST_F(ZarnUtilsTest, TouchModeFollowsTheFirstTouchOnly) {
    Run({
        {"began",
         [] { Finger(3, FingerPhase::Began, 100, 200); },
         true,
         false,
         false,
         {100, 200, 0}},
        {"resting is not held", nullptr, false, false, false, {100, 200, 0}},
        {"moved",
         [] { Finger(3, FingerPhase::Moved, 110, 205); },
         false,
         true,
         false,
         {110, 205, 0}},
        {"resting again", nullptr, false, false, false, {110, 205, 0}},
        {"second finger begins",
         [] { Finger(8, FingerPhase::Began, 900, 900); },
         false,
         false,
         false,
         {110, 205, 0}},
        {"only the second moves",
         [] { Finger(8, FingerPhase::Moved, 920, 910); },
         false,
         false,
         false,
         {110, 205, 0}},
        {"the first moves",
         [] { Finger(3, FingerPhase::Moved, 120, 210); },
         false,
         true,
         false,
         {120, 210, 0}},
        {"the second ends",
         [] { Finger(8, FingerPhase::Ended, 920, 910); },
         false,
         false,
         false,
         {120, 210, 0}},
        {"the first ends",
         [] { Finger(3, FingerPhase::Ended, 121, 211); },
         false,
         false,
         true,
         {121, 211, 0}},
        {"all lifted: the mouse again", nullptr, false, false, false, {0, 0, 0}},
    });
}

// The cancel still moves the position to {12, 12} for its frame but raises no flag, and the touch
// is gone one frame later.
TEST_F(ZarnUtilsTest, ACancelledTouchIsNotAnUp) {
    Run({
        {"began", [] { Finger(1, FingerPhase::Began, 10, 10); }, true, false, false, {10, 10, 0}},
        {"cancelled",
         [] { Finger(1, FingerPhase::Canceled, 12, 12); },
         false,
         false,
         false,
         {12, 12, 0}},
        {"gone", nullptr, false, false, false, {0, 0, 0}},
    });
}

// The mouse release happens under a resting touch, so it is not reported as an up. Its position is
// remembered all the same: once the touch is gone, the helpers answer {510, 510}.
TEST_F(ZarnUtilsTest, ATouchOutranksTheMouse) {
    Run({
        {"mouse down", [] { Mouse(0, true, 500, 500); }, true, true, false, {500, 500, 0}},
        {"a touch while the mouse is held",
         [] { Finger(2, FingerPhase::Began, 40, 30); },
         true,
         false,
         false,
         {40, 30, 0}},
        {"mouse up under a resting touch",
         [] { Mouse(0, false, 510, 510); },
         false,
         false,
         false,
         {40, 30, 0}},
        {"touch ends",
         [] { Finger(2, FingerPhase::Ended, 40, 30); },
         false,
         false,
         true,
         {40, 30, 0}},
        {"mouse mode: last mouse position", nullptr, false, false, false, {510, 510, 0}},
    });
}

TEST_F(ZarnUtilsTest, OverUIAsksAtTheFirstTouchOrTheMouse) {
    Canvas* canvas = Canvas::Create("Canvas");  // scale 1 on the 1920x1080 window
    // The rows rely on the panel reaching from 100 to 300 on both axes: {299, 299} is on it, {320,
    // 280} is not.
    Image::Create(canvas->rectTransform(), "Panel")
        ->rectTransform()
        ->Place({0, 0}, {100, 100}, {200, 200});
    struct Case {
        const char* what;
        std::function<void()> inject;
        bool overUI;
    };
    const Case cases[] = {
        {"mouse over the panel", [] { MouseMove(150, 150); }, true},
        {"mouse beside it", [] { MouseMove(600, 150); }, false},
        {"a touch beside it, the mouse on it",
         [] {
             // The mouse goes onto the panel while the touch begins beside it, so an answer taken
             // from the mouse would show up as true.
             MouseMove(150, 150);
             Finger(1, FingerPhase::Began, 320, 280);
         },
         false},
        {"the touch moves on", [] { Finger(1, FingerPhase::Moved, 120, 280); }, true},
        {"and off", [] { Finger(1, FingerPhase::Moved, 320, 280); }, false},
        {"a second touch on it", [] { Finger(2, FingerPhase::Began, 150, 150); }, false},
        {"the first moves on", [] { Finger(1, FingerPhase::Moved, 299, 299); }, true},
        {"both lift",
         [] {
             // In the frame of the lift the first touch is still asked, at {299, 299}. The next
             // row is true for another reason: the mouse has been resting at {150, 150} since the
             // third row.
             Finger(1, FingerPhase::Ended, 299, 299);
             Finger(2, FingerPhase::Ended, 150, 150);
         },
         true},
        {"mouse mode again, on it", nullptr, true},
        {"a touch that began on the UI stays the UI's until it lifts",
         [] {
             // The mouse leaves the panel first, so a true in this row and the next two can come
             // from the touch alone. Finger 3 began on the panel and keeps answering true at {900,
             // 900}, unlike finger 1, which began beside it and was judged by where it was in each
             // frame.
             MouseMove(600, 150);
             Finger(3, FingerPhase::Began, 150, 150);
         },
         true},
        {"moved off", [] { Finger(3, FingerPhase::Moved, 900, 900); }, true},
        {"lifted off", [] { Finger(3, FingerPhase::Ended, 900, 900); }, true},
        {"gone: the mouse beside it", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.inject) c.inject();
        Frames(1);
        EXPECT_EQ(probe->seen.overUI, c.overUI);
    }
}

// BlueUnit gets 1 at each difficulty tried. The other tags, Untagged among them, get 0.75, 1.25 or
// 2 for Easy, Medium or Hard, and 1 for None, Player or the value 7, which is cast in to reach the
// fallback.
TEST_F(ZarnUtilsTest, BuildingPaceByDifficultyAndSide) {
    struct Case {
        const char* tag;
        EnemyType type;
        float factor;
    };
    const Case cases[] = {
        {"RedUnit", EnemyType::Easy, 0.75f},  {"RedUnit", EnemyType::Medium, 1.25f},
        {"YellowUnit", EnemyType::Hard, 2.f}, {"PurpleUnit", EnemyType::None, 1.f},
        {"RedUnit", EnemyType::Player, 1.f},  {"RedUnit", static_cast<EnemyType>(7), 1.f},
        {"Untagged", EnemyType::Hard, 2.f},   {"BlueUnit", EnemyType::Easy, 1.f},
        {"BlueUnit", EnemyType::Medium, 1.f}, {"BlueUnit", EnemyType::Hard, 1.f},
        {"BlueUnit", EnemyType::None, 1.f},
    };
    for (const Case& c : cases) {
        auto* g = SceneObject::Create(c.tag);
        g->SetTag(c.tag);
        const Unit* unit = g->AddComponent<Unit>();
        // Exact comparison works because 0.75, 1.25, 2 and 1 have exact float values.
        EXPECT_EQ(ZarnUtils::GetAccelerateBuildingParemter(*unit, c.type), c.factor)
            << c.tag << " " << static_cast<int>(c.type);
    }
}
