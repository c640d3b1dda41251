/*
 * Builds the world box by scaling the frame's axis vectors, so turning and mirroring carry over
 * without any angle.
 */
#include "platform/BoxCollider.h"

#include <cmath>

namespace cf {

void BoxCollider::SetSize(Vector2 value) {
    m_size = {std::fabs(value.x), std::fabs(value.y)};
    ShapeChanged();
}

ColliderShape BoxCollider::ShapeIn(const WorldFrame& frame) const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.a = frame.Apply(offset());
    // A width of 4 and an axis of (0, 2) give the half-axis (0, 4).
    s.halfX = frame.ex * (m_size.x * 0.5f);
    s.halfY = frame.ey * (m_size.y * 0.5f);
    return s;
}

}  // namespace cf
