// The fixed drawing order of sorting layers, back to front:
//   "Background", "Ground", "Default", "Unit", "Effects", "Overlay", "UI"
// A renderer names its layer; within a layer the lower sorting order draws first, then the higher
// y (a unit further up the map stands behind one below it). An unknown name is logged once and
// sorts as "Default".
#pragma once

#include <string>
#include <vector>

namespace cf {

class SortingLayer {
public:
    static const std::vector<std::string>& Names();
    // Position in Names(); unknown names answer the position of "Default".
    static int IndexOf(const std::string& name);
};

}  // namespace cf
