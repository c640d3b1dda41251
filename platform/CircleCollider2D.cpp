/*
 * Keeps a non-negative local radius and scales it to a world disc on request.
 */
#include "platform/CircleCollider2D.h"

#include <algorithm>

namespace cf {

void CircleCollider2D::SetRadius(float value) {
    m_radius = std::max(0.f, value);
    ShapeChanged();
}

ColliderShape CircleCollider2D::ShapeIn(const WorldFrame& frame) const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Circle;
    s.a = frame.Apply(offset());
    // The longer axis decides: lengths 1 and 4 turn radius 0.5 into 2.
    s.radius = m_radius * std::max(frame.ex.magnitude(), frame.ey.magnitude());
    return s;
}

}  // namespace cf
