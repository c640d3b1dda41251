// The generic end of an effect, raised by its clip: HidePrefab removes an instantiated effect;
// ReturnToPool hands a pooled one back (detached first, so an effect that followed a unit does
// not go down with it).
#pragma once

#include "platform/Component.h"

class DestroyObject : public cf::Component {
public:
    DestroyObject();

    void HidePrefab();
    void ReturnToPool();

protected:
    void OnEnable() override;
};
