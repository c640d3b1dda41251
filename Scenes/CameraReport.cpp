/*
 * Reads the main camera's position and view and the scene's camera limits, and formats them as one
 * line of text without changing anything.
 */
#include "Scenes/CameraReport.h"

#include <cstdio>

#include "Object/CameraBounds.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/SceneObject.h"

namespace Scenes {

std::string CameraReportLine() {
    const cf::Camera* cam = cf::Camera::main();
    if (!cam) return {};
    cf::Vector3 p = cam->transform().position();
    // orthographicSize is half the view's height, so both values are halves: size 6.2 at aspect 2
    // gives w = 12.4.
    float h = cam->orthographicSize, w = h * cam->aspect();
    // These limits also stay when a CameraBounds exists but has no collider.
    float minX = -1e9f, minY = -1e9f, maxX = 1e9f, maxY = 1e9f;
    if (auto* b = cf::Engine::Get().FindFirstOfType<CameraBounds>())
        if (auto* box = b->BoundsCollider()) {
            cf::Bounds area = box->bounds();
            minX = area.min().x, minY = area.min().y, maxX = area.max().x, maxY = area.max().y;
        }
    char line[256];
    std::snprintf(line, sizeof line,
                  "camera %.4f %.4f %.4f view %.4f %.4f bounds %.4f %.4f %.4f %.4f", p.x, p.y, p.z,
                  w, h, minX, minY, maxX, maxY);
    return line;
}

}  // namespace Scenes
