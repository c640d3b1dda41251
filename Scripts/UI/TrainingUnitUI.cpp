/*
 * Puts a price on the panel and binds its two buttons. The commander's amounts are read once, at
 * the moment of showing, and disabling the component strips the click handlers, so after that they
 * have to be registered again.
 */
#include "UI/TrainingUnitUI.h"

#include <utility>

#include "Manager/GameManager.h"
#include "UI/CostEntries.h"
#include "platform/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutRect.h"

using namespace cf;

void TrainingUnitUI::OnDisable() {
    if (ConfirmButton) ConfirmButton->onClick.RemoveAllListeners();
    if (CancleButton) CancleButton->onClick.RemoveAllListeners();
}

void TrainingUnitUI::ShowRectangle(int goldCost, int meatCost, int crystalCost) {
    SetShown(true);
    // Without a match manager every amount counts as 0.
    const GameManager* gm = GameManager::Get();
    CostEntries::Show(telemplateParent.get(), costTelemplate,
                      {{goldCost, gm ? gm->GoldAmount : 0, goldIcon},
                       {meatCost, gm ? gm->MeatAmount : 0, meatIcon},
                       {crystalCost, gm ? gm->CrystalAmount : 0, crystalIcon}});
}

void TrainingUnitUI::HideRectangle() {
    SetShown(false);
}

void TrainingUnitUI::RegisterHooks(std::function<void()> confirmAction,
                                   std::function<void()> cancleAction) {
    // Clearing first keeps repeated registrations from piling up, which would run old actions
    // beside the new one on a single click.
    if (ConfirmButton) ConfirmButton->onClick.RemoveAllListeners();
    if (CancleButton) CancleButton->onClick.RemoveAllListeners();
    if (ConfirmButton && confirmAction)
        ConfirmButton->onClick.AddListener(std::move(confirmAction));
    if (CancleButton && cancleAction) CancleButton->onClick.AddListener(std::move(cancleAction));
}
