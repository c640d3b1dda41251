// A tick box inside the options: each press sounds and flips the tick mark. Nothing reads it.
#pragma once

#include "platform/Component.h"
#include "platform/Object.h"

namespace cf {
class SceneObject;
}

class OtherOptionUI : public cf::Component {
public:
    static constexpr int kTickSound = 4;

    cf::Ref<cf::SceneObject> Tick;

    void PutTick();
};
