/*
 * Fills one button with its picture, label and click action, and drops its click listeners when it
 * is destroyed.
 */
#include "UI/ActionButton.h"

#include <utility>

#include "platform/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace cf;

Button* ActionButton::button() const {
    return GetComponent<Button>();
}

Text* ActionButton::unitName() const {
    // Searches child by child and returns the first Text found, or null.
    for (SceneObject* child : sceneObject()->children())
        if (Text* t = child->FindInChildren<Text>(true)) return t;
    return nullptr;
}

void ActionButton::InitializeButton(SpritePtr icon, const std::string& name,
                                    std::function<void()> action) {
    Button* b = button();
    // Clearing first means a repeated call replaces the old action; an empty action leaves no
    // listener.
    if (b) b->onClick.RemoveAllListeners();
    if (buttonIcon) buttonIcon->sprite = std::move(icon);
    if (Text* label = unitName()) label->text = name;
    if (b && action) b->onClick.AddListener(std::move(action));
}

void ActionButton::OnDestroy() {
    if (Button* b = button()) b->onClick.RemoveAllListeners();
}
