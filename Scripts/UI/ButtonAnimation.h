// The slide of one menu button between a mark outside the screen and a mark where it rests.
// The marks are UI objects beside the button (same parent and anchors), so their anchored
// positions are the button's own destinations.
//
// A new slide replaces one still running, so a press during the entrance slides straight out.
#pragma once

#include "platform/Component.h"
#include "platform/Object.h"

namespace cf {
class LayoutRect;
}

class ButtonAnimation : public cf::Component {
public:
    static constexpr float kInDuration = 0.2f;
    static constexpr float kOffDuration = 0.1f;

    cf::Ref<cf::LayoutRect> OnScreenPosition;
    cf::Ref<cf::LayoutRect> OffScreenPosition;
    cf::Ref<cf::LayoutRect> UiTransform;

    void MoveInScreen();
    void MoveOffScreen();

protected:
    void Start() override;

private:
    void SlideTo(const cf::LayoutRect* mark, float duration);
};
