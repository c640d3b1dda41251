// Seeded random numbers, in two streams. The game's stream decides everything that can change
// a match (hits, rolls, picks); the cosmetic stream serves only what is seen or heard
// (damage-number scatter, sound pitch), so adding or removing an effect never shifts the game's
// draws. Same seed + same input per step gives the same match.
// Whole numbers: upper bound exclusive; floats: both ends included.
#pragma once

#include <cstdint>
#include <random>

#include "platform/Math.h"

namespace cf {

// One seeded stream with the host's range rules.
class RandomStream {
public:
    explicit RandomStream(uint32_t seed = 0) : m_rng(seed) {}
    void Seed(uint32_t seed) { m_rng.seed(seed); }
    // [minInclusive, maxExclusive); returns min when max <= min.
    int Range(int minInclusive, int maxExclusive);
    // [min, max], both ends possible.
    float Range(float minInclusive, float maxInclusive);
    float value();  // [0, 1]
    Vector2 insideUnitCircle();
    std::mt19937& generator() { return m_rng; }

private:
    std::mt19937 m_rng;
};

class Random {
public:
    // Seeds both streams from one number; the cosmetic one gets a seed of its own made from it.
    static void InitState(uint32_t seed);
    // The game's stream.
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
    static float value();  // [0, 1]
    static Vector2 insideUnitCircle();
    static std::mt19937& Generator();
    // The stream for what is only seen or heard; never draw from it for anything a unit does.
    static RandomStream& Cosmetic();
};

}  // namespace cf
