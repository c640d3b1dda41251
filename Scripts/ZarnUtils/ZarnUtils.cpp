#include "ZarnUtils/ZarnUtils.h"

#include "platform/Input.h"
#include "platform/ui/UI.h"

using namespace cf;

namespace {
constexpr int kPrimaryButton = 0;
}

bool ZarnUtils::TouchMode() {
    return Input::touchCount() > 0;
}

bool ZarnUtils::IsPointerOverUIElement() {
    if (TouchMode()) return !UI::RaycastAll(Input::GetTouch(0).position).empty();
    return UI::IsPointerOverUIElement();
}

bool ZarnUtils::IsPointerDown() {
    if (TouchMode()) return Input::GetTouch(0).phase == TouchPhase::Began;
    return Input::GetMouseButtonDown(kPrimaryButton);
}

bool ZarnUtils::IsPointerPress() {
    if (TouchMode()) return Input::GetTouch(0).phase == TouchPhase::Moved;
    return Input::GetMouseButton(kPrimaryButton);
}

bool ZarnUtils::IsPointerUp() {
    if (TouchMode()) return Input::GetTouch(0).phase == TouchPhase::Ended;
    return Input::GetMouseButtonUp(kPrimaryButton);
}

Vector3 ZarnUtils::GetPointerPositoin() {
    if (TouchMode()) {
        const Vector2 t = Input::GetTouch(0).position;
        return {t.x, t.y, 0.f};
    }
    return Input::mousePosition();
}
