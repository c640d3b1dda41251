// A one-shot effect that plays its clip once each time it comes out, then ends: a copy taken
// from GameObjectPool goes back to its queue, a copy made on its own is destroyed, both after
// `lifetime` game seconds, as a destroy-after-delay would. Taken again it plays from its first
// frame, so a pooled splash looks like a fresh one.
//
// Cost: one timed routine per showing effect.
#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"

class PooledEffect : public cf::Component {
public:
    // Seconds from coming out to the end.
    float lifetime = 1.f;

protected:
    void OnEnable() override;

private:
    cf::Routine End();
    bool m_shownBefore = false;
};
