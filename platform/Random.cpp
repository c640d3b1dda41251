#include "platform/Random.h"

#include <cmath>

namespace cf {

namespace {
std::mt19937 g_rng(0);
}

std::mt19937& Random::Generator() {
    return g_rng;
}

void Random::InitState(uint32_t seed) {
    g_rng.seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widen so that ranges near the int limits do not overflow.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    uint64_t r = std::uniform_int_distribution<uint64_t>(0, span - 1)(g_rng);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(r));
}

float Random::value() {
    // 2^32 - 1 steps so that both 0 and 1 can come out.
    return static_cast<float>(static_cast<double>(g_rng()) / 4294967295.0);
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

Vector2 Random::insideUnitCircle() {
    float angle = value() * 2.f * Mathf::PI;
    float radius = std::sqrt(value());
    return {std::cos(angle) * radius, std::sin(angle) * radius};
}

}  // namespace cf
