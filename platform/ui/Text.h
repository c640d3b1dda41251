// A label: UTF-8 text (Chinese included) in the game's font, laid out in the element's
// rectangle by `alignment`, wrapped at its width unless `wrap` is off.
//
// fontSize is in canvas units, so text scales with the canvas like everything else. Text is not
// a raycast target by default: labels over the map must not swallow taps (a label inside a
// button still leads to the button, which is one).
#pragma once

#include <string>
#include <utility>

#include "platform/SceneObject.h"
#include "platform/Graphics.h"
#include "platform/Math.h"
#include "platform/Tween.h"
#include "platform/ui/UIElement.h"

namespace cf {

class Text : public UIElement, public IColorTarget {
public:
    std::string text;
    int fontSize = 32;
    Color color = Color::White();
    TextAlign alignment = TextAlign::MiddleCenter;
    bool wrap = true;
    // A soft drop shadow for text over pictures.
    bool shadow = false;
    Color shadowColor{0, 0, 0, 0.6f};
    Vector2 shadowOffset{2.f, -2.f};  // canvas units

    Text() { raycastTarget = false; }

    // A new text object under `parent`, stretched over it until placed.
    static Text* Create(LayoutRect* parent, const std::string& name, const std::string& text,
                        int fontSize = 32, Color color = Color::White());
    // The same on an existing object (object templates build their root this way).
    static Text* AddTo(SceneObject& obj, const std::string& text, int fontSize = 32,
                       Color color = Color::White());

    void SetText(std::string value) { text = std::move(value); }

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
    // The size the text needs in canvas units (wrapped at the current width when wrap is on).
    Vector2 preferredSize() const;
    // The font size in screen pixels at `scale`.
    int PixelSize(Vector2 scale) const;

    void OnDraw(const Rect& rect, Vector2 scale) override;
};

}  // namespace cf
