#include "Scenes/Placeholder/CameraPanner.h"

#include "platform/Camera.h"
#include "platform/GameObject.h"

void CameraPanner::Start() {
    m_controller = std::make_unique<CameraController>(panSpeed, 0.f, 0.f, 0.f, bounds);
    // Start inside the bounds even if the scene put the camera elsewhere.
    if (auto* cam = cf::Camera::main(); cam && bounds)
        cam->transform().SetPosition(bounds->GetClampedPosition(cam->transform().position()));
}

void CameraPanner::Update() {
    if (m_controller) m_controller->Update();
}
