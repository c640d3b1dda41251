/*
 * Ties a collider to the physics world: enabling registers it, disabling or destruction
 * unregisters it, and changes of shape or trigger role ask the world to reshape it. While m_world
 * is null such changes only alter the fields. The world-space shape is not stored here; it is
 * rebuilt on request by passing the object's current frame to the subclass's ShapeIn.
 */
#include "platform/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/Physics.h"
#include "platform/SceneObject.h"

namespace cf {

Rect ColliderShape::Aabb() const {
    switch (kind) {
        case Kind::Circle:
            return {a.x - radius, a.y - radius, 2 * radius, 2 * radius};
        case Kind::Capsule: {
            float x0 = std::min(a.x, b.x) - radius, y0 = std::min(a.y, b.y) - radius;
            float x1 = std::max(a.x, b.x) + radius, y1 = std::max(a.y, b.y) + radius;
            return {x0, y0, x1 - x0, y1 - y0};
        }
        case Kind::Box: {
            // A box turned 45 degrees with half-axes (1, 1) and (-1, 1) reaches 2 from its centre
            // in both x and y.
            float ex = std::fabs(halfX.x) + std::fabs(halfY.x);
            float ey = std::fabs(halfX.y) + std::fabs(halfY.y);
            return {a.x - ex, a.y - ey, 2 * ex, 2 * ey};
        }
    }
    return {};
}

Collider::~Collider() {
    // The subclass part is already gone at this point, so Unregister must not ask for the shape:
    // ShapeIn is pure virtual here.
    if (m_world && m_slot >= 0) m_world->Unregister(this);
}

void Collider::SetTrigger(bool value) {
    if (m_isTrigger == value) return;
    m_isTrigger = value;
    // The world retests this collider's contacts with the new role.
    ShapeChanged();
}

void Collider::SetOffset(Vector2 value) {
    m_offset = value;
    ShapeChanged();
}

int Collider::layer() const {
    return sceneObject() ? sceneObject()->layer() : 0;
}

WorldFrame Collider::FrameOf(const Transform& t) {
    static constexpr Vector3 kLocal[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    Vector3 p[3];
    t.TransformPoints(kLocal, p, 3);
    const Vector3 o = p[0], x = p[1], y = p[2];
    // Subtracting the origin leaves the axes with turn, scale and mirroring included. With the
    // object at (5, 1) and scale 2, local (1, 0) lands at (7, 1), so ex is (2, 0).
    return {{o.x, o.y}, {x.x - o.x, x.y - o.y}, {y.x - o.x, y.y - o.y}};
}

ColliderShape Collider::WorldShape() const {
    return ShapeIn(FrameOf(transform()));
}

Bounds Collider::bounds() const {
    Rect r = WorldShape().Aabb();
    // Converts corner and size to centre and half extents; z comes from the object because the
    // shape is flat.
    return {{r.x + r.w * 0.5f, r.y + r.h * 0.5f, transform().position().z},
            {r.w * 0.5f, r.h * 0.5f, 0}};
}

void Collider::OnEnable() {
    Physics::Get().Register(this);
}

void Collider::OnDisable() {
    if (m_world) m_world->Unregister(this);
}

void Collider::ShapeChanged() {
    if (m_world) m_world->Reshape(this);
}

}  // namespace cf
