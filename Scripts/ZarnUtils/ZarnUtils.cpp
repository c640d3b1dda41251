#include "ZarnUtils/ZarnUtils.h"

#include <algorithm>
#include <cmath>

#include "platform/Input.h"
#include "platform/ui/UI.h"

using namespace cf;

namespace {
constexpr int kPrimaryButton = 0;
}

bool ZarnUtils::TouchMode() {
    return Input::fingerCount() > 0;
}

bool ZarnUtils::IsPointerOverUIElement() {
    if (TouchMode()) return !UI::RaycastAll(Input::TouchAt(0).position).empty();
    return UI::IsPointerOverUIElement();
}

bool ZarnUtils::IsPointerDown() {
    if (TouchMode()) return Input::TouchAt(0).phase == FingerPhase::Began;
    return Input::MousePressed(kPrimaryButton);
}

bool ZarnUtils::IsPointerPress() {
    if (TouchMode()) return Input::TouchAt(0).phase == FingerPhase::Moved;
    return Input::MouseHeld(kPrimaryButton);
}

bool ZarnUtils::IsPointerUp() {
    if (TouchMode()) return Input::TouchAt(0).phase == FingerPhase::Ended;
    return Input::MouseReleased(kPrimaryButton);
}

Vector3 ZarnUtils::GetPointerPositoin() {
    if (TouchMode()) {
        const Vector2 t = Input::TouchAt(0).position;
        return {t.x, t.y, 0.f};
    }
    return Input::pointerPosition();
}

int ZarnUtils::ComputeTrainingTime(int barrackCount, float maxTime, float minTime) {
    const int n = std::min(barrackCount, 12);
    const int k = n <= 1 ? 0 : n - 1;
    const float t = (maxTime - minTime) / (1.f + a * std::pow(static_cast<float>(k), p)) + minTime;
    return static_cast<int>(std::ceil(t));
}
