/*
 * Turns finger and right-button movement into camera movement. Update handles the touch first and
 * the mouse second, each with its own last pointer position. Both hand the movement since that
 * position to PanCamera, which shifts the main camera the opposite way and lets the bounds object
 * clamp the result.
 */
#include "Object/CameraController.h"

#include "platform/Camera.h"
#include "platform/SceneObject.h"
#include "platform/Input.h"
#include "platform/Time.h"

using namespace cf;

namespace {
constexpr int kRightButton = 1;
}

CameraController::CameraController(float panSpeed, float zoomSpeed, float minZoom, float maxZoom,
                                   Ref<::CameraBounds> cameraBounds)
    : PanSpeed(panSpeed),
      ZoomSpeed(zoomSpeed),
      MinZoom(minZoom),
      MaxZoom(maxZoom),
      CameraBounds(std::move(cameraBounds)) {}

void CameraController::Update() {
    // Two or more fingers do nothing: there is no pinch gesture.
    if (Input::fingerCount() == 1) {
        const Touch touch = Input::TouchAt(0);
        if (touch.phase == FingerPhase::Began) {
            lastPanPosition = touch.position;
            panFingerId = touch.fingerId;
            isPanning = true;
        } else if (touch.phase == FingerPhase::Moved && isPanning && touch.fingerId == panFingerId) {
            // Only the finger that began the pan moves the camera, and lastPanPosition follows it
            // after each pan, so a step covers just the newest movement.
            PanCamera(touch.position - lastPanPosition);
            lastPanPosition = touch.position;
        } else if (touch.phase == FingerPhase::Ended) {
            isPanning = false;
        }
    }

    if (Input::MousePressed(kRightButton)) {
        isDragging = true;
        lastMousePosition = Input::pointerPosition();
    } else if (Input::MouseHeld(kRightButton) && isDragging) {
        const Vector3 mouse = Input::pointerPosition();
        PanCamera(Vector2(mouse.x - lastMousePosition.x, mouse.y - lastMousePosition.y));
        lastMousePosition = mouse;
    } else if (Input::MouseReleased(kRightButton)) {
        isDragging = false;
    }
}

void CameraController::PanCamera(Vector2 delta) {
    Camera* camera = Camera::main();
    if (!camera) return;
    const float dt = Time::deltaTime();
    const Vector3 p = camera->transform().position();
    // With PanSpeed 2 and a step of 0.02 s, a pointer moving 10 pixels to the right shifts the
    // camera 0.4 units left.
    Vector3 target(p.x - delta.x * PanSpeed * dt, p.y - delta.y * PanSpeed * dt, p.z);
    if (::CameraBounds* bounds = CameraBounds.get()) target = bounds->GetClampedPosition(target);
    camera->transform().SetPosition(target);
}
