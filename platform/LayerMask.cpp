/*
 * Turns layer names into numbers and masks through one table, where a name's index is its layer
 * number.
 */
#include "platform/LayerMask.h"

#include <array>

namespace cf {

namespace {
constexpr std::array<std::string_view, 7> kNames = {"Default",  "Building", "Tree", "Unit",
                                                    "Resource", "Water",    "UI"};
}  // namespace

// Scans the table for an exact, case-sensitive match: "Tree" gives 2, an unlisted name -1.
int LayerMask::NameToLayer(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<int>(i);
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    // Checked before the cast to size_t, which would turn a negative layer into a huge index.
    if (layer < 0 || layer >= static_cast<int>(kNames.size())) return {};
    return std::string(kNames[static_cast<size_t>(layer)]);
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (auto n : names) mask |= MaskOf(NameToLayer(n));
    return mask;
}

}  // namespace cf
