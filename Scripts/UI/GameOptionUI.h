// The options panel that pausing shows: continue the match, or retreat to the set-up scene with
// the menu music. Both give game time back first, so nothing after them runs paused.
#pragma once

#include "platform/Component.h"

class GameOptionUI : public cf::Component {
public:
    static constexpr const char* kSetUpScene = "选择关卡";

    void Continue();
    void Retreat();
};
