// The cost panel of a training order: the unit's gold, meat and crystal costs (red where the
// commander is short) with a confirm and a cancel button. Training shows it with fresh entries
// and hooks; hiding it drops every click handler of both buttons.
//
// RegisterHooks replaces what the buttons ran before, so the panel always holds exactly one
// pair. The panel hides itself when it first runs, unless a caller already showed or hid it.
#pragma once

#include <functional>

#include "UI/HiddenAtStart.h"
#include "platform/Object.h"
#include "platform/Recipe.h"
#include "platform/Sprite.h"

namespace cf {
class Button;
class LayoutRect;
}  // namespace cf

class TrainingUnitUI : public HiddenAtStart {
public:
    cf::Ref<cf::Button> ConfirmButton;
    cf::Ref<cf::Button> CancleButton;
    cf::Ref<cf::LayoutRect> telemplateParent;
    cf::RecipePtr costTelemplate;
    cf::SpritePtr meatIcon;
    cf::SpritePtr goldIcon;
    cf::SpritePtr crystalIcon;

    void ShowRectangle(int goldCost, int meatCost, int crystalCost);
    void HideRectangle();
    void RegisterHooks(std::function<void()> confirmAction, std::function<void()> cancleAction);

protected:
    void OnDisable() override;
};
