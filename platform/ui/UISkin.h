// The widgets' look: frames of the UI atlas (Content/sprites/ui.json: "panel", "button",
// "button_pressed", "slider_back", "slider_fill", "slider_knob", "dropdown", "dropdown_item",
// "checkbox_off", "checkbox_on", ...) and the flat colours drawn where a frame is missing, so
// widgets stay usable (and tests need no art).
#pragma once

#include <string>

#include "platform/Math.h"
#include "platform/Sprite.h"

namespace cf {

class UISkin {
public:
    // A frame of the UI atlas; null when the atlas or the frame is missing (nothing is logged).
    static SpritePtr Frame(const std::string& name);

    // Text colour that reads on a Panel: dark on the atlas's parchment, light on the flat panel.
    static Color PanelInk();

    // Flat colours.
    static constexpr Color Panel{0.13f, 0.15f, 0.19f, 0.94f};
    static constexpr Color PanelEdge{0.55f, 0.45f, 0.28f, 1.f};
    static constexpr Color Button{0.22f, 0.42f, 0.68f, 1.f};
    static constexpr Color Edge{0.07f, 0.09f, 0.13f, 1.f};
    static constexpr Color Field{0.94f, 0.91f, 0.84f, 1.f};
    static constexpr Color FieldHighlight{0.72f, 0.83f, 0.98f, 0.75f};
    static constexpr Color SliderBack{0.08f, 0.09f, 0.11f, 0.9f};
    static constexpr Color SliderFill{0.36f, 0.68f, 0.34f, 1.f};
    static constexpr Color Knob{0.95f, 0.93f, 0.87f, 1.f};
    static constexpr Color Check{0.18f, 0.52f, 0.24f, 1.f};
    static constexpr Color LightText{1.f, 1.f, 1.f, 1.f};
    static constexpr Color DarkText{0.13f, 0.11f, 0.09f, 1.f};
};

}  // namespace cf
