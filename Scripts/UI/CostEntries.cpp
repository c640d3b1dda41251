/*
 * Show rebuilds the whole list on each call and keeps nothing between calls, so changed costs or
 * holdings appear when it is called again.
 */
#include "UI/CostEntries.h"

#include <vector>

#include "UI/AmountText.h"
#include "platform/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutRect.h"
#include "platform/ui/Text.h"

using namespace cf;

namespace CostEntries {

void Show(LayoutRect* parent, const RecipePtr& entry, std::initializer_list<Cost> costs) {
    if (!parent) return;
    // A copy: destroying is deferred, but the list must not be walked while it may change.
    std::vector<SceneObject*> old = parent->sceneObject()->children();
    for (SceneObject* child : old) Destroy(child);
    for (const Cost& c : costs) {
        if (c.amount <= 0) continue;
        SceneObject* obj = Clone(entry, &parent->transform());
        // A clone that cannot be made loses just its own entry; the remaining costs are still
        // shown.
        if (!obj) continue;
        if (Image* image = obj->FindInChildren<Image>(true)) image->sprite = c.icon;
        if (Text* figure = obj->FindInChildren<Text>(true)) {
            figure->text = AmountText::Format(c.amount);
            // Holding exactly the cost is enough: 50 held against 50 is black, 49 is red.
            figure->color = c.held < c.amount ? kShort : kAffordable;
        }
    }
}

}  // namespace CostEntries
