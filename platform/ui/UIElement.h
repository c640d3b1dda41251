// Base of every widget: a component on a UI object (one with a LayoutRect, under a Canvas).
//
// An element is visible, hit and drawn only while its object is active in the hierarchy and the
// component is enabled. `raycastTarget` elements are what pointer raycasts hit; a hit element
// need not handle the event itself: the event system gives each pointer event to the first
// element, from the hit object up through its parents, that handles that kind of event (a press
// on a button's label reaches the button; a drag on a list item reaches the scroll list).
//
// Drawing happens in the canvas's render pass, parents before children, siblings in child order;
// OnDraw must only draw.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/LayoutRect.h"

namespace cf {

class Canvas;

class UIElement : public Component {
public:
    bool raycastTarget = true;

    // The object's LayoutRect (added when missing).
    LayoutRect* rectTransform() const;
    Rect screenRect() const { return rectTransform()->screenRect(); }
    Canvas* canvas() const;
    bool IsVisible() const { return isActiveAndEnabled(); }

    // True when `point` (screen pixels) hits this element drawn over `rect`.
    virtual bool HitTest(const Rect& rect, Vector2 point) const { return rect.Contains(point); }
    // Elements that clip their children's drawing and hits to their own rectangle.
    virtual bool ClipsChildren() const { return false; }

    // Render pass only. `rect` in screen pixels; `scale` screen pixels per canvas unit.
    virtual void OnDraw(const Rect& rect, Vector2 scale) {
        (void)rect;
        (void)scale;
    }
    // After the object's children (scroll bars, frames over content).
    virtual void OnDrawOverChildren(const Rect& rect, Vector2 scale) {
        (void)rect;
        (void)scale;
    }

    // Which pointer events this element takes.
    virtual bool HandlesPress() const { return false; }  // down, up, click
    virtual bool HandlesDrag() const { return false; }
    virtual bool HandlesScroll() const { return false; }

    virtual void OnPointerDown(const PointerEvent& e) { (void)e; }
    // The press ended: released, cancelled, or taken over by a drag of an element above.
    virtual void OnPointerUp(const PointerEvent& e) { (void)e; }
    // Released over the element that took the press, without a drag in between.
    virtual void OnPointerClick(const PointerEvent& e) { (void)e; }
    virtual void OnBeginDrag(const PointerEvent& e) { (void)e; }
    virtual void OnDrag(const PointerEvent& e) { (void)e; }
    virtual void OnEndDrag(const PointerEvent& e) { (void)e; }
    virtual void OnScroll(const PointerEvent& e) { (void)e; }

    // True while the mouse rests over this element (hover looks); false for touches.
    bool IsHovered() const;
};

}  // namespace cf
