/*
 * Stores a local radius and derives the world disc from it on request.
 */
#include "platform/CircleCollider.h"

#include <algorithm>

namespace cf {

void CircleCollider::SetRadius(float value) {
    m_radius = std::max(0.f, value);
    ShapeChanged();
}

ColliderShape CircleCollider::ShapeIn(const WorldFrame& frame) const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Circle;
    s.a = frame.Apply(offset());
    // Axis lengths of 2 and 3 turn a radius of 0.5 into 1.5.
    s.radius = m_radius * std::max(frame.ex.magnitude(), frame.ey.magnitude());
    return s;
}

}  // namespace cf
