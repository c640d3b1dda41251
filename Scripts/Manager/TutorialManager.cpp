/*
 * Moves the tutorial on by one group of tips for each pointer press.
 */
#include "Manager/TutorialManager.h"

#include <algorithm>

#include "ZarnUtils/ZarnUtils.h"
#include "platform/SceneObject.h"
#include "platform/ui/Text.h"

using namespace cf;

void TutorialManager::Update() {
    if (ZarnUtils::IsPointerDown()) UpdateTip();
}

void TutorialManager::UpdateTip() {
    if (tipIndex < 0 || tipIndex >= static_cast<int>(tipIndexList.size())) {
        // SetTipShown does not check its index, so the list must hold more than ten tips.
        if (tipList.size() > kClosingTip) SetTipShown(static_cast<int>(kClosingTip), false);
        return;
    }
    const int count = static_cast<int>(tipList.size());
    const int n = tipIndexList[static_cast<size_t>(tipIndex)];
    // With lastShowedIndex 3 and n 5, tips 0 to 4 are shown, then 0 to 2 hidden, leaving 3 and 4.
    for (int i = 0; i < std::min(n, count); ++i) SetTipShown(i, true);
    for (int i = 0; i < std::min(lastShowedIndex, count); ++i) SetTipShown(i, false);
    lastShowedIndex = n;
    ++tipIndex;
}

void TutorialManager::SetTipShown(int index, bool shown) {
    if (Text* t = tipList[static_cast<size_t>(index)].get()) t->sceneObject()->SetActive(shown);
}
