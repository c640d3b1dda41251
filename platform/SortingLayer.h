// The drawing order of sorting layers, back to front, as the project settings list them
// (ProjectSettings.h). A renderer names its layer; within a layer the lower sorting order draws
// first, then the higher y (a unit further up the map stands behind one below it). An unknown
// name is logged once and sorts as the layer renderers start on.
#pragma once

#include <string>
#include <vector>

namespace cf {

class SortingLayer {
public:
    static const std::vector<std::string>& Names();
    // Position in Names(); unknown names answer the position of the renderers' starting layer.
    static int IndexOf(const std::string& name);
};

}  // namespace cf
