/*
 * Keeps a list of the existing cameras and converts between window pixels and world units. Both
 * conversions pass through coordinates running from -1 to 1 across the view, and use the camera's
 * position but not its rotation.
 */
#include "platform/Camera.h"

#include <algorithm>
#include <vector>

#include "platform/SceneObject.h"
#include "platform/Input.h"

namespace cf {

namespace {
// Every camera that exists, in creation order.
std::vector<Camera*>& Cameras() {
    // Built on first use, so it exists before the first camera constructor adds to it.
    static std::vector<Camera*> cameras;
    return cameras;
}
}  // namespace

Camera::Camera() {
    Cameras().push_back(this);
}

Camera::~Camera() {
    auto& cameras = Cameras();
    // The constructor's push_back guarantees a match; erasing end() would be undefined.
    cameras.erase(std::find(cameras.begin(), cameras.end(), this));
}

Camera* Camera::main() {
    for (Camera* c : Cameras())
        if (c->isActiveAndEnabled() && !c->IsPendingDestroy() && c->HasTag("MainCamera"))
            return c;
    return nullptr;
}

float Camera::aspect() const {
    return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    Vector3 p = transform().position();
    float h = orthographicSize, w = h * aspect();
    // In a window 800 pixels wide, x = 600 gives nx = 0.5; with a half width of 10 the point lies
    // 5 units right of the camera.
    float nx = screen.x / static_cast<float>(Screen::width()) * 2.f - 1.f;
    float ny = screen.y / static_cast<float>(Screen::height()) * 2.f - 1.f;
    return {p.x + nx * w, p.y + ny * h, p.z + screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 p = transform().position();
    float h = orthographicSize, w = h * aspect();
    // Inverse of ScreenToWorldPoint; the returned z is the offset from the camera's z.
    float nx = (world.x - p.x) / w, ny = (world.y - p.y) / h;
    return {(nx + 1.f) * 0.5f * static_cast<float>(Screen::width()),
            (ny + 1.f) * 0.5f * static_cast<float>(Screen::height()), world.z - p.z};
}

Rect Camera::ViewRect() const {
    Vector3 p = transform().position();
    float h = orthographicSize, w = h * aspect();
    return {p.x - w, p.y - h, 2 * w, 2 * h};
}

}  // namespace cf
