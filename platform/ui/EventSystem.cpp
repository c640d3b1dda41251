/*
 * Turns each frame's touch or mouse state into presses, drags, clicks and scrolls on UI elements.
 * InputReady drives it: it raycasts, then passes the pointer to Begin, Move and End, which share
 * m_press, and finally updates hover and the wheel. Raycast hits are only starting points;
 * FindHandler climbs from the topmost one to an element that accepts the input. The routed hits
 * and owner are stored for the frame, so queries made later in it still answer for the pointer as
 * it was routed.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <memory>

#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/Input.h"
#include "platform/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/UIElement.h"

namespace cf {

namespace {
bool Near(Vector2 a, Vector2 b) {
    return (a - b).sqrMagnitude() < 0.25f;
}

void AddOnce(std::vector<UIElement*>& out, UIElement* e) {
    if (e && std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
}
}  // namespace

EventSystem* EventSystem::Find() {
    return Engine::Get().GetSystem<EventSystem>();
}

EventSystem* EventSystem::Get() {
    if (auto* es = Find()) return es;
    return Engine::Get().AddSystem(std::make_unique<EventSystem>());
}

// Components are tried in order on each object, starting with the hit's own, so another component
// beside the hit may answer for it. The object holding the Canvas is still tried before the climb
// stops.
UIElement* EventSystem::FindHandler(UIElement* hit, bool (UIElement::*takes)() const) {
    if (!hit) return nullptr;
    for (SceneObject* g = hit->sceneObject(); g; g = g->parent()) {
        for (auto& c : g->components())
            if (auto* e = dynamic_cast<UIElement*>(c.get()); e && e->IsVisible() && (e->*takes)())
                return e;
        if (g->GetComponent<Canvas>()) break;
    }
    return nullptr;
}

// m_open can outlast the list, as Dropdown::Hide and OnDisable clear only the drop-down's own
// flag, so expansion and visibility are tested on every call.
Dropdown* EventSystem::openDropdown() const {
    Dropdown* d = m_open.get();
    return d && d->IsExpanded() && d->IsVisible() ? d : nullptr;
}

void EventSystem::SetOpenDropdown(Dropdown* d) {
    Dropdown* old = m_open.get();
    if (old && old != d && old->IsExpanded()) old->Hide();
    m_open = d;
}

UIElement* EventSystem::pressed() const {
    if (!m_press.active) return nullptr;
    if (UIElement* e = m_press.pressTarget.get()) return e;
    return m_press.dragging ? m_press.dragTarget.get() : nullptr;
}

std::vector<UIElement*> EventSystem::Raycast(Vector2 p) const {
    std::vector<UIElement*> out;
    // Goes first because an open list draws over its canvas; AddOnce drops the second entry if the
    // drop-down is also hit directly.
    if (Dropdown* d = openDropdown()) out.push_back(d);
    auto canvases = Canvas::AllInDrawOrder();
    std::vector<UIElement*> hits;
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) (*it)->Raycast(p, hits);
    for (auto* h : hits) AddOnce(out, h);
    return out;
}

std::vector<UIElement*> EventSystem::RaycastThisFrame(Vector2 p) const {
    std::vector<UIElement*> out = Raycast(p);
    if (m_routed && m_frame == Time::frameCount() && Near(p, m_routedAt)) {
        for (auto& r : m_routedHits) AddOnce(out, r.get());
        if (m_ownedThisFrame) AddOnce(out, m_routedOwner.get());
    }
    return out;
}

bool EventSystem::IsMouseOverUI(Vector2 mouse) const {
    if (m_routed && m_routedMouse && m_frame == Time::frameCount() && Near(mouse, m_routedAt) &&
        (!m_routedHits.empty() || m_ownedThisFrame))
        return true;
    return !Raycast(mouse).empty();
}

// The delta is measured from lastPosition, so callers must build the event before moving
// lastPosition on.
PointerEvent EventSystem::Event(Vector2 p) const {
    PointerEvent e;
    e.pointerId = m_press.pointerId;
    e.position = p;
    e.delta = p - m_press.lastPosition;
    e.pressPosition = m_press.pressPosition;
    e.dragging = m_press.dragging;
    return e;
}

void EventSystem::InputReady() {
    m_frame = Time::frameCount();
    m_routedHits.clear();
    m_routedOwner.reset();
    // Taken before any End below, so the frame of the release still counts as owned by the UI.
    m_ownedThisFrame = m_press.active && m_press.onUI;
    if (m_ownedThisFrame) m_routedOwner = m_press.owner;

    const bool touchMode = Input::fingerCount() > 0;
    Vector2 p;
    int id = -1;
    bool began = false, moved = false, ended = false, cancelled = false;
    std::vector<int> touchIds;
    if (touchMode) {
        for (int i = 0; i < Input::fingerCount(); ++i)
            touchIds.push_back(Input::TouchAt(i).fingerId);
        Touch t = Input::TouchAt(0);
        id = t.fingerId;
        p = t.position;
        bool seen =
            std::find(m_lastTouchIds.begin(), m_lastTouchIds.end(), id) != m_lastTouchIds.end();
        // A tap whose down and up arrived within one frame shows only as Ended.
        began = t.phase == FingerPhase::Began || (!seen && t.phase == FingerPhase::Ended);
        moved = t.phase == FingerPhase::Moved;
        ended = t.phase == FingerPhase::Ended;
        cancelled = t.phase == FingerPhase::Canceled;
    } else {
        p = Vector2(Input::pointerPosition());
        began = Input::MousePressed(0);
        ended = Input::MouseReleased(0);
        moved = m_press.active && !Near(p, m_press.lastPosition);
    }
    m_lastTouchIds = std::move(touchIds);

    // The press of a pointer that is no longer the pointer (the mouse once a finger lands, a
    // lifted first finger) ends without a click.
    if (m_press.active && m_press.pointerId != id) End(m_press.lastPosition, true);

    std::vector<UIElement*> hits = Raycast(p);
    m_routed = true;
    m_routedMouse = !touchMode;
    m_routedAt = p;
    for (auto* h : hits) m_routedHits.emplace_back(h);

    // Both edges with the button still down mean release then press, so End comes first and may
    // click. With the button up they mean a quick press and release, handled below by Begin, then
    // End.
    if (!touchMode && began && ended && Input::MouseHeld(0)) {
        // Released and pressed again within the frame.
        if (m_press.active) End(p, false);
        Begin(p, id, hits);
    } else {
        if (began) {
            if (m_press.active) End(m_press.lastPosition, true);
            Begin(p, id, hits);
        }
        if (m_press.active && moved) Move(p);
        if (m_press.active && (ended || cancelled)) End(p, cancelled);
    }

    if (touchMode) {
        m_hovered.reset();
    } else if (m_press.active) {
        UIElement* top = hits.empty() ? nullptr : FindHandler(hits[0], &UIElement::HandlesPress);
        m_hovered = top == m_press.pressTarget.get() ? top : nullptr;
    } else {
        m_hovered = hits.empty() ? nullptr : FindHandler(hits[0], &UIElement::HandlesPress);
    }

    if (!touchMode) {
        Vector2 wheel = Input::mouseScrollDelta();
        if (wheel.x != 0 || wheel.y != 0) Wheel(wheel, hits);
    }
}

void EventSystem::Begin(Vector2 p, int pointerId, const std::vector<UIElement*>& hits) {
    m_press = Press{};
    m_press.pointerId = pointerId;
    m_press.pressPosition = m_press.lastPosition = p;
    // The open drop-down takes every press, wherever it lands. Outside the list it closes, yet the
    // press stays active with no press target, so nothing beneath is pressed and the UI still owns
    // the pointer until release.
    if (Dropdown* d = openDropdown()) {
        m_press.active = m_press.onUI = true;
        m_press.owner = d;
        if (d->ListContains(p)) {
            m_press.list = d;
            m_press.listItem = d->ItemAt(p);
        } else {
            d->Hide();
        }
    } else if (!hits.empty()) {
        m_press.active = m_press.onUI = true;
        m_press.owner = hits[0];
        m_press.pressTarget = FindHandler(hits[0], &UIElement::HandlesPress);
        m_press.dragTarget = FindHandler(hits[0], &UIElement::HandlesDrag);
        m_press.eligibleForClick = true;
    }
    if (!m_press.active) return;
    m_ownedThisFrame = true;
    m_routedOwner = m_press.owner;
    if (UIElement* t = m_press.pressTarget.get()) t->OnPointerDown(Event(p));
}

void EventSystem::Move(Vector2 p) {
    PointerEvent e = Event(p);
    m_press.lastPosition = p;
    if (m_press.list) return;
    UIElement* drag = m_press.dragTarget.get();
    // Distance is taken from the press point, not the last position, so slow drags add up. With
    // threshold 10, going from (100, 100) to (106, 108) is exactly 10 and starts the drag.
    if (!m_press.dragging && drag && (p - m_press.pressPosition).magnitude() >= dragThreshold) {
        m_press.dragging = e.dragging = true;
        drag->OnBeginDrag(e);
        UIElement* press = m_press.pressTarget.get();
        // The pressed element gets its OnPointerUp here; clearing pressTarget keeps End from
        // sending a second one.
        if (press && press != drag) {
            press->OnPointerUp(e);
            m_press.pressTarget.reset();
            m_press.eligibleForClick = false;
        }
    }
    if (m_press.dragging)
        if (UIElement* d = m_press.dragTarget.get()) d->OnDrag(e);
}

void EventSystem::End(Vector2 p, bool cancelled) {
    // A release can arrive further on than the last Move; moving there first lets a fast flick
    // become a drag.
    if (!Near(p, m_press.lastPosition)) Move(p);
    // Copied and cleared before the handlers below run, so they see no press in progress. Event
    // reads m_press, which is why this event is filled in by hand.
    Press press = m_press;
    m_press = Press{};
    PointerEvent e;
    e.pointerId = press.pointerId;
    e.position = p;
    e.pressPosition = press.pressPosition;
    e.dragging = press.dragging;
    if (press.onUI) {
        m_ownedThisFrame = true;
        m_routedOwner = press.owner;
    }
    if (press.list) {
        Dropdown* d = press.list.get();
        // A release off the list picks nothing and leaves it open.
        if (!cancelled && d && d->IsExpanded() && d->IsVisible()) {
            int item = d->ItemAt(p);
            if (item >= 0) d->PickItem(item);
        }
        return;
    }
    if (UIElement* t = press.pressTarget.get()) {
        t->OnPointerUp(e);
        if (!cancelled && press.eligibleForClick && t->IsVisible()) {
            // Raycasts again after OnPointerUp, whose handler may have moved or hidden things: the
            // click needs the topmost hit at the release point to lead to the same element.
            auto under = Raycast(p);
            if (!under.empty() && FindHandler(under[0], &UIElement::HandlesPress) == t)
                t->OnPointerClick(e);
        }
    }
    if (press.dragging)
        if (UIElement* d = press.dragTarget.get()) d->OnEndDrag(e);
}

void EventSystem::Wheel(Vector2 steps, const std::vector<UIElement*>& hits) {
    PointerEvent e;
    e.position = m_routedAt;
    e.scrollDelta = steps;
    // An open drop-down swallows the wheel even outside its list, so nothing beneath it scrolls.
    if (Dropdown* d = openDropdown()) {
        if (d->ListContains(m_routedAt)) d->ScrollList(steps.y);
        return;
    }
    if (hits.empty()) return;
    if (UIElement* t = FindHandler(hits[0], &UIElement::HandlesScroll)) t->OnScroll(e);
}

}  // namespace cf
