// Lines up the children of a UI object in a column or a row (drop-down columns, the map list,
// the action bar), so code only instantiates items under it.
//
// Active children with a LayoutRect (not ignoreLayout, not being destroyed) are placed in
// child order from the top (a column) or the left (a row), each as long along the axis as its
// sizeDelta says, `spacing` apart, inside the padding. Across the axis a child keeps its
// sizeDelta unless controlChildCrossSize stretches it over the padded width (or height).
// With fitContent the object's own length along the axis becomes the run's length (padding
// included); its pivot decides which way it grows.
//
// Cost: placing one child walks the siblings before it, so a frame of n items costs O(n^2); the
// lists here hold a few dozen at most.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/ui/LayoutRect.h"

namespace cf {

enum class LayoutAxis { Vertical, Horizontal };
enum class LayoutAlign { Start, Center, End };  // Start: left of a column, top of a row

struct LayoutPadding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
public:
    LayoutAxis axis = LayoutAxis::Vertical;
    float spacing = 0;  // canvas units
    LayoutPadding padding;
    LayoutAlign childAlignment = LayoutAlign::Start;  // across the axis
    LayoutAlign mainAlignment = LayoutAlign::Start;   // the whole run along the axis
    bool controlChildCrossSize = false;
    bool fitContent = false;

    // The children this group places, in order.
    std::vector<LayoutRect*> LaidOutChildren() const;
    // Length of the run along the axis in canvas units, padding included.
    float ContentLength() const;
    // Where `child` goes (screen pixels, before the child's own localScale) inside `parent`,
    // the frame of this group's object. `child` must be one of LaidOutChildren.
    Rect SlotFor(const LayoutRect* child, const LayoutRect::Frame& parent) const;
    static bool IsLaidOut(const LayoutRect* child);
};

}  // namespace cf
