/*
 * Scrolls by writing one number, the content's anchoredPosition.y, which serves as the offset
 * itself. Dragging, the wheel and the normalized position all go through SetScrollOffset, which
 * clamps against heights measured at that moment. The check after each update uses it too, so
 * content that shrinks pulls the offset back in range. The bar is computed from the same values at
 * drawing time.
 */
#include "platform/ui/ScrollList.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/Graphics.h"

namespace cf {

ScrollList* ScrollList::Create(LayoutRect* parent, const std::string& name, float spacing) {
    return AddTo(*LayoutRect::Create(name, parent)->sceneObject(), spacing);
}

ScrollList* ScrollList::AddTo(SceneObject& obj, float spacing) {
    WiringScope wiring;
    auto* rt = LayoutRect::Of(&obj);
    rt->sizeDelta = {600, 700};
    auto* list = rt->sceneObject()->AddComponent<ScrollList>();
    auto* content = LayoutRect::Create("Content", rt);
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    // With anchors and pivot both at the top, offset 0 lines up the two top edges and added items
    // extend the content downwards.
    content->pivot = {0.5f, 1};
    content->sizeDelta = {0, 0};
    auto* group = content->sceneObject()->AddComponent<LayoutGroup>();
    group->spacing = spacing;
    group->controlChildCrossSize = true;
    group->fitContent = true;
    list->m_content = content;
    return list;
}

LayoutGroup* ScrollList::layout() const {
    LayoutRect* c = content();
    return c ? c->sceneObject()->GetComponent<LayoutGroup>() : nullptr;
}

float ScrollList::ContentHeight() const {
    LayoutRect* c = content();
    return c ? c->rect().h : 0.f;
}

float ScrollList::ViewportHeight() const {
    return rectTransform()->rect().h;
}

float ScrollList::maxScroll() const {
    // Never negative, which the clamp in SetScrollOffset relies on: content 1000 in a viewport of
    // 700 gives 300, content 500 gives 0.
    return std::max(0.f, ContentHeight() - ViewportHeight());
}

float ScrollList::scrollOffset() const {
    LayoutRect* c = content();
    return c ? c->anchoredPosition.y : 0.f;
}

void ScrollList::SetScrollOffset(float offset) {
    if (LayoutRect* c = content()) c->anchoredPosition.y = std::clamp(offset, 0.f, maxScroll());
}

float ScrollList::verticalNormalizedPosition() const {
    float m = maxScroll();
    // Content that fits counts as being at the top, which also avoids dividing by zero.
    return m > 0 ? 1.f - scrollOffset() / m : 1.f;
}

void ScrollList::SetVerticalNormalizedPosition(float t) {
    SetScrollOffset((1.f - MathUtil::Clamp01(t)) * maxScroll());
}

void ScrollList::OnBeginDrag(const PointerEvent& e) {
    (void)e;
    // OnDrag measures from this offset, so it has to be saved before the first drag step.
    m_dragStartOffset = scrollOffset();
}

void ScrollList::OnDrag(const PointerEvent& e) {
    float s = rectTransform()->ComputeFrame().scale.y;
    if (s <= 0) return;
    // The content follows the pointer from where the press began (nothing lost to the threshold).
    SetScrollOffset(m_dragStartOffset + (e.position.y - e.pressPosition.y) / s);
}

void ScrollList::OnScroll(const PointerEvent& e) {
    // A positive wheel step lowers the offset, towards the top of the list.
    SetScrollOffset(scrollOffset() - e.scrollDelta.y * scrollSensitivity);
}

void ScrollList::AfterUpdate() {
    LayoutRect* c = content();
    if (c && (c->anchoredPosition.y < 0 || c->anchoredPosition.y > maxScroll()))
        SetScrollOffset(c->anchoredPosition.y);
}

void ScrollList::OnDraw(const Rect& rect, Vector2 scale) {
    (void)scale;
    if (background.a > 0) Graphics::FillRect(rect, background);
}

void ScrollList::OnDrawOverChildren(const Rect& rect, Vector2 scale) {
    float content = ContentHeight(), view = ViewportHeight();
    if (content <= view || content <= 0 || barColor.a <= 0) return;
    // The bar takes the visible share of the height: a view of 700 over content of 1000 in 1400
    // pixels gives a bar of 980 and 420 of travel.
    float barH = rect.h * view / content;
    float travel = rect.h - barH;
    float t = maxScroll() > 0 ? scrollOffset() / maxScroll() : 0.f;
    float w = 6.f * scale.x;
    // y starts at the bottom, so t is reversed: offset 0 puts the bar at the top.
    Graphics::FillRect({rect.x + rect.w - w - 2.f * scale.x, rect.y + travel * (1.f - t), w, barH},
                       barColor);
}

}  // namespace cf
