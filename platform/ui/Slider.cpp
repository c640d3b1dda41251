/*
 * Keeps one value within a range and maps it to a knob position and back. Presses and drags turn a
 * pointer x into a value through ValueAtX, and drawing goes the other way through normalizedValue
 * and KnobRect, so both must use the same travel. Changes to the value pass through Set, which
 * clamps, drops repeats and notifies listeners unless asked to be quiet.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/Graphics.h"
#include "platform/ui/UIPaint.h"
#include "platform/ui/UISkin.h"

namespace cf {

Slider* Slider::Create(LayoutRect* parent, const std::string& name) {
    return AddTo(*LayoutRect::Create(name, parent)->sceneObject());
}

Slider* Slider::AddTo(SceneObject& obj) {
    WiringScope wiring;
    auto* rt = LayoutRect::Of(&obj);
    rt->sizeDelta = {600, 56};
    auto* s = rt->sceneObject()->AddComponent<Slider>();
    s->backSprite = UISkin::Frame("slider_back");
    s->fillSprite = UISkin::Frame("slider_fill");
    s->knobSprite = UISkin::Frame("slider_knob");
    if (!s->backSprite) s->backColor = UISkin::SliderBack;
    if (!s->fillSprite) s->fillColor = UISkin::SliderFill;
    if (!s->knobSprite) s->knobColor = UISkin::Knob;
    return s;
}

float Slider::Clamp(float v) const {
    // The range may run backwards, but std::clamp needs its bounds in order.
    float lo = std::min(m_min, m_max), hi = std::max(m_min, m_max);
    v = std::clamp(v, lo, hi);
    if (m_whole) v = std::nearbyint(v);
    return v;
}

bool Slider::Set(float v, bool notify) {
    v = Clamp(v);
    // Compared after clamping and rounding, so a drag within one whole step or past the end raises
    // no event. The value is stored before the call, so listeners that read it see the new one.
    if (v == m_value) return false;
    m_value = v;
    if (notify) onValueChanged.Invoke(m_value);
    return true;
}

void Slider::SetRange(float minValue, float maxValue, bool wholeNumbers) {
    m_min = minValue;
    m_max = maxValue;
    m_whole = wholeNumbers;
    // Fits the old value to the new range and notifies only if it changed: 8 in a range of 0 to 5
    // becomes 5.
    Set(m_value, true);
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueQuietly(float v) {
    Set(v, false);
}

float Slider::normalizedValue() const {
    if (m_max == m_min) return 0;
    // Also holds for a reversed range: 8 between 10 and 0 gives -2 / -10 = 0.2.
    return MathUtil::Clamp01((m_value - m_min) / (m_max - m_min));
}

void Slider::SetNormalizedValue(float t) {
    SetValue(m_min + (m_max - m_min) * MathUtil::Clamp01(t));
}

Rect Slider::TrackRect(const Rect& rect) const {
    float h = rect.h * 0.42f;
    return {rect.x, rect.y + (rect.h - h) * 0.5f, rect.w, h};
}

Rect Slider::KnobRect(const Rect& rect) const {
    float side = std::min(rect.h, rect.w);
    float travel = rect.w - side;
    // The knob's centre stops half a side short of each end, so the knob stays inside. At 600 by
    // 56 the travel is 544, and the middle value puts the centre at 300.
    float cx = rect.x + side * 0.5f + travel * normalizedValue();
    return {cx - side * 0.5f, rect.y + (rect.h - side) * 0.5f, side, side};
}

float Slider::ValueAtX(const Rect& rect, float x) const {
    float side = std::min(rect.h, rect.w);
    float travel = rect.w - side;
    // The inverse of KnobRect: x 300 gives (300 - 28) / 544 = 0.5. Without travel the result is
    // the minimum.
    float t = travel > 0 ? (x - rect.x - side * 0.5f) / travel : 0.f;
    return m_min + (m_max - m_min) * MathUtil::Clamp01(t);
}

void Slider::OnPointerDown(const PointerEvent& e) {
    if (!interactable) return;
    Rect r = screenRect();
    Rect knob = KnobRect(r);
    if (knob.Contains(e.position)) {
        // Remembers the gap to the knob's centre so that grabbing it off-centre does not make it
        // jump: centre 300 pressed at 310 stores -10, and a drag to 330 aims at 320.
        m_grabOffset = knob.x + knob.w * 0.5f - e.position.x;
    } else {
        m_grabOffset = 0;
        // A press on the track moves the knob there at once, and the drag goes on from its centre.
        SetValue(ValueAtX(r, e.position.x));
    }
}

void Slider::OnDrag(const PointerEvent& e) {
    if (!interactable) return;
    SetValue(ValueAtX(screenRect(), e.position.x + m_grabOffset));
}

void Slider::OnDraw(const Rect& rect, Vector2 scale) {
    Rect track = TrackRect(rect);
    Rect knob = KnobRect(rect);
    Rect fill = track;
    // Runs to the knob's centre, so the knob covers the fill's end.
    fill.w = std::max(0.f, knob.x + knob.w * 0.5f - track.x);
    float dim = interactable ? 1.f : 0.6f;
    auto tinted = [dim](Color c) { return Color{c.r * dim, c.g * dim, c.b * dim, c.a}; };
    UIPaint::Bar(backSprite, track, tinted(backColor));
    if (fill.w > 0) {
        // The fill sits inside the track's frame when the track is a picture.
        Rect inner = fill;
        if (backSprite && fillSprite && backSprite->rect.h > 0) {
            // Half the height difference of the two pictures, scaled to the track: 40 and 30 on a
            // track 20 high give 2.5. The width loses it once, which keeps the right end under the
            // knob, and the height twice.
            float inset =
                (backSprite->rect.h - fillSprite->rect.h) * 0.5f * track.h / backSprite->rect.h;
            inner = {fill.x + inset, fill.y + inset, fill.w - inset, fill.h - 2 * inset};
        }
        // A value near the minimum can leave nothing after the inset.
        if (inner.w > 0 && inner.h > 0) UIPaint::Bar(fillSprite, inner, tinted(fillColor));
    }
    if (!backSprite) Graphics::DrawRect(track, UISkin::Edge, std::max(1.f, 2.f * scale.y));
    if (knobSprite) {
        UIPaint::Fitted(*knobSprite, knob, tinted(knobColor));
    } else {
        Graphics::FillRect(knob, tinted(knobColor));
        Graphics::DrawRect(knob, UISkin::Edge, std::max(1.f, 3.f * scale.y));
    }
}

}  // namespace cf
