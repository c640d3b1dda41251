// A vertically scrolling list: the element's rectangle is the viewport, clipping the drawing and
// the hits of everything under it; `content` (a child, anchored to the top and stretched across)
// holds the items, normally lined up by a LayoutGroup that fits its height to them.
//
// Scrolling moves the content up by scrollOffset canvas units (0: the top shows), clamped to
// 0 .. content height - viewport height. A drag anywhere in the viewport moves it with the
// pointer (a drag that starts on an item button scrolls and does not click it), the wheel moves
// it scrollSensitivity units per step. A thin bar at the right shows the position.
#pragma once

#include <string>

#include "platform/SceneObject.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/UIElement.h"

namespace cf {

class ScrollList : public UIElement {
public:
    float scrollSensitivity = 60.f;
    Color background = Color::Clear();
    Color barColor{1, 1, 1, 0.35f};

    // A new list under `parent` (600x700 canvas units) with a child "Content" that lines its
    // items up in a column `spacing` apart and fits its height to them.
    static ScrollList* Create(LayoutRect* parent, const std::string& name, float spacing = 8.f);
    // The same on an existing object (object templates build their root this way).
    static ScrollList* AddTo(SceneObject& obj, float spacing = 8.f);

    LayoutRect* content() const { return m_content.get(); }
    void SetContent(LayoutRect* content) { m_content = content; }
    // The content's column layout (null if the content has none).
    LayoutGroup* layout() const;

    float scrollOffset() const;
    void SetScrollOffset(float offset);
    // How far the content can scroll (0 when it fits).
    float maxScroll() const;
    // 1 at the top, 0 at the bottom.
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float t);

    bool ClipsChildren() const override { return true; }
    bool HandlesDrag() const override { return true; }
    bool HandlesScroll() const override { return true; }
    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnScroll(const PointerEvent& e) override;
    void OnDraw(const Rect& rect, Vector2 scale) override;
    void OnDrawOverChildren(const Rect& rect, Vector2 scale) override;

protected:
    // Items may have been removed since the last frame: keep the offset in range.
    void AfterUpdate() override;

private:
    float ContentHeight() const;
    float ViewportHeight() const;

    Ref<LayoutRect> m_content;
    float m_dragStartOffset = 0;
};

}  // namespace cf
