// A clickable widget: raises onClick when a press on it is released over it (mouse or first
// touch) without turning into a drag. Draws its own background: `sprite` tinted by `color`,
// `pressedSprite` while held (or a darker tint without one), greyed while not interactable;
// without sprites a flat `color` box with an edge. Labels and icons are child widgets.
//
// A button that is not interactable still takes presses (they do not fall through to what is
// behind it) but never clicks.
#pragma once

#include <string>

#include "platform/SceneObject.h"
#include "platform/Math.h"
#include "platform/Sprite.h"
#include "platform/Tween.h"
#include "platform/ui/UIElement.h"
#include "platform/ui/UIEvent.h"

namespace cf {

class Text;

class Button : public UIElement, public IColorTarget {
public:
    UIEvent<> onClick;
    bool interactable = true;
    SpritePtr sprite;
    SpritePtr pressedSprite;
    Color color = Color::White();
    bool showBackground = true;

    // A new button under `parent` (260x90 canvas units, centred) with a centred label child
    // named "Text" (none when `label` is empty).
    static Button* Create(LayoutRect* parent, const std::string& name, const std::string& label,
                          int fontSize = 36);
    // The same on an existing object (object templates build their root this way).
    static Button* AddTo(SceneObject& obj, const std::string& label, int fontSize = 36);

    // The first text among the button's children (its label), or null.
    Text* label() const;
    bool isPressed() const { return m_pressed; }

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }

    bool HandlesPress() const override { return true; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;
    void OnDraw(const Rect& rect, Vector2 scale) override;

protected:
    void OnDisable() override { m_pressed = false; }

private:
    bool m_pressed = false;
};

}  // namespace cf
