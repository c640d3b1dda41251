#include "Object/CameraBounds.h"

#include "platform/Camera.h"
#include "platform/SceneObject.h"

using namespace cf;

namespace {
// Written as two tests rather than std::clamp, which is undefined when lo > hi: a narrow area
// must give lo for targets below it and hi for all others.
float ClampAxis(float value, float lo, float hi) {
    if (value < lo) return lo;
    if (value > hi) return hi;
    return value;
}
}  // namespace

Vector3 CameraBounds::GetClampedPosition(Vector3 target) {
    Camera* camera = Camera::main();
    BoxCollider* box = BoundsCollider();
    if (!camera || !box) return target;

    const float h = camera->orthographicSize;
    const float w = h * camera->aspect();
    const Bounds area = box->bounds();
    const Vector3 c = area.center;
    const Vector3 e = area.extents;
    minX = c.x - e.x + w;
    maxX = c.x + e.x - w;
    minY = c.y - e.y + h;
    maxY = c.y + e.y - h;

    return {ClampAxis(target.x, minX, maxX), ClampAxis(target.y, minY, maxY),
            camera->transform().position().z};
}
