// The cost entries of the placement and training panels: one entry (a picture and a figure) per
// resource that costs more than 0, in the order given; the figure is red while the commander
// holds less than it, black otherwise. The colours are those of the moment the panel opens.
#pragma once

#include <initializer_list>

#include "platform/Math.h"
#include "platform/Recipe.h"
#include "platform/Sprite.h"

namespace cf {
class LayoutRect;
}

namespace CostEntries {

struct Cost {
    int amount = 0;
    int held = 0;  // what the commander has of that resource
    cf::SpritePtr icon;
};

inline constexpr cf::Color kShort{1, 0, 0, 1};
inline constexpr cf::Color kAffordable{0, 0, 0, 1};

// Destroys every child of `parent` (at the end of the frame) and makes the new entries from
// `entry`, whose first image takes the icon and whose first text the figure.
void Show(cf::LayoutRect* parent, const cf::RecipePtr& entry, std::initializer_list<Cost> costs);

}  // namespace CostEntries
