// Loops one atlas clip on the SpriteRenderer of its object, starting at a chosen frame so a
// crowd does not move in step. For the placeholder scene's idle trees, sheep and units.
#pragma once

#include "platform/Atlas.h"
#include "platform/Component.h"

class ClipLoop : public cf::Component {
public:
    cf::AtlasPtr atlas;  // keeps the clip's frames alive
    const cf::AtlasClip* clip = nullptr;
    float phase = 0;  // seconds into the clip at start

protected:
    void Update() override;

private:
    float m_time = 0;
};
