// An orthographic camera. The main camera is the first enabled camera on an active object tagged
// "MainCamera". Screen points are pixels from the bottom-left corner of the window.
//
// Cost: cameras join a list when made and leave it when destroyed; main() walks that list (a
// scene has one or two), never the scene's components.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace cf {

class Camera : public Component {
public:
    Camera();
    ~Camera() override;

    float orthographicSize = 5.f;  // half the view height in world units
    Color backgroundColor{0.18f, 0.36f, 0.45f, 1};

    static Camera* main();
    float aspect() const;  // window width / height
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // World rectangle the camera sees.
    Rect ViewRect() const;
};

}  // namespace cf
