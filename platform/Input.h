// Pointer input: mouse buttons and position, touches with phase and finger id.
//
// Screen coordinates are pixels with the origin at the bottom-left of the window, y up. Platform
// backends and tests feed events through the Inject* calls; they take effect at the start of the
// next frame (the next step of the simulation, Engine.h), in the order given, so a test sees
// exactly what a player's events would produce.
// A touch never also arrives as mouse input (the SDL backend drops SDL's synthetic mouse events).
#pragma once

#include <vector>

#include "platform/Math.h"

namespace cf {

enum class FingerPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    FingerPhase phase = FingerPhase::Began;
};

struct InputEvent {
    enum class Kind { MouseMove, MouseDown, MouseUp, TouchDown, TouchMove, TouchUp, TouchCancel };
    Kind kind;
    int button = 0;  // 0 left, 1 right, 2 middle
    int fingerId = 0;
    Vector2 position;
};

struct InputState {
    std::vector<InputEvent> queue;
    Vector3 pointerPosition;
    bool held[3] = {false, false, false};
    bool down[3] = {false, false, false};
    bool up[3] = {false, false, false};
    std::vector<Touch> touches;
    Vector2 scrollDelta;    // mouse wheel this frame (y > 0: away from the user)
    Vector2 pendingScroll;  // wheel steps queued for the next frame
    // False while a script plays the player: the window's pointer events are dropped.
    bool playerInput = true;
    // Apply queued events: called once at the start of a frame.
    void BeginFrame();
};

class Input {
public:
    static Vector3 pointerPosition();
    static bool MousePressed(int button);  // went down this frame
    static bool MouseHeld(int button);      // held
    static bool MouseReleased(int button);    // went up this frame
    static int fingerCount();
    static Touch TouchAt(int index);   // index < fingerCount()
    static Vector2 mouseScrollDelta();  // wheel steps this frame

    static void InjectMouseMove(Vector2 screen);
    static void InjectMouseButton(int button, bool pressed, Vector2 screen);
    static void InjectTouch(int fingerId, FingerPhase phase, Vector2 screen);
    static void InjectMouseWheel(Vector2 steps);
};

// Window size in pixels (the headless default is 1920x1080).
class Screen {
public:
    static int width();
    static int height();
    static void SetSize(int w, int h);
};

}  // namespace cf
