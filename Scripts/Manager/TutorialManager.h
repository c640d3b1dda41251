// Tutorial tips shown a group at a time, one step per pointer press: a step shows the tips from
// the previous step's upper index up to its own and hides the earlier ones. After the last step
// every press hides tip 10 (the closing tip) again.
//
// Upper indexes past the end of the tip list show the tips that exist.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"

namespace cf {
class Text;
}

class TutorialManager : public cf::Component {
public:
    static constexpr size_t kClosingTip = 10;

    std::vector<cf::Ref<cf::Text>> tipList;
    std::vector<int> tipIndexList;
    int lastShowedIndex = 0;
    int tipIndex = 0;

    void UpdateTip();

protected:
    void Update() override;

private:
    void SetTipShown(int index, bool shown);
};
