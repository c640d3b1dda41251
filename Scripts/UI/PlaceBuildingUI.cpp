/*
 * Fills the cost panel from the match controller's amounts and wires its two buttons. The amounts
 * are read once per ShowRectangle, so a later change in them needs another call to show. Hooks
 * given to RegisterHooks last until the component is disabled, when OnDisable clears both buttons.
 */
#include "UI/PlaceBuildingUI.h"

#include <utility>

#include "Manager/GameManager.h"
#include "UI/CostEntries.h"
#include "platform/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutRect.h"

using namespace cf;

void PlaceBuildingUI::OnDisable() {
    if (confirmButton) confirmButton->onClick.RemoveAllListeners();
    if (cancleButton) cancleButton->onClick.RemoveAllListeners();
}

void PlaceBuildingUI::ShowRectangle(int goldCost, int woodCost, int crystalCost) {
    SetShown(true);
    const GameManager* gm = GameManager::Get();
    CostEntries::Show(telemplateParent.get(), costTelemplate,
                      {{goldCost, gm ? gm->GoldAmount : 0, goldIcon},
                       {woodCost, gm ? gm->WoodAmount : 0, woodIcon},
                       {crystalCost, gm ? gm->CrystalAmount : 0, crystalIcon}});
}

void PlaceBuildingUI::HideRectangle() {
    SetShown(false);
}

void PlaceBuildingUI::RegisterHooks(std::function<void()> confirmMethod,
                                    std::function<void()> cancleAction) {
    // An empty function is not added, because calling one throws std::bad_function_call.
    if (confirmButton && confirmMethod)
        confirmButton->onClick.AddListener(std::move(confirmMethod));
    if (cancleButton && cancleAction) cancleButton->onClick.AddListener(std::move(cancleAction));
}
