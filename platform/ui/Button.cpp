/*
 * Builds buttons, turns pointer events into a held state and a click, and paints the result. Down
 * and up only set or clear the held flag, which drawing reads to choose picture and tint. The
 * click handler does not consult that flag; it relies on the caller to decide that a press became
 * a click.
 */
#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/Graphics.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIPaint.h"
#include "platform/ui/UISkin.h"

namespace cf {

namespace {
// Alpha is kept and each channel stops at 1, so 0.9 brightened by 1.3 gives 1, not 1.17.
Color Shade(Color c, float k) {
    return {std::min(1.f, c.r * k), std::min(1.f, c.g * k), std::min(1.f, c.b * k), c.a};
}
}  // namespace

Button* Button::Create(LayoutRect* parent, const std::string& name, const std::string& label,
                       int fontSize) {
    return AddTo(*LayoutRect::Create(name, parent)->sceneObject(), label, fontSize);
}

Button* Button::AddTo(SceneObject& obj, const std::string& label, int fontSize) {
    WiringScope wiring;
    auto* rt = LayoutRect::Of(&obj);
    // Overwrites any size the object already had, so a caller wanting another size must set it
    // after this call.
    rt->sizeDelta = {260, 90};
    auto* b = rt->sceneObject()->AddComponent<Button>();
    b->sprite = UISkin::Frame("button");
    b->pressedSprite = UISkin::Frame("button_pressed");
    b->color = b->sprite ? Color::White() : UISkin::Button;
    if (!label.empty()) {
        auto* t = Text::Create(rt, "Text", label, fontSize, UISkin::LightText);
        t->rectTransform()->Stretch(12, 6, 12, 6);
        t->shadow = true;
    }
    return b;
}

Text* Button::label() const {
    return sceneObject()->FindInChildren<Text>(true);
}

void Button::OnPointerDown(const PointerEvent& e) {
    (void)e;
    if (interactable) m_pressed = true;
}

void Button::OnPointerUp(const PointerEvent& e) {
    (void)e;
    // Clears without testing interactable, so a button disabled in mid-press does not stay held.
    m_pressed = false;
}

void Button::OnPointerClick(const PointerEvent& e) {
    (void)e;
    // Tested again here because interactable may have changed since the press began.
    if (interactable && IsVisible()) onClick.Invoke();
}

void Button::OnDraw(const Rect& rect, Vector2 scale) {
    if (!showBackground || color.a <= 0) return;
    Color tint = color;
    if (!interactable)
        tint = {color.r * 0.55f, color.g * 0.55f, color.b * 0.55f, color.a * 0.85f};
    else if (m_pressed && !(sprite && pressedSprite))
        tint = Shade(color, 0.78f);
    else if (IsHovered())
        tint = Shade(color, 1.08f);
    // A pressedSprite works even without a normal sprite; the flat box is painted only when the
    // chosen picture is null.
    const SpritePtr& pic = (m_pressed && pressedSprite) ? pressedSprite : sprite;
    if (pic) {
        UIPaint::Bar(pic, rect, tint);
        return;
    }
    Graphics::FillRect(rect, tint);
    // Scales with the canvas but keeps at least one pixel: at scale 0.25 the 0.75 result becomes
    // 1.
    float edge = std::max(1.f, 3.f * scale.y);
    // A lighter top and darker bottom make a flat box read as raised (or sunk while held).
    Rect top{rect.x, rect.y + rect.h - edge, rect.w, edge};
    Rect bottom{rect.x, rect.y, rect.w, edge};
    Graphics::FillRect(m_pressed ? bottom : top, Shade(tint, 1.3f));
    Graphics::FillRect(m_pressed ? top : bottom, Shade(tint, 0.55f));
    Graphics::DrawRect(rect, UISkin::Edge, std::max(1.f, 2.f * scale.y));
}

}  // namespace cf
