/*
 * Builds text labels and draws them at a pixel size worked out from the canvas scale on each call.
 * Create makes the object and leaves the setup to AddTo. Drawing and measuring both go through
 * PixelSize, so preferredSize measures the font size that OnDraw uses at the same scale.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/SceneObject.h"

namespace cf {

Text* Text::Create(LayoutRect* parent, const std::string& name, const std::string& text,
                   int fontSize, Color color) {
    return AddTo(*LayoutRect::Create(name, parent)->sceneObject(), text, fontSize, color);
}

Text* Text::AddTo(SceneObject& obj, const std::string& text, int fontSize, Color color) {
    WiringScope wiring;
    auto* rt = LayoutRect::Of(&obj);
    rt->Stretch();
    auto* t = rt->sceneObject()->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    return t;
}

int Text::PixelSize(Vector2 scale) const {
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * scale.y)));
}

// Measures in screen pixels, then divides by the scale: 200 pixels at scale 0.5 give 400 canvas
// units. A zero scale gives 0 rather than a division by zero.
Vector2 Text::preferredSize() const {
    auto f = rectTransform()->ComputeFrame();
    Vector2 s = f.scale;
    int px = PixelSize(s);
    Vector2 m = Graphics::MeasureText(text, px, wrap ? f.rect.w : 0);
    return {s.x > 0 ? m.x / s.x : 0, s.y > 0 ? m.y / s.y : 0};
}

void Text::OnDraw(const Rect& rect, Vector2 scale) {
    if (text.empty() || color.a <= 0) return;
    TextStyle style;
    style.size = PixelSize(scale);
    style.anchor = alignment;
    style.wrap = wrap;
    if (shadow && shadowColor.a > 0) {
        style.color = shadowColor;
        // Fades with the text: 0.6 under half-transparent text becomes 0.3.
        style.color.a *= color.a;
        Rect r = rect;
        r.x += shadowOffset.x * scale.x;
        r.y += shadowOffset.y * scale.y;
        Graphics::DrawText(text, r, style);
    }
    style.color = color;
    Graphics::DrawText(text, rect, style);
}

}  // namespace cf
