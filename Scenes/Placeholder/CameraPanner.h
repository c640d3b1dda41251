// Steps a CameraController every frame so the placeholder match pans with the right mouse button
// or one finger, inside the map's camera bounds. The real match controller takes this over.
#pragma once

#include <memory>

#include "Object/CameraBounds.h"
#include "Object/CameraController.h"
#include "platform/Component.h"

class CameraPanner : public cf::Component {
public:
    float panSpeed = 0.f;
    cf::Ref<CameraBounds> bounds;

protected:
    void Start() override;
    void Update() override;

private:
    std::unique_ptr<CameraController> m_controller;
};
