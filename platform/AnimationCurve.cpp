/*
 * Inserts each key at its sorted place, so evaluation can find the neighbours of a time by binary
 * search and blend them linearly.
 */
#include "platform/AnimationCurve.h"

#include <algorithm>

namespace cf {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) {
    for (const Keyframe& k : keys) AddKey(k.time, k.value);
}

void AnimationCurve::AddKey(float time, float value) {
    auto it = std::lower_bound(m_keys.begin(), m_keys.end(), time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (it != m_keys.end() && it->time == time)
        it->value = value;
    else
        m_keys.insert(it, Keyframe{time, value});
}

float AnimationCurve::Evaluate(float time) const {
    if (m_keys.empty()) return 0.f;
    if (time <= m_keys.front().time) return m_keys.front().value;
    if (time >= m_keys.back().time) return m_keys.back().value;
    // The returns above leave a time strictly inside the keys, so `next` has a key before it and
    // is not the end.
    auto next = std::upper_bound(m_keys.begin(), m_keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    // Keys (0, 0) and (2, 10) at 0.5 give f = 0.25, value 2.5.
    float f = (time - a.time) / (b.time - a.time);
    return a.value + (b.value - a.value) * f;
}

}  // namespace cf
