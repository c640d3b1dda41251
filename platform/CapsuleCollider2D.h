// A capsule inside the box of `size` centred on the offset: rounded at both ends along
// `direction`. Its radius is half the smaller side of the box and it never leaves the box; when
// the box is no longer along the direction than across it, the capsule is a disc.
#pragma once

#include "platform/Collider2D.h"

namespace cf {

enum class CapsuleDirection2D { Vertical, Horizontal };

class CapsuleCollider2D : public Collider2D {
public:
    Vector2 size() const { return m_size; }
    void SetSize(Vector2 value);  // negative extents are taken as their magnitude
    CapsuleDirection2D direction() const { return m_direction; }
    void SetDirection(CapsuleDirection2D value);

    ColliderShape ShapeIn(const WorldFrame& frame) const override;

private:
    Vector2 m_size{0.5f, 1.f};
    CapsuleDirection2D m_direction = CapsuleDirection2D::Vertical;
};

}  // namespace cf
