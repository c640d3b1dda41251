// A disc of `radius` around the offset. Under a non-uniform scale the disc keeps its shape and
// takes the larger of the two scales.
#pragma once

#include "platform/Collider.h"

namespace cf {

class CircleCollider : public Collider {
public:
    float radius() const { return m_radius; }
    void SetRadius(float value);  // negative values are taken as 0

    ColliderShape ShapeIn(const WorldFrame& frame) const override;

private:
    float m_radius = 0.5f;
};

}  // namespace cf
