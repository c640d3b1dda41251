// The bar of action buttons of the selected unit (build a structure, train a unit). The match
// controller shows and fills it on selecting one of the commander's units that has actions, and
// empties and hides it when the selection is reset. Buttons are made for each selection and
// never reused.
//
// The bar hides itself when it first runs, unless a caller already showed or hid it by then: a
// placement opened in the bar's first frame keeps the buttons it was given.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "UI/HiddenAtStart.h"
#include "platform/Object.h"
#include "platform/Recipe.h"
#include "platform/Sprite.h"

class ActionButton;
namespace cf {
class Image;
}

class ActionBar : public HiddenAtStart {
public:
    // One button; its root carries an ActionButton.
    cf::RecipePtr ActionButtonPrefab;
    // The buttons now on the bar, in registration order.
    std::vector<cf::Ref<ActionButton>> ActionButtons;

    // The bar's own picture.
    cf::Image* image() const;

    void RegisterActionButton(cf::SpritePtr icon, const std::string& name,
                              std::function<void()> action);
    // Destroys every button, the last first (they leave at the end of the frame).
    void ClearAllActionButtons();
    void ShowActionBar();
    void HideActionBar();
};
