// Pans the main camera with one finger or a right-button drag, against the pointer's movement
// (the map follows the pointer), and keeps the view inside CameraBounds. A plain object made by
// the match controller, stepped in ordinary frames while the pointer is off the UI. There is no
// zoom; the zoom values are only carried.
//
// The pan is scaled by the game-time step, so it stops while the match is paused. Without a
// bounds object the camera pans unclamped.
#pragma once

#include "Object/CameraBounds.h"
#include "platform/Math.h"
#include "platform/Object.h"

class CameraController {
public:
    float PanSpeed = 0.f;  // world units per screen pixel per second of frame time
    float ZoomSpeed = 0.f;
    float MinZoom = 0.f;
    float MaxZoom = 0.f;
    cf::Ref<::CameraBounds> CameraBounds;
    cf::Vector2 lastPanPosition;
    cf::Vector3 lastMousePosition;
    int panFingerId = 0;
    bool isPanning = false;
    bool isDragging = false;

    CameraController(float panSpeed, float zoomSpeed, float minZoom, float maxZoom,
                     cf::Ref<::CameraBounds> cameraBounds);

    // One step: the touch part (exactly one touch), then the right mouse button.
    void Update();

private:
    void PanCamera(cf::Vector2 delta);
};
