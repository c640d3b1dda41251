/*
 * Layer names and numbers are matched against the physicsLayers list of the project settings, so
 * the first lookup may load project.json.
 */
#include "platform/PhysicsLayers.h"

#include "platform/ProjectSettings.h"

namespace cf {

int PhysicsLayers::Index(std::string_view name) {
    const auto& names = ProjectSettings::Get().physicsLayers;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

std::string PhysicsLayers::Name(int layer) {
    const auto& names = ProjectSettings::Get().physicsLayers;
    if (layer < 0 || layer >= static_cast<int>(names.size())) return {};
    return names[static_cast<size_t>(layer)];
}

int PhysicsLayers::MaskFor(std::initializer_list<std::string_view> names) {
    int mask = 0;
    // With names at places 0 and 3 the mask is 1 | 8 = 9.
    for (auto n : names) mask |= MaskOf(Index(n));
    return mask;
}

}  // namespace cf
