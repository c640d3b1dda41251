/*
 * Works out where a UI object lies on screen by climbing: a query asks for the parent's frame,
 * which asks for its own parent's, until a canvas or the bare screen ends the climb. On the way
 * back each level turns its anchors, or the slot from its parent's layout group, into pixels and
 * multiplies in its localScale. Fields stay in canvas units and meet pixels only through the
 * parent frame's scale, which the reverse conversions divide out again.
 */
#include "platform/ui/LayoutRect.h"

#include "platform/SceneObject.h"
#include "platform/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutGroup.h"

namespace cf {

LayoutRect* LayoutRect::Create(const std::string& name, Transform* parent) {
    SceneObject* obj = SceneObject::Create(name);
    if (parent) obj->transform().SetParent(parent, false);
    return obj->AddComponent<LayoutRect>();
}

LayoutRect* LayoutRect::Of(SceneObject* obj) {
    if (!obj) return nullptr;
    if (auto* rt = obj->GetComponent<LayoutRect>()) return rt;
    return obj->AddComponent<LayoutRect>();
}

// Anchor and pivot share one value, so the same corner is measured on both rectangles: anchor
// {0,1} with position {20,-10} puts the left edge 20 units in and the top edge 10 units down.
void LayoutRect::Place(Vector2 anchor, Vector2 position, Vector2 size) {
    anchorMin = anchorMax = pivot = anchor;
    anchoredPosition = position;
    sizeDelta = size;
}

void LayoutRect::Stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    // Margins become a negative size beyond the anchors plus a shift of the centre. With left 10
    // and right 30 in a parent 200 wide, sizeDelta.x is -40 and the offset -10, so the width is
    // 160 and the left edge lands at 10.
    sizeDelta = {-(left + right), -(bottom + top)};
    anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
}

Rect LayoutRect::AnchoredRect(const Frame& parent, Vector2 fitted, bool fitX, bool fitY) const {
    const Rect& p = parent.rect;
    const Vector2 s = parent.scale;
    float minX = p.x + anchorMin.x * p.w, maxX = p.x + anchorMax.x * p.w;
    float minY = p.y + anchorMin.y * p.h, maxY = p.y + anchorMax.y * p.h;
    float w = fitX ? fitted.x * s.x : (maxX - minX) + sizeDelta.x * s.x;
    float h = fitY ? fitted.y * s.y : (maxY - minY) + sizeDelta.y * s.y;
    // The pivot sits at the anchors' reference point plus the offset.
    float px = minX + (maxX - minX) * pivot.x + anchoredPosition.x * s.x;
    float py = minY + (maxY - minY) * pivot.y + anchoredPosition.y * s.y;
    return {px - pivot.x * w, py - pivot.y * h, w, h};
}

LayoutRect::Frame LayoutRect::ComputeFrameIn(const Frame& parent) const {
    SceneObject* self = sceneObject();
    // A canvas supplies its own frame, so its anchors, size and localScale are passed over here.
    if (auto* c = self->GetComponent<Canvas>()) return c->frame();

    Vector2 fitted;
    bool fitX = false, fitY = false;
    if (auto* group = self->GetComponent<LayoutGroup>(); group && group->fitContent) {
        if (group->axis == LayoutAxis::Vertical) {
            fitY = true;
            fitted.y = group->ContentLength();
        } else {
            fitX = true;
            fitted.x = group->ContentLength();
        }
    }

    Rect r;
    SceneObject* parentObj = self->parent();
    LayoutGroup* parentGroup = parentObj ? parentObj->GetComponent<LayoutGroup>() : nullptr;
    // Only the direct parent's group counts; a child it does not lay out falls back to its
    // anchors.
    if (parentGroup && LayoutGroup::IsLaidOut(this)) {
        r = parentGroup->SlotFor(this, parent);
        r.x += anchoredPosition.x * parent.scale.x;
        r.y += anchoredPosition.y * parent.scale.y;
        // A laid-out child that fits its own content keeps the group's place for its top-left.
        if (fitY) {
            float h = fitted.y * parent.scale.y;
            // y grows upwards, so the bottom edge has to move to hold the top still: a slot at y
            // 100, 50 high, with content 80 high becomes y 70, and the top stays at 150.
            r.y += r.h - h;
            r.h = h;
        }
        if (fitX) r.w = fitted.x * parent.scale.x;
    } else {
        r = AnchoredRect(parent, fitted, fitX, fitY);
    }

    Vector3 ls = self->transform().localScale();
    Frame f;
    if (ls.x != 1.f || ls.y != 1.f) {
        // The pivot point is taken before the size changes and the corner is rebuilt from it, so
        // scaling leaves position() where it was.
        float px = r.x + pivot.x * r.w, py = r.y + pivot.y * r.h;
        r.w *= ls.x;
        r.h *= ls.y;
        r.x = px - pivot.x * r.w;
        r.y = py - pivot.y * r.h;
    }
    f.rect = r;
    f.scale = {parent.scale.x * ls.x, parent.scale.y * ls.y};
    return f;
}

LayoutRect::Frame LayoutRect::FrameOf(const SceneObject* obj) {
    // The search starts at the object itself, and plain objects without a rectangle are skipped.
    // The canvas test comes first because one object can carry both components.
    for (const SceneObject* g = obj; g; g = g->parent()) {
        if (auto* c = g->GetComponent<Canvas>()) return c->frame();
        if (auto* rt = g->GetComponent<LayoutRect>()) return rt->ComputeFrame();
    }
    return {{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())},
            {1, 1}};
}

LayoutRect::Frame LayoutRect::ComputeFrame() const {
    SceneObject* self = sceneObject();
    if (auto* c = self->GetComponent<Canvas>()) return c->frame();
    return ComputeFrameIn(FrameOf(self->parent()));
}

Rect LayoutRect::screenRect() const {
    return ComputeFrame().rect;
}

Rect LayoutRect::rect() const {
    SceneObject* self = sceneObject();
    Frame parent = FrameOf(self->parent());
    Frame f = ComputeFrameIn(parent);
    // Back to canvas units; like the host's rect, the object's own localScale is left out.
    Vector3 ls = self->transform().localScale();
    // A zero localScale has already made the frame's size 0, so dividing by 1 instead gives 0
    // rather than a division by zero.
    float sx = parent.scale.x * (ls.x != 0 ? ls.x : 1.f);
    float sy = parent.scale.y * (ls.y != 0 ? ls.y : 1.f);
    // A canvas frame does not come from the parent's scale, so its own scale has to be divided
    // out.
    if (self->GetComponent<Canvas>()) sx = sy = f.scale.x;
    float w = sx != 0 ? f.rect.w / sx : 0, h = sy != 0 ? f.rect.h / sy : 0;
    return {-pivot.x * w, -pivot.y * h, w, h};
}

Vector2 LayoutRect::position() const {
    Rect r = screenRect();
    return {r.x + pivot.x * r.w, r.y + pivot.y * r.h};
}

void LayoutRect::SetPosition(Vector2 screenPoint) {
    Frame parent = FrameOf(sceneObject()->parent());
    Vector2 now = position();
    // The pixel distance is added to the offset, not stored as a new one, so this works for
    // anchored and laid-out children alike. At parent scale 2, moving from 300 to 340 adds 20. An
    // axis with zero scale is left alone.
    if (parent.scale.x != 0) anchoredPosition.x += (screenPoint.x - now.x) / parent.scale.x;
    if (parent.scale.y != 0) anchoredPosition.y += (screenPoint.y - now.y) / parent.scale.y;
}

Canvas* LayoutRect::canvas() const {
    return sceneObject()->FindInParents<Canvas>();
}

Vector2 LayoutRect::scale() const {
    return ComputeFrame().scale;
}

TweenPtr SlideAnchorTo(LayoutRect* rt, Vector2 end, float duration) {
    auto tween =
        Tweens::To([rt] { return Vector3(rt->anchoredPosition); },
                    [rt](Vector3 v) { rt->anchoredPosition = Vector2(v); }, Vector3(end), duration);
    // Both lambdas hold the raw pointer, so this link is what ties the tween to the component's
    // lifetime.
    tween->SetTarget(rt);
    return tween;
}

}  // namespace cf
