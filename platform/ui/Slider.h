// A horizontal slider: a value between minValue and maxValue (0..1 by default; whole numbers
// when asked), set by pressing on the track (the knob jumps there) or dragging the knob (it
// keeps where it was grabbed). onValueChanged(value) is raised whenever the value actually
// changes, by the pointer or by SetValue; SetValueQuietly never raises it.
//
// Geometry inside the element's rectangle: the knob is a square as tall as the rectangle and
// travels between half a knob from either end; the track runs the full width.
#pragma once

#include <string>

#include "platform/SceneObject.h"
#include "platform/Math.h"
#include "platform/Sprite.h"
#include "platform/ui/UIElement.h"
#include "platform/ui/UIEvent.h"

namespace cf {

class Slider : public UIElement {
public:
    UIEvent<float> onValueChanged;
    bool interactable = true;
    SpritePtr backSprite, fillSprite, knobSprite;
    Color backColor{1, 1, 1, 1}, fillColor{1, 1, 1, 1}, knobColor{1, 1, 1, 1};

    // A new slider under `parent` (600x56 canvas units) from 0 to 1.
    static Slider* Create(LayoutRect* parent, const std::string& name);
    // The same on an existing object (object templates build their root this way).
    static Slider* AddTo(SceneObject& obj);

    float minValue() const { return m_min; }
    float maxValue() const { return m_max; }
    bool wholeNumbers() const { return m_whole; }
    // Changes the range; the value is clamped into it (raising onValueChanged if it moved).
    void SetRange(float minValue, float maxValue, bool wholeNumbers = false);

    float value() const { return m_value; }
    void SetValue(float v);
    void SetValueQuietly(float v);
    // The value as a fraction of the range (0 when the range is empty).
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    Rect TrackRect(const Rect& rect) const;
    Rect KnobRect(const Rect& rect) const;
    // The value the knob's centre at screen x stands for.
    float ValueAtX(const Rect& rect, float x) const;

    bool HandlesPress() const override { return true; }
    bool HandlesDrag() const override { return true; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnDraw(const Rect& rect, Vector2 scale) override;

private:
    float Clamp(float v) const;
    bool Set(float v, bool notify);

    float m_min = 0, m_max = 1;
    bool m_whole = false;
    float m_value = 0;
    float m_grabOffset = 0;
};

}  // namespace cf
