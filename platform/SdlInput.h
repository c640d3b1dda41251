// Turns SDL events into Input injections. Mouse buttons map left 0, right 1, middle 2; positions
// become bottom-left-origin pixels; touch fingers (normalised by SDL) are scaled to the window's
// pixels and keep SDL's finger id; wheel steps pass through (y > 0 away from the user). SDL's
// synthetic mouse events made from touches are dropped, so a touch never also arrives as mouse
// input. While a script plays the player (InputState::playerInput false) nothing is passed on.
#pragma once

union SDL_Event;

namespace cf {

class SdlInput {
public:
    // Handles one event for a window of w x h pixels. True when the event was input.
    static bool Handle(const SDL_Event& event, int windowWidth, int windowHeight);
};

}  // namespace cf
