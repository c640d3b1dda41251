/*
 * Start stores the button's own rect and parks it at the off-screen mark; both moves then go
 * through SlideTo, which does nothing while that rect or the mark is missing.
 */
#include "UI/ButtonAnimation.h"

#include "platform/SceneObject.h"
#include "platform/Tween.h"
#include "platform/ui/LayoutRect.h"

using namespace cf;

void ButtonAnimation::Start() {
    UiTransform = LayoutRect::Of(sceneObject());
    if (OffScreenPosition) UiTransform->SetPosition(OffScreenPosition->position());
}

void ButtonAnimation::MoveInScreen() {
    SlideTo(OnScreenPosition.get(), kInDuration);
}

void ButtonAnimation::MoveOffScreen() {
    SlideTo(OffScreenPosition.get(), kOffDuration);
}

void ButtonAnimation::SlideTo(const LayoutRect* mark, float duration) {
    if (!UiTransform || !mark) return;
    // The running slide ends first, or two tweens would write the same position.
    Tweens::Kill(UiTransform.get());
    SlideAnchorTo(UiTransform.get(), mark->anchoredPosition, duration)->WithEase(Ease::Linear);
}
