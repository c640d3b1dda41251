/*
 * Static shortcuts to the clock kept by the engine: each call reads or writes the engine's time
 * record, and nothing is stored here.
 */
#include "platform/Time.h"

#include "platform/Engine.h"

namespace cf {

float Time::time() {
    return static_cast<float>(Engine::Get().time().time);
}
float Time::deltaTime() {
    return Engine::Get().time().deltaTime;
}
float Time::realDeltaTime() {
    return Engine::Get().time().realDeltaTime;
}
float Time::realTime() {
    return static_cast<float>(Engine::Get().time().realTime);
}
float Time::timeScale() {
    return Engine::Get().time().timeScale;
}
void Time::SetTimeScale(float scale) {
    // A negative scale would run game time backwards.
    Engine::Get().time().timeScale = scale < 0 ? 0 : scale;
}
float Time::physicsStep() {
    return Engine::Get().time().physicsStep;
}
int64_t Time::frameCount() {
    return Engine::Get().time().frameCount;
}

}  // namespace cf
