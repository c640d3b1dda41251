// The one seeded random source of the game. Same seed + same inputs + fixed frame time gives the
// same match. Whole numbers: upper bound exclusive; floats: both ends included.
#pragma once

#include <cstdint>
#include <random>

#include "platform/Math.h"

namespace cf {

class Random {
public:
    static void InitState(uint32_t seed);
    // [minInclusive, maxExclusive); returns min when max <= min.
    static int Range(int minInclusive, int maxExclusive);
    // [min, max], both ends possible.
    static float Range(float minInclusive, float maxInclusive);
    static float value();  // [0, 1]
    static Vector2 insideUnitCircle();
    static std::mt19937& Generator();
};

}  // namespace cf
