// Placement of a UI object inside its parent's rectangle, the way a canvas lays widgets out.
//
// Anchors are fractions of the parent rectangle (anchorMin, anchorMax); equal anchors pin a point,
// different ones stretch between two lines. `anchoredPosition` is the pivot's offset from the
// anchor point and `sizeDelta` is the size beyond the anchors' spread, both in canvas units
// (reference pixels, see Canvas). The object's Transform localScale (x, y) scales the rectangle
// about its pivot and everything under it; the Transform's position and rotation are not used by
// UI objects: use position()/SetPosition() here instead.
//
// A child of an object with a LayoutGroup takes its place from the group instead of its anchors;
// its anchoredPosition then offsets it from that place (so tweens can still slide it).
//
// Rectangles are computed on demand from the chain of parents up to the canvas (no caching, so
// they are never stale). Cost: O(depth) per query, plus O(siblings) under a layout group.
#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Tween.h"

namespace cf {

class Canvas;

class LayoutRect : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100.f, 100.f};
    // Leaves this child out of its parent's LayoutGroup (it keeps its own anchors).
    bool ignoreLayout = false;

    // A new active UI object under `parent` (null: a root, e.g. for a canvas).
    static LayoutRect* Create(const std::string& name, Transform* parent);
    static LayoutRect* Create(const std::string& name, LayoutRect* parent) {
        return Create(name, parent ? &parent->transform() : nullptr);
    }
    // The object's LayoutRect, added if it has none.
    static LayoutRect* Of(SceneObject* obj);

    // Pins the rectangle to one anchor point (also its pivot): {0,1} top-left, {0.5,0.5} centre.
    void Place(Vector2 anchor, Vector2 position, Vector2 size);
    // Stretches over the parent with margins (canvas units) on each side.
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    void SetAnchors(Vector2 min, Vector2 max) {
        anchorMin = min;
        anchorMax = max;
    }

    // The rectangle in screen pixels (bottom-left origin), after layout and scale.
    Rect screenRect() const;
    // The rectangle in canvas units relative to the pivot (x, y are the lower-left corner's
    // offset from the pivot), like the host's rect.
    Rect rect() const;
    Vector2 size() const { return {rect().w, rect().h}; }
    bool Contains(Vector2 screenPoint) const { return screenRect().Contains(screenPoint); }

    // The pivot's position in screen pixels; setting it moves anchoredPosition to match.
    Vector2 position() const;
    void SetPosition(Vector2 screenPoint);

    // The canvas this object is under (null when none).
    Canvas* canvas() const;
    // Screen pixels per canvas unit here (canvas scale times the localScales above).
    Vector2 scale() const;

    // Geometry of a rectangle given its parent's (used by drawing and layout passes).
    struct Frame {
        Rect rect;      // screen pixels
        Vector2 scale;  // screen pixels per canvas unit for this object's children
    };
    Frame ComputeFrame() const;
    Frame ComputeFrameIn(const Frame& parent) const;
    // The frame of any object: a canvas's full screen, a LayoutRect's rectangle, or the
    // frame of the nearest ancestor that has one (the screen at scale 1 without any).
    static Frame FrameOf(const SceneObject* obj);

private:
    Rect AnchoredRect(const Frame& parent, Vector2 fitted, bool fitX, bool fitY) const;
};

// Slides anchoredPosition to `end` (canvas units); the tween dies with the LayoutRect.
TweenPtr SlideAnchorTo(LayoutRect* rt, Vector2 end, float duration);

}  // namespace cf
