/*
 * Computes where a group puts each child in a row or column, and how long the content is. Nothing
 * is stored: SlotFor walks the current children each time, so reordering, resizing or deactivating
 * one can shift the others on the next query. Lengths are summed in canvas units and turned into
 * screen pixels by the parent's scale.
 */
#include "platform/ui/LayoutGroup.h"

#include "platform/SceneObject.h"

namespace cf {

namespace {
float MainLength(const LayoutRect* rt, LayoutAxis axis) {
    return axis == LayoutAxis::Vertical ? rt->sizeDelta.y : rt->sizeDelta.x;
}
}  // namespace

bool LayoutGroup::IsLaidOut(const LayoutRect* child) {
    if (!child || child->ignoreLayout) return false;
    const SceneObject* g = child->sceneObject();
    return g->activeFlag() && !g->IsPendingDestroy();
}

std::vector<LayoutRect*> LayoutGroup::LaidOutChildren() const {
    std::vector<LayoutRect*> out;
    for (SceneObject* child : sceneObject()->children())
        if (auto* rt = child->GetComponent<LayoutRect>(); IsLaidOut(rt)) out.push_back(rt);
    return out;
}

// Paddings of 10 and 10, three children of 50 and spacing 5 give 20 + 150 + 10 = 180. An empty
// group is as long as its padding.
float LayoutGroup::ContentLength() const {
    float total =
        axis == LayoutAxis::Vertical ? padding.top + padding.bottom : padding.left + padding.right;
    int n = 0;
    for (auto* rt : LaidOutChildren()) {
        total += MainLength(rt, axis);
        ++n;
    }
    if (n > 1) total += spacing * static_cast<float>(n - 1);
    return total;
}

Rect LayoutGroup::SlotFor(const LayoutRect* child, const LayoutRect::Frame& parent) const {
    const Rect& p = parent.rect;
    const Vector2 s = parent.scale;
    const bool vertical = axis == LayoutAxis::Vertical;

    float before = 0;  // canvas units from the start of the run to the child
    float run = 0;
    bool found = false;
    int n = 0;
    // The sum in before stops growing at the child, while run covers the whole line without
    // padding. For the second of three 50-long children with spacing 5, before is 55 and run 160.
    // A child that is not laid out ends up with before equal to run.
    for (auto* rt : LaidOutChildren()) {
        if (n > 0) {
            run += spacing;
            if (!found) before += spacing;
        }
        if (rt == child) found = true;
        if (!found) before += MainLength(rt, axis);
        run += MainLength(rt, axis);
        ++n;
    }

    const float mainLen = MainLength(child, axis);
    Rect r;
    if (vertical) {
        float innerTop = p.y + p.h - padding.top * s.y;
        float innerH = p.h - (padding.top + padding.bottom) * s.y;
        float shift = 0;
        if (mainAlignment == LayoutAlign::Center) shift = (innerH - run * s.y) * 0.5f;
        if (mainAlignment == LayoutAlign::End) shift = innerH - run * s.y;
        r.h = mainLen * s.y;
        // y grows upwards, so the column is counted down from innerTop; with innerTop 290, scale
        // 1, no shift and the numbers above, y is 290 - 55 - 50 = 185.
        r.y = innerTop - shift - before * s.y - r.h;
        float innerX = p.x + padding.left * s.x;
        float innerW = p.w - (padding.left + padding.right) * s.x;
        r.w = controlChildCrossSize ? innerW : child->sizeDelta.x * s.x;
        r.x = innerX;
        if (childAlignment == LayoutAlign::Center) r.x += (innerW - r.w) * 0.5f;
        if (childAlignment == LayoutAlign::End) r.x += innerW - r.w;
    } else {
        float innerX = p.x + padding.left * s.x;
        float innerW = p.w - (padding.left + padding.right) * s.x;
        float shift = 0;
        if (mainAlignment == LayoutAlign::Center) shift = (innerW - run * s.x) * 0.5f;
        if (mainAlignment == LayoutAlign::End) shift = innerW - run * s.x;
        r.w = mainLen * s.x;
        r.x = innerX + shift + before * s.x;
        float innerTop = p.y + p.h - padding.top * s.y;
        float innerH = p.h - (padding.top + padding.bottom) * s.y;
        r.h = controlChildCrossSize ? innerH : child->sizeDelta.y * s.y;
        // Across a row the start side is the top, so Center and End move the child down.
        r.y = innerTop - r.h;
        if (childAlignment == LayoutAlign::Center) r.y -= (innerH - r.h) * 0.5f;
        if (childAlignment == LayoutAlign::End) r.y -= innerH - r.h;
    }
    return r;
}

}  // namespace cf
