// A full-screen fade driven by one animation parameter, "Fade": true fades to black, false back
// to clear. What the fade looks like lives in the animation states (Content/animations/
// black_screen.json).
#pragma once

#include "platform/Component.h"

namespace cf {
class Animator;
}

class BlackScreenController : public cf::Component {
public:
    static constexpr const char* kFadeParameter = "Fade";

    // The animation state machine on this object; null without one.
    cf::Animator* anim() const;

    void FadeIn();
    void FadeOut();
};
