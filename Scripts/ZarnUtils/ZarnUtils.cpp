#include "ZarnUtils/ZarnUtils.h"

#include "platform/Input.h"

using namespace cf;

namespace {
constexpr int kPrimaryButton = 0;

ZarnUtils::UIQueries& Queries() {
    static ZarnUtils::UIQueries queries;
    return queries;
}
}  // namespace

void ZarnUtils::SetUIQueries(UIQueries queries) {
    Queries() = std::move(queries);
}

bool ZarnUtils::TouchMode() {
    return Input::touchCount() > 0;
}

bool ZarnUtils::IsPointerOverUIElement() {
    const UIQueries& ui = Queries();
    if (TouchMode()) return ui.hitsAt && ui.hitsAt(Input::GetTouch(0).position) > 0;
    return ui.mouseOverUI && ui.mouseOverUI();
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
