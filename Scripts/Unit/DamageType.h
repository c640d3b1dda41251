// What kind of harm (or help) a unit's hits deal. The formula is the same for every kind; the kind
// only colours the numbers the unit pops up.
#pragma once

#include <cstdint>

#include "platform/Math.h"

enum class DamageType : int32_t { Physical = 0, Explosion = 1, Healing = 2, Magical = 3 };

// The colour of a popped number; an unknown kind (a bad cast from data) pops white.
inline cf::Color DamageTypeColor(DamageType type) {
    switch (type) {
        case DamageType::Explosion:
            return {1, 0, 0, 1};
        case DamageType::Healing:
            return {0, 1, 0, 1};
        case DamageType::Magical:
            return {1, 0, 1, 1};
        case DamageType::Physical:
            break;
    }
    return {1, 1, 1, 1};
}
