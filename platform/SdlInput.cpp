/*
 * Translates one SDL event per call into Input injections and keeps no state of its own. Handle
 * first checks whether player input is switched on, then branches on the event type, converts
 * positions with the helpers above it and injects the result. Its return value tells the caller
 * whether the event was taken as input.
 */
#include "platform/SdlInput.h"

#include <SDL.h>

#include "platform/Engine.h"
#include "platform/Input.h"

namespace cf {

namespace {
// SDL buttons 1 left, 2 middle, 3 right -> ours 0 left, 1 right, 2 middle.
int MapButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            // Handle tests for this negative value and reports such a button as not input.
            return -1;
    }
}

// With h = 720, y 0 becomes 719 and y 719 becomes 0; without the -1 the top row would land on 720,
// one past the last row.
Vector2 FromWindow(int x, int y, int h) {
    // Row 0 of the window is its top; ours counts from the bottom row.
    return {static_cast<float>(x), static_cast<float>(h - 1 - y)};
}

// Finger coordinates are fractions measured from the top-left, so y is flipped before scaling:
// (0.25, 0.25) in an 800 x 600 window gives (200, 450).
Vector2 FromFinger(float nx, float ny, int w, int h) {
    return {nx * static_cast<float>(w), (1.f - ny) * static_cast<float>(h)};
}

int FingerId(SDL_FingerID id) {
    // SDL's finger id is 64 bits wide; keeping the low 31 makes it fit an int without turning
    // negative.
    return static_cast<int>(id & 0x7fffffff);
}
}  // namespace

bool SdlInput::Handle(const SDL_Event& e, int w, int h) {
    if (!Engine::Get().input().playerInput) return false;
    switch (e.type) {
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            Input::InjectMouseMove(FromWindow(e.motion.x, e.motion.y, h));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;
            int b = MapButton(e.button.button);
            if (b < 0) return false;
            Input::InjectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN,
                                     FromWindow(e.button.x, e.button.y, h));
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
            // A flipped wheel reports its values negated, so a preciseY of -2 is passed on as 2.
            float k = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            Input::InjectMouseWheel({e.wheel.preciseX * k, e.wheel.preciseY * k});
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touches SDL makes up from the mouse would double the mouse input.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
            FingerPhase phase = e.type == SDL_FINGERDOWN     ? FingerPhase::Began
                               : e.type == SDL_FINGERMOTION ? FingerPhase::Moved
                                                            : FingerPhase::Ended;
            Input::InjectTouch(FingerId(e.tfinger.fingerId), phase,
                               FromFinger(e.tfinger.x, e.tfinger.y, w, h));
            return true;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Fingers down when the window lost focus will never report their lift.
                for (int i = 0; i < Input::fingerCount(); ++i) {
                    Touch t = Input::TouchAt(i);
                    // Touches already ended or canceled have had their final phase. The others are
                    // canceled at their last known position, since a focus event carries none.
                    if (t.phase != FingerPhase::Ended && t.phase != FingerPhase::Canceled)
                        Input::InjectTouch(t.fingerId, FingerPhase::Canceled, t.position);
                }
                return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace cf
