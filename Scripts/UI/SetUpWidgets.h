// Small lookups shared by the set-up screen's components.
#pragma once

#include <vector>

#include "platform/SceneObject.h"

namespace SetUpWidgets {

// The children of `parent` in child order, leaving out those destroyed this frame (a rebuilt
// column still holds its old rows until the frame ends). Empty for a null parent.
inline std::vector<cf::SceneObject*> LiveChildren(const cf::SceneObject* parent) {
    std::vector<cf::SceneObject*> out;
    if (!parent) return out;
    for (cf::SceneObject* child : parent->children())
        if (!child->IsPendingDestroy()) out.push_back(child);
    return out;
}

}  // namespace SetUpWidgets
