/*
 * Resolves a UI object's rectangle from its ancestors each time it is asked for. ComputeFrame and
 * FrameOf call each other up the parent chain, and ComputeFrameIn does the work for one level: fit
 * to content, take a group slot or anchors, then scale about the pivot. The other queries are
 * views of that result, in pixels or converted back to canvas units. SetPosition runs the same
 * path first and then corrects anchoredPosition by the difference.
 */
#include "platform/ui/RectTransform.h"

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutGroup.h"

namespace cf {

RectTransform* RectTransform::Create(const std::string& name, Transform* parent) {
    GameObject* obj = GameObject::Create(name);
    if (parent) obj->transform().SetParent(parent, false);
    return obj->AddComponent<RectTransform>();
}

// Repeated calls return the same component, and a null object gives null.
RectTransform* RectTransform::Of(GameObject* obj) {
    if (!obj) return nullptr;
    if (auto* rt = obj->GetComponent<RectTransform>()) return rt;
    return obj->AddComponent<RectTransform>();
}

void RectTransform::Place(Vector2 anchor, Vector2 position, Vector2 size) {
    // The pivot follows the anchor, so a later change of sizeDelta grows the rectangle away from
    // that anchor: {0,1} keeps the top-left corner fixed.
    anchorMin = anchorMax = pivot = anchor;
    anchoredPosition = position;
    sizeDelta = size;
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    sizeDelta = {-(left + right), -(bottom + top)};
    // Half the difference of the margins recentres the rectangle: bottom 20 and top 60 give -20,
    // and in a parent 400 high the height is 320, from 20 to 340.
    anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
}

Rect RectTransform::AnchoredRect(const Frame& parent, Vector2 fitted, bool fitX, bool fitY) const {
    const Rect& p = parent.rect;
    const Vector2 s = parent.scale;
    float minX = p.x + anchorMin.x * p.w, maxX = p.x + anchorMax.x * p.w;
    float minY = p.y + anchorMin.y * p.h, maxY = p.y + anchorMax.y * p.h;
    // A fitted length replaces both the anchor spread and sizeDelta on its axis. Anchor values are
    // fractions of pixels already, so only canvas-unit terms are multiplied by the scale.
    float w = fitX ? fitted.x * s.x : (maxX - minX) + sizeDelta.x * s.x;
    float h = fitY ? fitted.y * s.y : (maxY - minY) + sizeDelta.y * s.y;
    // The pivot sits at the anchors' reference point plus the offset.
    float px = minX + (maxX - minX) * pivot.x + anchoredPosition.x * s.x;
    float py = minY + (maxY - minY) * pivot.y + anchoredPosition.y * s.y;
    // Steps back from the pivot to the lower-left corner. In a parent 800 wide at scale 2, centred
    // anchors and pivot with offset 10 and size 100 give a pivot at 420, a width of 200 and a left
    // edge at 320.
    return {px - pivot.x * w, py - pivot.y * h, w, h};
}

RectTransform::Frame RectTransform::ComputeFrameIn(const Frame& parent) const {
    GameObject* self = gameObject();
    if (auto* c = self->GetComponent<Canvas>()) return c->frame();

    Vector2 fitted;
    bool fitX = false, fitY = false;
    if (auto* group = self->GetComponent<LayoutGroup>(); group && group->fitContent) {
        if (group->axis == LayoutAxis::Vertical) {
            fitY = true;
            // The length is in canvas units, so both branches below multiply it by the parent's
            // scale before use.
            fitted.y = group->ContentLength();
        } else {
            fitX = true;
            fitted.x = group->ContentLength();
        }
    }

    Rect r;
    GameObject* parentObj = self->parent();
    LayoutGroup* parentGroup = parentObj ? parentObj->GetComponent<LayoutGroup>() : nullptr;
    if (parentGroup && LayoutGroup::IsLaidOut(this)) {
        r = parentGroup->SlotFor(this, parent);
        // Added after the slot is found, so a tween can shift this child without moving its
        // siblings' slots.
        r.x += anchoredPosition.x * parent.scale.x;
        r.y += anchoredPosition.y * parent.scale.y;
        // A laid-out child that fits its own content keeps the group's place for its top-left.
        if (fitY) {
            float h = fitted.y * parent.scale.y;
            r.y += r.h - h;
            r.h = h;
        }
        // x needs no correction as y does, because the slot's left edge is also its origin.
        if (fitX) r.w = fitted.x * parent.scale.x;
    } else {
        r = AnchoredRect(parent, fitted, fitX, fitY);
    }

    Vector3 ls = self->transform().localScale();
    Frame f;
    if (ls.x != 1.f || ls.y != 1.f) {
        float px = r.x + pivot.x * r.w, py = r.y + pivot.y * r.h;
        r.w *= ls.x;
        r.h *= ls.y;
        r.x = px - pivot.x * r.w;
        r.y = py - pivot.y * r.h;
    }
    f.rect = r;
    // Children inherit the product: a parent scale of 2 and a localScale of 0.5 give them 1 pixel
    // per unit.
    f.scale = {parent.scale.x * ls.x, parent.scale.y * ls.y};
    return f;
}

RectTransform::Frame RectTransform::FrameOf(const GameObject* obj) {
    for (const GameObject* g = obj; g; g = g->parent()) {
        if (auto* c = g->GetComponent<Canvas>()) return c->frame();
        if (auto* rt = g->GetComponent<RectTransform>()) return rt->ComputeFrame();
    }
    // Reached for a null object too, which is how a root without a canvas gets the whole screen as
    // its parent.
    return {{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())},
            {1, 1}};
}

RectTransform::Frame RectTransform::ComputeFrame() const {
    GameObject* self = gameObject();
    if (auto* c = self->GetComponent<Canvas>()) return c->frame();
    return ComputeFrameIn(FrameOf(self->parent()));
}

Rect RectTransform::screenRect() const {
    return ComputeFrame().rect;
}

Rect RectTransform::rect() const {
    GameObject* self = gameObject();
    Frame parent = FrameOf(self->parent());
    Frame f = ComputeFrameIn(parent);
    // Back to canvas units; like the host's rect, the object's own localScale is left out.
    Vector3 ls = self->transform().localScale();
    float sx = parent.scale.x * (ls.x != 0 ? ls.x : 1.f);
    float sy = parent.scale.y * (ls.y != 0 ? ls.y : 1.f);
    if (self->GetComponent<Canvas>()) sx = sy = f.scale.x;
    // An axis whose scale is zero reports length 0 instead of dividing by it.
    float w = sx != 0 ? f.rect.w / sx : 0, h = sy != 0 ? f.rect.h / sy : 0;
    return {-pivot.x * w, -pivot.y * h, w, h};
}

Vector2 RectTransform::position() const {
    Rect r = screenRect();
    return {r.x + pivot.x * r.w, r.y + pivot.y * r.h};
}

void RectTransform::SetPosition(Vector2 screenPoint) {
    Frame parent = FrameOf(gameObject()->parent());
    Vector2 now = position();
    // The parent's scale is used, not this object's own, because anchoredPosition is applied
    // before localScale. At scale 4, a move of 60 pixels adds 15 units.
    if (parent.scale.x != 0) anchoredPosition.x += (screenPoint.x - now.x) / parent.scale.x;
    if (parent.scale.y != 0) anchoredPosition.y += (screenPoint.y - now.y) / parent.scale.y;
}

Canvas* RectTransform::canvas() const {
    return gameObject()->GetComponentInParent<Canvas>();
}

Vector2 RectTransform::scale() const {
    return ComputeFrame().scale;
}

TweenPtr DOAnchorPos(RectTransform* rt, Vector2 end, float duration) {
    auto tween =
        DOTween::To([rt] { return Vector3(rt->anchoredPosition); },
                    [rt](Vector3 v) { rt->anchoredPosition = Vector2(v); }, Vector3(end), duration);
    // The getter and setter capture rt unguarded, so the tween must not outlive it; the target set
    // here makes that link.
    tween->SetTarget(rt);
    return tween;
}

}  // namespace cf
