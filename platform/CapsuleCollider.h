// A capsule inside the box of `size` centred on the offset: rounded at both ends along
// `direction`. Its radius is half the smaller side of the box and it never leaves the box; when
// the box is no longer along the direction than across it, the capsule is a disc.
#pragma once

#include "platform/Collider.h"

namespace cf {

enum class CapsuleAxis { Vertical, Horizontal };

class CapsuleCollider : public Collider {
public:
    Vector2 size() const { return m_size; }
    void SetSize(Vector2 value);  // negative extents are taken as their magnitude
    CapsuleAxis direction() const { return m_direction; }
    void SetDirection(CapsuleAxis value);

    ColliderShape ShapeIn(const WorldFrame& frame) const override;

private:
    Vector2 m_size{0.5f, 1.f};
    CapsuleAxis m_direction = CapsuleAxis::Vertical;
};

}  // namespace cf
