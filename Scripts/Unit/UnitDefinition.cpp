/*
 * Derives template names and tags from a type's data; an empty list of sides marks a neutral type,
 * for which the side is ignored.
 */
#include "Unit/UnitDefinition.h"

#include <cctype>

std::string UnitDefinition::CamelCase(const std::string& snake) {
    std::string out;
    bool upper = true;
    for (char c : snake) {
        if (c == '_') {
            upper = true;
            continue;
        }
        // toupper is undefined for negative values, which a plain char can hold, hence the cast.
        out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return out;
}

std::string UnitDefinition::TemplateName(const std::string& side) const {
    return sides.empty() ? tag : side + CamelCase(type);
}

std::string UnitDefinition::TagFor(const std::string& side) const {
    return sides.empty() ? tag : side + "Unit";
}

float UnitDefinition::Extra(const std::string& key, float fallback) const {
    auto it = extra.find(key);
    return it == extra.end() ? fallback : it->second;
}
