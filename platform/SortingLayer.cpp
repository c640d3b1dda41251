/*
 * Looks up a sorting layer's drawing position in the project settings by a linear search over
 * their ordered names.
 */
#include "platform/SortingLayer.h"

#include <set>

#include "platform/Debug.h"
#include "platform/ProjectSettings.h"

namespace cf {

const std::vector<std::string>& SortingLayer::Names() {
    return ProjectSettings::Get().sortingLayers;
}

int SortingLayer::IndexOf(const std::string& name) {
    const ProjectSettings& settings = ProjectSettings::Get();
    const auto& names = settings.sortingLayers;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    // Kept for the whole run, so a renderer asking again with the same unknown name does not log
    // again.
    static std::set<std::string> warned;
    if (warned.insert(name).second)
        Debug::LogWarning("Unknown sorting layer " + name + ", drawing it as " +
                          settings.rendererSortingLayer);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == settings.rendererSortingLayer) return static_cast<int>(i);
    // Reached when the starting layer is not listed either, or the list is empty.
    return 0;
}

}  // namespace cf
