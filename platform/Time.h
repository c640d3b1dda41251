// Game time. Time scale 0 stops game time (and with it routines, tweens, physics steps and
// delayed destroys) while frames go on; unscaled values keep counting.
#pragma once

#include <cstdint>

namespace cf {

class Time {
public:
    static float time();  // game time of this frame, seconds
    static float deltaTime();
    static float unscaledDeltaTime();
    static float unscaledTime();
    static float timeScale();
    static void SetTimeScale(float scale);  // negative values are taken as 0
    static float fixedDeltaTime();          // 0.02
    static int64_t frameCount();
};

}  // namespace cf
