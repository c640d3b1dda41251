/*
 * Feeds hand-built SDL events to SdlInput and checks what Input reports after the next frame.
 * Helpers fill in only the event fields that matter, Feed passes them on with a fixed window size,
 * and Frames makes them visible. Most of the checks concern turning SDL's top-left coordinates
 * into bottom-left ones and keeping mouse and touch input apart.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/Input.h"
#include "platform/SdlInput.h"
#include "support/EngineFixture.h"

using namespace cf;

namespace {
// Width and height differ, so a mix-up of the two axes changes the results.
constexpr int kW = 200, kH = 100;

// The event is zeroed first, so unset fields are defined. The which value tells a real mouse from
// SDL_TOUCH_MOUSEID, the mark SDL puts on mouse events it makes from touches.
SDL_Event Button(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

SDL_Event Motion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1 from the top left, unlike the
// whole pixels of mouse events.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.touchId = device;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
}  // namespace

class SdlInputTest : public EngineTest {
protected:
    static void Feed(const SDL_Event& e) { SdlInput::Handle(e, kW, kH); }
};

TEST_F(SdlInputTest, MouseButtonsMapAndPositionsCountFromTheBottom) {
    struct Case {
        Uint8 sdlButton;
        int ours;  // -1: ignored
    };
    const Case cases[] = {
        {SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2}, {SDL_BUTTON_X1, -1}};
    for (const Case& c : cases) {
        Feed(Button(SDL_MOUSEBUTTONDOWN, c.sdlButton, 10, 20));
        Frames(1);
        // With -1 no button matches, so the extra button must leave all three unpressed.
        for (int b = 0; b < 3; ++b) EXPECT_EQ(Input::MousePressed(b), b == c.ours) << b;
        if (c.ours >= 0) {
            // Mouse rows are whole pixels, so row 20 from the top is 100 - 1 - 20 = 79 from the
            // bottom.
            EXPECT_EQ(Input::pointerPosition(), Vector3(10, kH - 1 - 20, 0));
        }
        Feed(Button(SDL_MOUSEBUTTONUP, c.sdlButton, 10, 20));
        Frames(1);
        if (c.ours >= 0) {
            EXPECT_TRUE(Input::MouseReleased(c.ours));
        }
    }
    Feed(Motion(0, 0));
    Frames(1);
    EXPECT_EQ(Input::pointerPosition(), Vector3(0, kH - 1, 0));  // the top-left pixel
}

TEST_F(SdlInputTest, TouchesKeepTheirFingerAndPhaseAndNeverArriveAsMouse) {
    Feed(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f));
    // What SDL synthesises for the same touch must be dropped.
    Feed(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 50, SDL_TOUCH_MOUSEID));
    Feed(Motion(50, 50, SDL_TOUCH_MOUSEID));
    Frames(1);
    EXPECT_FALSE(Input::MouseHeld(0));
    // The dropped motion event would have moved the pointer to (50, 49).
    EXPECT_EQ(Input::pointerPosition(), Vector3{});
    ASSERT_EQ(Input::fingerCount(), 1);
    Touch t = Input::TouchAt(0);
    EXPECT_EQ(t.fingerId, 7);
    EXPECT_EQ(t.phase, FingerPhase::Began);
    // 0.25 x 200 = 50 across, and (1 - 0.5) x 100 = 50 up.
    EXPECT_EQ(t.position, Vector2(50, 50));

    Feed(Finger(SDL_FINGERMOTION, 7, 0.5f, 0.0f));
    Frames(1);
    t = Input::TouchAt(0);
    EXPECT_EQ(t.phase, FingerPhase::Moved);
    // Touch positions are continuous, so the top edge is the full height of 100, whereas the
    // mouse's topmost row is 99.
    EXPECT_EQ(t.position, Vector2(100, 100));  // the top edge
    EXPECT_EQ(t.deltaPosition, Vector2(50, 50));

    Feed(Finger(SDL_FINGERUP, 7, 0.5f, 0.0f));
    Feed(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 0, SDL_TOUCH_MOUSEID));
    Frames(1);
    // A lifted finger stays listed for the frame in which it ends.
    EXPECT_EQ(Input::TouchAt(0).phase, FingerPhase::Ended);
    EXPECT_FALSE(Input::MouseReleased(0));

    // And a mouse that SDL turns into touches does not become a touch.
    Feed(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
    Frames(1);
    // Zero also shows that the finger lifted earlier is gone.
    EXPECT_EQ(Input::fingerCount(), 0);
}

TEST_F(SdlInputTest, LosingFocusCancelsFingersThatAreDown) {
    Feed(Finger(SDL_FINGERDOWN, 3, 0.1f, 0.1f));
    Frames(1);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Feed(e);
    // The cancelled finger is reported for exactly one frame, so code that follows it can react,
    // and is then removed.
    Frames(1);
    ASSERT_EQ(Input::fingerCount(), 1);
    EXPECT_EQ(Input::TouchAt(0).phase, FingerPhase::Canceled);
    Frames(1);
    EXPECT_EQ(Input::fingerCount(), 0);
}

TEST_F(SdlInputTest, WheelStepsPassThroughAndFlippedWheelsAreTurnedBack) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = 2;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Feed(e);
    Frames(1);
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 2));
    // The same event is reused with only its direction changed, so the sign change from 2 to -2
    // comes from the flip alone.
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    Feed(e);
    Frames(1);
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, -2));
    e.wheel.which = SDL_TOUCH_MOUSEID;
    Feed(e);
    Frames(1);
    // A wheel event marked as coming from touch is dropped, and the previous frame's -2 does not
    // linger.
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 0));
}
