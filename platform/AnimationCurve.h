// A float over time given by keyframes, joined by straight lines. Before the first key the
// curve holds the first value, after the last key the last value; a curve without keys is 0
// everywhere. Keys are kept sorted by time; a key added at the time of an existing one replaces it.
#pragma once

#include <initializer_list>
#include <vector>

namespace cf {

struct Keyframe {
    float time = 0.f;
    float value = 0.f;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);

    void AddKey(float time, float value);
    const std::vector<Keyframe>& keys() const { return m_keys; }
    int length() const { return static_cast<int>(m_keys.size()); }

    float Evaluate(float time) const;

private:
    std::vector<Keyframe> m_keys;
};

}  // namespace cf
