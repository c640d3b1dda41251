// The 2D physics world: every enabled collider of the scene, overlap queries against them and
// trigger contacts. Built on Box2D 2.4's dynamic tree (broad phase) and its exact shape overlap
// test (GJK); there are no dynamics, so no bodies move on their own. Colliders register
// themselves; game code uses the static queries.
//
// Queries test the true shapes: a collider is found only when its shape and the query shape
// share a point (touching counts). Results are in collider creation order, so the same scene
// always answers the same list. They are valid for this frame only; keep Refs across frames.
//
// Triggers: after each fixed step, every pair of colliders on different objects that overlap, at
// least one of them a trigger, and did not overlap after the previous step, is reported once:
// OnAreaEnter(other) on every component of each of the two objects (lower creation order
// first). A pair that separates, or whose collider leaves the world, reports again when it
// meets anew.
//
// Cost: a query is O(log n + candidates near it). A sync runs before each fixed step and before
// the first query of a frame, not before every query; it reads the world transform only of
// colliders whose transform or a parent's changed since (Transform::EditedSince). The trigger
// pass tests only pairs with a body placed or changed since the last step (a moved body against
// a tree of the triggers alone); two unchanged bodies keep last step's answer.
#pragma once

#include <memory>
#include <vector>

#include "platform/EngineSystem.h"
#include "platform/Math.h"
#include "platform/PhysicsLayers.h"

namespace cf {

class Collider;

class Physics final : public EngineSystem {
public:
    Physics();
    ~Physics() override;

    // The engine's world, made on first use.
    static Physics& Get();

    // Colliders whose shape overlaps the disc (a radius of 0 tests a point), on a layer of the
    // mask.
    static std::vector<Collider*> CollidersInCircle(Vector2 point, float radius,
                                                    int layerMask = PhysicsLayers::kEverything);
    // Colliders whose shape overlaps the box of `size` centred on `point`, turned by `angle`
    // degrees counter-clockwise, on a layer of the mask.
    static std::vector<Collider*> CollidersInBox(Vector2 point, Vector2 size, float angle,
                                                 int layerMask = PhysicsLayers::kEverything);
    // Whether CollidersInBox would find anything; allocates nothing.
    static bool AnyColliderInBox(Vector2 point, Vector2 size, float angle,
                                 int layerMask = PhysicsLayers::kEverything);
    // The bounding boxes (of the true shapes, world axis-aligned) of the colliders on a layer of
    // the mask whose bounding box overlaps `area` (touching counts), in no fixed order. For a
    // caller about to test many small boxes over one area: a box that meets none of these finds
    // no collider, so only the boxes near one need a query of their own.
    static std::vector<Rect> ColliderBoundsInArea(Rect area, int layerMask);
    // Reads every collider's transform now, for a query later in the same frame that must see
    // objects moved since the frame's first query.
    static void SyncTransforms();

    int colliderCount() const;

    void FixedStep(float dt) override;

private:
    friend class Collider;
    struct World;
    void Register(Collider* c);
    void Unregister(Collider* c);
    void Reshape(Collider* c);
    void SyncIfStale();
    void SyncAll();
    void ReportTriggerContacts();

    std::unique_ptr<World> m_world;
};

}  // namespace cf
