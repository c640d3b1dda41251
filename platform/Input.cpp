/*
 * Turns injected events into per-frame pointer state. The Inject calls append to a queue held by
 * the engine's InputState, except for wheel steps, which add up in their own field. BeginFrame
 * then clears last frame's edges, replays the queue in order and empties it. The Input getters
 * read only the result, so an event injected in mid-frame shows up after the next BeginFrame.
 * Screen's size is separate: it lives in two variables private to this code.
 */
#include "platform/Input.h"

#include <algorithm>

#include "platform/Engine.h"

namespace cf {

namespace {
int g_screenW = 1920;
int g_screenH = 1080;

// The result points into the vector, so it holds only until a touch is added or erased; null means
// the finger is not down.
Touch* FindTouch(std::vector<Touch>& touches, int fingerId) {
    for (auto& t : touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}
}  // namespace

void InputState::BeginFrame() {
    // Press and release edges last one frame, while held carries over until a release arrives.
    for (int i = 0; i < 3; ++i) down[i] = up[i] = false;
    // Wheel steps bypass the queue, so their order relative to clicks and moves is not kept.
    // Several injections sum: steps of 1 and 2 in y read as 3 for one frame, then 0.
    scrollDelta = pendingScroll;
    pendingScroll = {};
    // Touches that ended last frame are gone; the rest rest until an event says otherwise.
    touches.erase(std::remove_if(touches.begin(), touches.end(),
                                 [](const Touch& t) {
                                     return t.phase == FingerPhase::Ended ||
                                            t.phase == FingerPhase::Canceled;
                                 }),
                  touches.end());
    // Must run before the replay: it resets the deltas that moves add to, and a finger with no
    // event this frame stays Stationary.
    for (auto& t : touches) {
        t.phase = FingerPhase::Stationary;
        t.deltaPosition = {};
    }
    for (const auto& e : queue) {
        switch (e.kind) {
            case InputEvent::Kind::MouseMove:
                pointerPosition = Vector3(e.position.x, e.position.y, 0);
                break;
            case InputEvent::Kind::MouseDown:
                pointerPosition = Vector3(e.position.x, e.position.y, 0);
                if (e.button >= 0 && e.button < 3) {
                    // Only a change of state makes an edge, so a repeated press gives no second
                    // down. A press and release in one frame leave down and up both true and held
                    // false.
                    if (!held[e.button]) down[e.button] = true;
                    held[e.button] = true;
                }
                break;
            case InputEvent::Kind::MouseUp:
                pointerPosition = Vector3(e.position.x, e.position.y, 0);
                if (e.button >= 0 && e.button < 3) {
                    if (held[e.button]) up[e.button] = true;
                    held[e.button] = false;
                }
                break;
            case InputEvent::Kind::TouchDown: {
                Touch* t = FindTouch(touches, e.fingerId);
                if (!t) {
                    touches.push_back(Touch{e.fingerId, e.position, {}, FingerPhase::Began});
                } else {
                    t->position = e.position;
                    t->phase = FingerPhase::Began;
                }
                break;
            }
            case InputEvent::Kind::TouchMove: {
                Touch* t = FindTouch(touches, e.fingerId);
                if (!t) break;
                // Deltas add up over the frame: a finger going from x 10 to 14 and then 20 reports
                // 4 + 6 = 10.
                t->deltaPosition = t->deltaPosition + (e.position - t->position);
                t->position = e.position;
                // A touch that began this frame still reports Began.
                if (t->phase != FingerPhase::Began) t->phase = FingerPhase::Moved;
                break;
            }
            case InputEvent::Kind::TouchUp:
            case InputEvent::Kind::TouchCancel: {
                Touch* t = FindTouch(touches, e.fingerId);
                // A move or an end for a finger with no touch is ignored; only TouchDown creates
                // one.
                if (!t) break;
                t->position = e.position;
                // The ended touch stays listed for this frame so game code can see it; the next
                // BeginFrame erases it.
                t->phase =
                    e.kind == InputEvent::Kind::TouchUp ? FingerPhase::Ended : FingerPhase::Canceled;
                break;
            }
        }
    }
    queue.clear();
}

Vector3 Input::pointerPosition() {
    return Engine::Get().input().pointerPosition;
}
bool Input::MousePressed(int b) {
    return b >= 0 && b < 3 && Engine::Get().input().down[b];
}
bool Input::MouseHeld(int b) {
    return b >= 0 && b < 3 && Engine::Get().input().held[b];
}
bool Input::MouseReleased(int b) {
    return b >= 0 && b < 3 && Engine::Get().input().up[b];
}
int Input::fingerCount() {
    return static_cast<int>(Engine::Get().input().touches.size());
}
Touch Input::TouchAt(int index) {
    auto& t = Engine::Get().input().touches;
    // An index out of range gives a default Touch, whose phase is Began, so check fingerCount()
    // first.
    if (index < 0 || index >= static_cast<int>(t.size())) return {};
    return t[static_cast<size_t>(index)];
}

Vector2 Input::mouseScrollDelta() {
    return Engine::Get().input().scrollDelta;
}
void Input::InjectMouseWheel(Vector2 steps) {
    Engine::Get().input().pendingScroll += steps;
}

void Input::InjectMouseMove(Vector2 screen) {
    Engine::Get().input().queue.push_back({InputEvent::Kind::MouseMove, 0, 0, screen});
}
void Input::InjectMouseButton(int button, bool pressed, Vector2 screen) {
    Engine::Get().input().queue.push_back(
        {pressed ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp, button, 0, screen});
}
void Input::InjectTouch(int fingerId, FingerPhase phase, Vector2 screen) {
    InputEvent::Kind k = InputEvent::Kind::TouchMove;
    switch (phase) {
        case FingerPhase::Began:
            k = InputEvent::Kind::TouchDown;
            break;
        case FingerPhase::Moved:
        // Stationary has no event kind of its own; it is queued as a move to the given position.
        case FingerPhase::Stationary:
            k = InputEvent::Kind::TouchMove;
            break;
        case FingerPhase::Ended:
            k = InputEvent::Kind::TouchUp;
            break;
        case FingerPhase::Canceled:
            k = InputEvent::Kind::TouchCancel;
            break;
    }
    Engine::Get().input().queue.push_back({k, 0, fingerId, screen});
}

int Screen::width() {
    return g_screenW;
}
int Screen::height() {
    return g_screenH;
}
void Screen::SetSize(int w, int h) {
    // Zero or negative sizes become 1, so neither dimension is ever below one pixel.
    g_screenW = w > 0 ? w : 1;
    g_screenH = h > 0 ? h : 1;
}

}  // namespace cf
