// Routes pointer input to the widgets, once per frame, right after the frame's input is applied
// and before any game step runs (EngineSystem::InputReady).
//
// The pointer is the first touch while any touch is down, else the mouse with its left button.
//   press    goes to the first element, up from the topmost raycast hit, that handles presses;
//   drag     a press that moves dragThreshold pixels becomes a drag of the first element up the
//            chain that handles drags; when that is not the pressed element, the press ends
//            there without a click (a list scrolls instead of its item being clicked);
//   release  ends the press; released over the same pressed element without a drag, it clicks;
//   wheel    goes to the first element up the chain that handles scrolling.
// An open drop-down is modal: a press on its list picks on release, a press anywhere else only
// closes it; nothing under it sees that press.
//
// Over-UI answers hold for the whole frame in which the UI routed the pointer: the hits seen at
// routing time count even if a handler then hid or moved them, and a pointer whose press began on
// the UI stays "over UI" until the frame of its release, so game code never also takes a
// pointer the UI used.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/EngineSystem.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/ui/PointerEvent.h"

namespace cf {

class UIElement;
class Dropdown;

class EventSystem : public EngineSystem {
public:
    // The engine's event system, installed on first use.
    static EventSystem* Get();
    // The installed event system or null.
    static EventSystem* Find();

    // Screen pixels a press must travel to become a drag.
    float dragThreshold = 10.f;

    void InputReady() override;

    // Visible raycast targets under the point over every canvas, topmost first; an open
    // drop-down (its list and the click-catcher around it) comes before everything.
    std::vector<UIElement*> Raycast(Vector2 screenPoint) const;
    // Raycast, plus, at the point where this frame's pointer was routed, what the routing hit
    // and the element holding the pointer's press.
    std::vector<UIElement*> RaycastThisFrame(Vector2 screenPoint) const;
    // The mouse-mode over-UI query: the point is over a raycast target now, or it is the mouse
    // position this frame's routing saw over the UI, or the mouse's press belongs to the UI.
    bool IsMouseOverUI(Vector2 pointerPosition) const;

    UIElement* hovered() const { return m_hovered.get(); }
    // The element holding the current press, if any.
    UIElement* pressed() const;
    bool pointerHeldByUI() const { return m_press.active && m_press.onUI; }

    Dropdown* openDropdown() const;
    // Opens `d` as the one open drop-down, closing any other.
    void SetOpenDropdown(Dropdown* d);

    // First element from `hit` up through its parents whose `takes` answers true.
    static UIElement* FindHandler(UIElement* hit, bool (UIElement::*takes)() const);

private:
    struct Press {
        bool active = false;
        bool onUI = false;  // began over a UI element or an open drop-down
        int pointerId = -1;
        Vector2 pressPosition, lastPosition;
        Ref<UIElement> pressTarget, dragTarget, owner;
        Ref<Dropdown> list;  // the open drop-down whose list took the press
        int listItem = -1;
        bool dragging = false;
        bool eligibleForClick = false;
    };

    void Begin(Vector2 p, int pointerId, const std::vector<UIElement*>& hits);
    void Move(Vector2 p);
    void End(Vector2 p, bool cancelled);
    void Wheel(Vector2 steps, const std::vector<UIElement*>& hits);
    PointerEvent Event(Vector2 p) const;

    Press m_press;
    Ref<UIElement> m_hovered;
    Ref<Dropdown> m_open;
    std::vector<int> m_lastTouchIds;

    // What this frame's routing saw.
    int64_t m_frame = -1;
    bool m_routed = false;
    bool m_routedMouse = false;
    Vector2 m_routedAt;
    std::vector<Ref<UIElement>> m_routedHits;
    Ref<UIElement> m_routedOwner;
    bool m_ownedThisFrame = false;
};

}  // namespace cf
