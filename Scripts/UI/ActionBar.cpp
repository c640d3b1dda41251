/*
 * Fills and empties a bar of buttons cloned from one template. Each registration clones the
 * template under the bar, lets the ActionButton set itself up, then stores a reference that
 * clearing later uses to destroy the button's whole object.
 */
#include "UI/ActionBar.h"

#include <utility>

#include "UI/ActionButton.h"
#include "platform/Debug.h"
#include "platform/SceneObject.h"
#include "platform/ui/Image.h"

using namespace cf;

Image* ActionBar::image() const {
    return GetComponent<Image>();
}

void ActionBar::RegisterActionButton(SpritePtr icon, const std::string& name,
                                     std::function<void()> action) {
    // Either step can yield null, so one test covers a failed clone and a clone lacking the
    // component.
    SceneObject* obj = Clone(ActionButtonPrefab, &transform());
    ActionButton* button = obj ? obj->GetComponent<ActionButton>() : nullptr;
    if (!button) {
        // A template without its ActionButton is a fault of the scene; the bar stays usable.
        Debug::LogError("ActionBar: the button template has no ActionButton");
        if (obj) Destroy(obj);
        return;
    }
    button->InitializeButton(std::move(icon), name, std::move(action));
    ActionButtons.emplace_back(button);
}

void ActionBar::ClearAllActionButtons() {
    while (!ActionButtons.empty()) {
        // A button already gone yields null; its entry is still removed.
        if (ActionButton* b = ActionButtons.back().get()) Destroy(b->sceneObject());
        ActionButtons.pop_back();
    }
}

void ActionBar::ShowActionBar() {
    SetShown(true);
}

void ActionBar::HideActionBar() {
    SetShown(false);
}
