#include "platform/Random.h"

#include <cmath>

namespace cf {

namespace {
RandomStream g_game(0);
RandomStream g_cosmetic(0);

// A different seed for the cosmetic stream, so the two never run in step.
uint32_t CosmeticSeed(uint32_t seed) {
    std::seed_seq seq{seed, 0x636f736du};
    uint32_t out = 0;
    seq.generate(&out, &out + 1);
    return out;
}
}  // namespace

int RandomStream::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widen so that ranges near the int limits do not overflow.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    uint64_t r = std::uniform_int_distribution<uint64_t>(0, span - 1)(m_rng);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(r));
}

float RandomStream::value() {
    // 2^32 - 1 steps so that both 0 and 1 can come out.
    return static_cast<float>(static_cast<double>(m_rng()) / 4294967295.0);
}

float RandomStream::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

Vector2 RandomStream::insideUnitCircle() {
    float angle = value() * 2.f * MathUtil::PI;
    float radius = std::sqrt(value());
    return {std::cos(angle) * radius, std::sin(angle) * radius};
}

void Random::InitState(uint32_t seed) {
    g_game.Seed(seed);
    g_cosmetic.Seed(CosmeticSeed(seed));
}

int Random::Range(int minInclusive, int maxExclusive) {
    return g_game.Range(minInclusive, maxExclusive);
}
float Random::Range(float minInclusive, float maxInclusive) {
    return g_game.Range(minInclusive, maxInclusive);
}
float Random::value() {
    return g_game.value();
}
Vector2 Random::insideUnitCircle() {
    return g_game.insideUnitCircle();
}
std::mt19937& Random::Generator() {
    return g_game.generator();
}
RandomStream& Random::Cosmetic() {
    return g_cosmetic;
}

}  // namespace cf
