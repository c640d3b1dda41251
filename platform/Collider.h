// Base of the 2D colliders: one convex shape fixed to its object. The shape follows the object's
// world transform (position, z turn, scale and mirroring) and sits on the object's physics layer.
// While the component is enabled on an active object it is in the physics world (Physics):
// queries find it and trigger contacts are reported; disabling or destroying it takes it out at
// once, and its trigger contacts with it.
//
// Moving an object does not move its collider in the world at once: positions are read before
// each physics step and before the first query of a frame (Physics::SyncTransforms forces it).
// Changing the shape (size, radius, offset, direction) takes effect at once.
#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Math.h"

namespace cf {

class Physics;

// The object's local-to-world map in the plane: local p lands at origin + ex * p.x + ey * p.y.
struct WorldFrame {
    Vector2 origin;
    Vector2 ex{1, 0};
    Vector2 ey{0, 1};
    Vector2 Apply(Vector2 p) const { return origin + ex * p.x + ey * p.y; }
    bool operator==(const WorldFrame&) const = default;
};

// One collider shape in world space.
struct ColliderShape {
    enum class Kind { Circle, Box, Capsule };
    Kind kind = Kind::Circle;
    // Circle: centre and radius. Capsule: the segment a-b swept by a disc of the radius.
    // Box: centre `a` and the two half-axes (from the centre to the middle of two sides).
    Vector2 a, b;
    float radius = 0;
    Vector2 halfX, halfY;
    // World axis-aligned box around the shape.
    Rect Aabb() const;
};

class Collider : public Component {
public:
    Collider() = default;
    ~Collider() override;

    // A trigger reports contacts (OnAreaEnter) but is otherwise found like any collider.
    bool isTrigger() const { return m_isTrigger; }
    void SetTrigger(bool value);
    // Shape centre relative to the object, in the object's local space.
    Vector2 offset() const { return m_offset; }
    void SetOffset(Vector2 value);

    SceneObject* attachedObject() const { return sceneObject(); }
    // The object's physics layer.
    int layer() const;
    // True while the collider is in the physics world (enabled on an active object).
    bool inWorld() const { return m_slot >= 0; }
    // Queries list colliders in this order (the order they were created).
    uint64_t creationOrder() const { return GetInstanceID(); }

    // World axis-aligned box around the shape where the object stands now (also while the
    // collider is out of the world).
    Bounds bounds() const;
    // The shape where the object stands now.
    ColliderShape WorldShape() const;
    virtual ColliderShape ShapeIn(const WorldFrame& frame) const = 0;

    static WorldFrame FrameOf(const Transform& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Subclasses call this after changing their shape so the world follows at once.
    void ShapeChanged();

private:
    friend class Physics;
    Vector2 m_offset;
    bool m_isTrigger = false;
    Physics* m_world = nullptr;  // set while in the world; the world outlives every object
    int m_slot = -1;
};

}  // namespace cf
