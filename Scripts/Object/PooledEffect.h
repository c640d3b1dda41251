// A one-shot effect that plays its clip once each time it comes out, then ends: a copy taken
// from GameObjectPool goes back to its queue, a copy made on its own is destroyed, both
// `lifetime` game seconds after coming out, as a destroy-after-delay would. Taken again it plays
// from its first frame, so a pooled splash looks like a fresh one.
//
// Cost: one time comparison per frame while it shows. A frame step rather than a timed routine:
// handing back deactivates the object, and stopping a routine of a deactivated object searches
// every routine there is.
#pragma once

#include "platform/Component.h"

class PooledEffect : public cf::Component {
public:
    // Seconds from coming out to the end.
    float lifetime = 1.f;

protected:
    void OnEnable() override;
    void Update() override;

private:
    void End();
    bool m_shownBefore = false;
    float m_endsAt = 0;
};
