#include "platform/Time.h"

#include "platform/Engine.h"

namespace cf {

float Time::time() {
    return static_cast<float>(Engine::Get().time().time);
}
float Time::deltaTime() {
    return Engine::Get().time().deltaTime;
}
float Time::unscaledDeltaTime() {
    return Engine::Get().time().unscaledDeltaTime;
}
float Time::unscaledTime() {
    return static_cast<float>(Engine::Get().time().unscaledTime);
}
float Time::timeScale() {
    return Engine::Get().time().timeScale;
}
void Time::SetTimeScale(float scale) {
    Engine::Get().time().timeScale = scale < 0 ? 0 : scale;
}
float Time::fixedDeltaTime() {
    return Engine::Get().time().fixedDeltaTime;
}
int64_t Time::frameCount() {
    return Engine::Get().time().frameCount;
}

}  // namespace cf
