// Game time. Time scale 0 stops game time (and with it routines, tweens, physics steps and
// delayed destroys) while frames go on; unscaled values keep counting.
//
// A frame here is one step of the simulation (Engine.h): in a window always 1/60 s of unscaled
// time, however fast the display draws, so game code never sees the display's rate. frameCount
// counts steps, not pictures drawn.
#pragma once

#include <cstdint>

namespace cf {

class Time {
public:
    static float time();               // game time of this frame, seconds
    static float deltaTime();          // this frame's step times the time scale
    static float realDeltaTime();  // this frame's step
    static float realTime();       // the sum of all steps
    static float timeScale();
    static void SetTimeScale(float scale);  // negative values are taken as 0
    static float physicsStep();          // 0.02
    static int64_t frameCount();
};

}  // namespace cf
