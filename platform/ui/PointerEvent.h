// What a widget is told about the pointer when the event system routes an event to it.
#pragma once

#include "platform/Math.h"

namespace cf {

struct PointerEvent {
    int pointerId = -1;     // -1 the mouse, else the touch's finger id
    Vector2 position;       // screen pixels, bottom-left origin
    Vector2 delta;          // movement since the last event of this press
    Vector2 pressPosition;  // where the press began
    Vector2 scrollDelta;    // wheel steps (scroll events only)
    bool dragging = false;
};

}  // namespace cf
