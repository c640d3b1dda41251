#include "platform/SortingLayer.h"

#include <set>

#include "platform/Debug.h"

namespace cf {

const std::vector<std::string>& SortingLayer::Names() {
    static const std::vector<std::string> names = {"Background", "Ground",  "Default", "Unit",
                                                   "Effects",    "Overlay", "UI"};
    return names;
}

int SortingLayer::IndexOf(const std::string& name) {
    const auto& names = Names();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    static std::set<std::string> warned;
    if (warned.insert(name).second)
        Debug::LogWarning("Unknown sorting layer " + name + ", drawing it as Default");
    return 2;
}

}  // namespace cf
