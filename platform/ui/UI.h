// The pointer-over-UI queries game code asks (the pointer helpers build on these).
//
// Both answer from the same frame's input the game sees, and include what the UI routed this
// frame (see EventSystem): a click that a button took, even one that hid the button, still
// reads as over the UI in that frame, so the game does not also take it as a tap.
#pragma once

#include <vector>

#include "platform/Math.h"

namespace cf {

class UIElement;

class UI {
public:
    // Mouse mode: the mouse position is over a visible raycast target (or the UI holds the
    // mouse's press). False without any canvas.
    static bool IsPointerOverUIElement();
    // Visible raycast targets under the screen point, topmost first; empty without any canvas.
    // The elements are valid for this frame only.
    static std::vector<UIElement*> RaycastAll(Vector2 screenPoint);
};

}  // namespace cf
