// A tick box: a click flips isOn and raises onValueChanged(isOn). Draws a box at the left of its
// rectangle ("checkbox_off" / "checkbox_on" frames, or a flat box and tick); a label is a child
// Text. An optional `graphic` object (a tick mark made by the scene) is shown exactly while on.
#pragma once

#include <string>

#include "platform/SceneObject.h"
#include "platform/Math.h"
#include "platform/Sprite.h"
#include "platform/ui/UIElement.h"
#include "platform/ui/UIEvent.h"

namespace cf {

class Toggle : public UIElement {
public:
    UIEvent<bool> onValueChanged;
    bool interactable = true;
    SpritePtr offSprite;
    SpritePtr onSprite;
    Ref<SceneObject> graphic;

    // A new toggle under `parent` (360x64 canvas units) with a label child named "Label".
    static Toggle* Create(LayoutRect* parent, const std::string& name, const std::string& label,
                          bool isOn = false, int fontSize = 32);
    // The same on an existing object (object templates build their root this way).
    static Toggle* AddTo(SceneObject& obj, const std::string& label, bool isOn = false,
                         int fontSize = 32);

    bool isOn() const { return m_on; }
    // Raises onValueChanged only when the state changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    // The box inside `rect`: a square as tall as the rectangle, at its left.
    static Rect BoxRect(const Rect& rect);

    bool HandlesPress() const override { return true; }
    void OnPointerClick(const PointerEvent& e) override;
    void OnDraw(const Rect& rect, Vector2 scale) override;

private:
    void ShowGraphic();
    bool m_on = false;
};

}  // namespace cf
