/*
 * Builds a tick box and keeps its on/off state, the optional graphic and the drawn picture in
 * step. A click goes through SetIsOn, which updates the state and graphic before raising the
 * event; the quiet setter does the same without the event. Drawing reads the state afresh, using a
 * sprite if there is one and flat shapes otherwise.
 */
#include "platform/ui/Toggle.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Graphics.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIPaint.h"
#include "platform/ui/UISkin.h"

namespace cf {

Toggle* Toggle::Create(LayoutRect* parent, const std::string& name, const std::string& label,
                       bool isOn, int fontSize) {
    return AddTo(*LayoutRect::Create(name, parent)->sceneObject(), label, isOn, fontSize);
}

Toggle* Toggle::AddTo(SceneObject& obj, const std::string& label, bool isOn, int fontSize) {
    WiringScope wiring;
    auto* rt = LayoutRect::Of(&obj);
    rt->sizeDelta = {360, 64};
    auto* t = rt->sceneObject()->AddComponent<Toggle>();
    t->offSprite = UISkin::Frame("checkbox_off");
    t->onSprite = UISkin::Frame("checkbox_on");
    // Set directly, so the starting state raises no event.
    t->m_on = isOn;
    if (!label.empty()) {
        // Toggles sit on panels.
        auto* text = Text::Create(rt, "Label", label, fontSize, UISkin::PanelInk());
        text->alignment = TextAlign::MiddleLeft;
        // 64 is the box's side at the height set above, and 16 the gap before the label.
        text->rectTransform()->Stretch(64 + 16, 0, 0, 0);
    }
    return t;
}

Rect Toggle::BoxRect(const Rect& rect) {
    float side = std::min(rect.w, rect.h);
    return {rect.x, rect.y + (rect.h - side) * 0.5f, side, side};
}

void Toggle::SetIsOn(bool on) {
    if (on == m_on) return;
    // Stored before Invoke, so a handler that reads isOn sees the new state, and one that sets the
    // same value again returns early instead of recursing.
    m_on = on;
    ShowGraphic();
    onValueChanged.Invoke(m_on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    m_on = on;
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    if (SceneObject* g = graphic.get()) g->SetActive(m_on);
}

void Toggle::OnPointerClick(const PointerEvent& e) {
    (void)e;
    if (interactable && IsVisible()) SetIsOn(!m_on);
}

void Toggle::OnDraw(const Rect& rect, Vector2 scale) {
    Rect box = BoxRect(rect);
    const Sprite* pic = m_on ? onSprite.get() : offSprite.get();
    Color tint = interactable ? Color::White() : Color{0.6f, 0.6f, 0.6f, 0.9f};
    if (pic) {
        UIPaint::Fitted(*pic, box, tint);
        return;
    }
    Graphics::FillRect(box, UISkin::Field);
    Graphics::DrawRect(box, UISkin::Edge, std::max(1.f, 3.f * scale.y));
    if (!m_on) return;
    // A tick of two strokes.
    float w = std::max(2.f, box.w * 0.13f);
    // Y grows upwards here, so b, at 0.28 of the height, is the tick's low corner and c its high
    // end.
    Vector2 a{box.x + box.w * 0.22f, box.y + box.h * 0.52f};
    Vector2 b{box.x + box.w * 0.42f, box.y + box.h * 0.28f};
    Vector2 c{box.x + box.w * 0.8f, box.y + box.h * 0.76f};
    Graphics::DrawLine(a, b, UISkin::Check, w);
    Graphics::DrawLine(b, c, UISkin::Check, w);
}

}  // namespace cf
