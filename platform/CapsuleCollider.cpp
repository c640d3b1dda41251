/*
 * Measures both sides of the box in world units before choosing the shape, so stretching the
 * object can turn a disc into a capsule or back.
 */
#include "platform/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

namespace cf {

void CapsuleCollider::SetSize(Vector2 value) {
    m_size = {std::fabs(value.x), std::fabs(value.y)};
    ShapeChanged();
}

void CapsuleCollider::SetDirection(CapsuleAxis value) {
    m_direction = value;
    ShapeChanged();
}

ColliderShape CapsuleCollider::ShapeIn(const WorldFrame& frame) const {
    bool vertical = m_direction == CapsuleAxis::Vertical;
    Vector2 along = vertical ? frame.ey : frame.ex;
    Vector2 across = vertical ? frame.ex : frame.ey;
    float lengthAlong = (vertical ? m_size.y : m_size.x) * along.magnitude();
    float lengthAcross = (vertical ? m_size.x : m_size.y) * across.magnitude();

    ColliderShape s;
    s.a = frame.Apply(offset());
    s.radius = 0.5f * std::min(lengthAlong, lengthAcross);
    // At unit scale a vertical 1 by 3 box gives radius 0.5 and halfStraight 1, so the tips lie 1.5
    // from the centre.
    float halfStraight = 0.5f * lengthAlong - s.radius;
    // A zero-length axis also ends here, before it would be normalized.
    if (halfStraight <= 0) {
        s.kind = ColliderShape::Kind::Circle;
        return s;
    }
    Vector2 dir = along.normalized();
    s.kind = ColliderShape::Kind::Capsule;
    // s.a still holds the centre, so b must be computed before a is moved.
    s.b = s.a + dir * halfStraight;
    s.a = s.a - dir * halfStraight;
    return s;
}

}  // namespace cf
