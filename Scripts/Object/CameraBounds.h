// The rectangle the main camera's view must stay inside: the world box of a box collider on the
// same object (the map's bounds object). The limits for the camera centre are recomputed on every
// clamp, so a resized window or a changed orthographic size is followed at once.
#pragma once

#include "platform/BoxCollider.h"
#include "platform/Component.h"
#include "platform/Math.h"

class CameraBounds : public cf::Component {
public:
    // The last limits computed for the camera centre.
    float minX = 0.f;
    float maxX = 0.f;
    float minY = 0.f;
    float maxY = 0.f;

    cf::BoxCollider* BoundsCollider() const { return GetComponent<cf::BoxCollider>(); }

    // `target` moved so that the whole view stays inside the box; z is the camera's own. Where
    // the box is narrower than the view, x is minX for targets left of minX and maxX otherwise
    // (likewise y). Without a main camera or a box collider the target comes back unchanged.
    cf::Vector3 GetClampedPosition(cf::Vector3 target);
};
