// A rectangle of `size` centred on the offset, turning and scaling with its object.
#pragma once

#include "platform/Collider.h"

namespace cf {

class BoxCollider : public Collider {
public:
    Vector2 size() const { return m_size; }
    void SetSize(Vector2 value);  // negative extents are taken as their magnitude

    ColliderShape ShapeIn(const WorldFrame& frame) const override;

private:
    Vector2 m_size{1, 1};
};

}  // namespace cf
