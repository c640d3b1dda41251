#include "Unit/UnitDefinition.h"

#include <cctype>

std::string UnitDefinition::TemplateName(const std::string& side) const {
    if (sides.empty()) return tag;
    std::string name = side;
    bool upper = true;
    for (char c : type) {
        if (c == '_') {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return name;
}

std::string UnitDefinition::TagFor(const std::string& side) const {
    return sides.empty() ? tag : side + "Unit";
}

float UnitDefinition::Extra(const std::string& key, float fallback) const {
    auto it = extra.find(key);
    return it == extra.end() ? fallback : it->second;
}
