// The cost panel shown while a building is being placed: the building's gold, wood and crystal
// costs (red where the commander is short) with a confirm and a cancel button. Placement shows
// it with fresh entries and hooks, and hides it when the placement ends; hiding drops every
// click handler of both buttons.
//
// RegisterHooks adds to what the buttons already run: showing the panel twice without hiding it
// in between makes each click run both pairs. The panel hides itself when it first runs, unless
// a caller already showed or hid it by then.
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

class PlaceBuildingUI : public HiddenAtStart {
public:
    cf::Ref<cf::Button> confirmButton;
    cf::Ref<cf::Button> cancleButton;
    cf::Ref<cf::LayoutRect> telemplateParent;
    cf::RecipePtr costTelemplate;
    cf::SpritePtr woodIcon;
    cf::SpritePtr goldIcon;
    cf::SpritePtr crystalIcon;

    void ShowRectangle(int goldCost, int woodCost, int crystalCost);
    void HideRectangle();
    void RegisterHooks(std::function<void()> confirmMethod, std::function<void()> cancleAction);

protected:
    void OnDisable() override;
};
