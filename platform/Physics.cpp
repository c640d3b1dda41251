#include "platform/Physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"

namespace cf {

namespace {

b2Vec2 ToB2(Vector2 v) {
    return {v.x, v.y};
}

// A collider shape as Box2D sees it. Polygons get no skin (Box2D gives them a radius of 0.01 for
// its solver), so the overlap test is exact.
struct B2Shape {
    ColliderShape::Kind kind = ColliderShape::Kind::Circle;
    b2CircleShape circle;
    b2PolygonShape polygon;
    b2EdgeShape edge;

    void Set(const ColliderShape& s) {
        kind = s.kind;
        switch (s.kind) {
            case ColliderShape::Kind::Circle:
                circle.m_p = ToB2(s.a);
                circle.m_radius = s.radius;
                break;
            case ColliderShape::Kind::Capsule:
                edge.SetTwoSided(ToB2(s.a), ToB2(s.b));
                edge.m_radius = s.radius;
                break;
            case ColliderShape::Kind::Box: {
                if (s.halfX.y == 0 && s.halfY.x == 0) {
                    SetAxisAligned(s.a, std::fabs(s.halfX.x), std::fabs(s.halfY.y));
                    break;
                }
                float hx = s.halfX.magnitude(), hy = s.halfY.magnitude();
                bool square = std::fabs(Vector2::Dot(s.halfX, s.halfY)) <= 1e-5f * hx * hy;
                if (square || hx < b2_linearSlop || hy < b2_linearSlop) {
                    float angle = hx > 0 ? std::atan2(s.halfX.y, s.halfX.x) : 0.f;
                    polygon.SetAsBox(hx, hy, ToB2(s.a), angle);
                } else {
                    // A sheared box (non-uniform scale under a turned parent) is a parallelogram.
                    b2Vec2 corners[4] = {
                        ToB2(s.a - s.halfX - s.halfY), ToB2(s.a + s.halfX - s.halfY),
                        ToB2(s.a + s.halfX + s.halfY), ToB2(s.a - s.halfX + s.halfY)};
                    polygon.Set(corners, 4);
                }
                polygon.m_radius = 0;
                break;
            }
        }
    }
    // The common case (tile cells, unturned objects) without the trigonometry of SetAsBox.
    void SetAxisAligned(Vector2 c, float hx, float hy) {
        polygon.m_count = 4;
        polygon.m_vertices[0] = {c.x - hx, c.y - hy};
        polygon.m_vertices[1] = {c.x + hx, c.y - hy};
        polygon.m_vertices[2] = {c.x + hx, c.y + hy};
        polygon.m_vertices[3] = {c.x - hx, c.y + hy};
        polygon.m_normals[0] = {0, -1};
        polygon.m_normals[1] = {1, 0};
        polygon.m_normals[2] = {0, 1};
        polygon.m_normals[3] = {-1, 0};
        polygon.m_centroid = ToB2(c);
        polygon.m_radius = 0;
    }
    const b2Shape* get() const {
        switch (kind) {
            case ColliderShape::Kind::Circle:
                return &circle;
            case ColliderShape::Kind::Capsule:
                return &edge;
            case ColliderShape::Kind::Box:
                return &polygon;
        }
        return &circle;
    }
};

b2AABB ToB2(const Rect& r) {
    b2AABB box;
    box.lowerBound = {r.x, r.y};
    box.upperBound = {r.x + r.w, r.y + r.h};
    return box;
}

const b2Transform& Identity() {
    static const b2Transform xf = [] {
        b2Transform t;
        t.SetIdentity();
        return t;
    }();
    return xf;
}

}  // namespace

struct Physics::World {
    struct Body {
        Collider* collider = nullptr;  // null: a free slot
        uint64_t order = 0;
        int proxy = -1;
        int triggerProxy = -1;  // in triggerTree while the collider is a trigger
        WorldFrame frame;
        // Transform::LatestEdit() when `frame` was read: a body whose chain has no later edit
        // is where it was.
        uint64_t frameStamp = 0;
        // Placed, registered or changed role since the last trigger pass: its contacts must be
        // tested again; a pair of two unchanged bodies keeps last step's answer.
        bool changed = true;
        ColliderShape shape;
        B2Shape b2;
    };
    struct ContactKey {
        uint64_t lo, hi;  // creation orders, lo < hi
        auto operator<=>(const ContactKey&) const = default;
    };
    struct Contact {
        ContactKey key;
        int lo, hi;  // the two bodies' slots
    };

    b2DynamicTree tree;
    // The triggers alone, so a moved body finds the triggers near it without the rest.
    b2DynamicTree triggerTree;
    std::vector<Body> bodies;
    std::vector<int> freeSlots;
    int count = 0;
    // Trigger pairs overlapping after the last step, sorted by key.
    std::vector<Contact> contacts;
    int64_t querySyncFrame = -1;
    std::vector<int> candidates;

    void Candidates(const Rect& box, const b2DynamicTree& from) {
        candidates.clear();
        struct Collector {
            World* w;
            const b2DynamicTree* from;
            bool QueryCallback(int32 proxy) {
                w->candidates.push_back(
                    static_cast<int>(reinterpret_cast<intptr_t>(from->GetUserData(proxy))));
                return true;
            }
        } collector{this, &from};
        from.Query(&collector, ToB2(box));
    }
    void Candidates(const Rect& box) { Candidates(box, tree); }

    // Puts the body in, moves it in, or takes it out of triggerTree after a change.
    void SyncTriggerProxy(Body& b, Vector2 displacement) {
        const bool trigger = b.collider->isTrigger();
        if (!trigger) {
            if (b.triggerProxy >= 0) triggerTree.DestroyProxy(b.triggerProxy);
            b.triggerProxy = -1;
            return;
        }
        if (b.triggerProxy >= 0) {
            triggerTree.MoveProxy(b.triggerProxy, ToB2(b.shape.Aabb()), ToB2(displacement));
            return;
        }
        const auto slot = static_cast<intptr_t>(&b - bodies.data());
        b.triggerProxy =
            triggerTree.CreateProxy(ToB2(b.shape.Aabb()), reinterpret_cast<void*>(slot));
    }

    void Place(Body& b, const WorldFrame& frame) {
        Vector2 oldCentre = b.shape.a;
        b.frame = frame;
        b.changed = true;
        b.shape = b.collider->ShapeIn(frame);
        b.b2.Set(b.shape);
        tree.MoveProxy(b.proxy, ToB2(b.shape.Aabb()), ToB2(b.shape.a - oldCentre));
        SyncTriggerProxy(b, b.shape.a - oldCentre);
    }

    static bool Overlap(const B2Shape& a, const B2Shape& b) {
        return b2TestOverlap(a.get(), 0, b.get(), 0, Identity(), Identity());
    }

    // Overlap for a trigger pair: boxes apart by more than any rounding of the exact test
    // cannot overlap, so most candidates of the broad phase's enlarged boxes skip it.
    static bool TriggerOverlap(const Body& a, const Body& b) {
        constexpr float kMargin = 1e-3f;
        const Rect ra = a.shape.Aabb(), rb = b.shape.Aabb();
        if (ra.x > rb.x + rb.w + kMargin || rb.x > ra.x + ra.w + kMargin ||
            ra.y > rb.y + rb.h + kMargin || rb.y > ra.y + ra.h + kMargin)
            return false;
        return Overlap(a.b2, b.b2);
    }

    // The colliders overlapping the shape, in creation order; stops at the first when `any`.
    void Query(const ColliderShape& shape, int layerMask, bool any, std::vector<Collider*>* out) {
        B2Shape q;
        q.Set(shape);
        Candidates(shape.Aabb());
        std::vector<std::pair<uint64_t, Collider*>> found;
        for (int slot : candidates) {
            const Body& b = bodies[static_cast<size_t>(slot)];
            if (!PhysicsLayers::Contains(layerMask, b.collider->layer())) continue;
            if (!Overlap(b.b2, q)) continue;
            if (any) {
                if (out) out->push_back(b.collider);
                return;
            }
            found.emplace_back(b.order, b.collider);
        }
        std::sort(found.begin(), found.end(),
                  [](const auto& x, const auto& y) { return x.first < y.first; });
        if (out) {
            out->reserve(found.size());
            for (auto& f : found) out->push_back(f.second);
        }
    }
};

Physics::Physics() : m_world(std::make_unique<World>()) {}
Physics::~Physics() {
    for (auto& b : m_world->bodies)
        if (b.collider) {
            b.collider->m_world = nullptr;
            b.collider->m_slot = -1;
        }
}

Physics& Physics::Get() {
    Engine& engine = Engine::Get();
    if (auto* p = engine.GetSystem<Physics>()) return *p;
    return *engine.AddSystem(std::make_unique<Physics>());
}

int Physics::colliderCount() const {
    return m_world->count;
}

void Physics::Register(Collider* c) {
    if (c->m_slot >= 0) return;
    World& w = *m_world;
    int slot;
    if (!w.freeSlots.empty()) {
        slot = w.freeSlots.back();
        w.freeSlots.pop_back();
    } else {
        slot = static_cast<int>(w.bodies.size());
        w.bodies.emplace_back();
    }
    World::Body& b = w.bodies[static_cast<size_t>(slot)];
    b.collider = c;
    b.order = c->creationOrder();
    b.frame = Collider::FrameOf(c->transform());
    b.frameStamp = Transform::LatestEdit();
    b.changed = true;
    b.shape = c->ShapeIn(b.frame);
    b.b2.Set(b.shape);
    b.proxy = w.tree.CreateProxy(ToB2(b.shape.Aabb()),
                                 reinterpret_cast<void*>(static_cast<intptr_t>(slot)));
    b.triggerProxy = -1;
    w.SyncTriggerProxy(b, {});
    c->m_slot = slot;
    c->m_world = this;
    ++w.count;
}

void Physics::Unregister(Collider* c) {
    if (c->m_slot < 0) return;
    World& w = *m_world;
    World::Body& b = w.bodies[static_cast<size_t>(c->m_slot)];
    w.tree.DestroyProxy(b.proxy);
    if (b.triggerProxy >= 0) w.triggerTree.DestroyProxy(b.triggerProxy);
    b.triggerProxy = -1;
    uint64_t order = b.order;
    std::erase_if(w.contacts, [order](const World::Contact& c) {
        return c.key.lo == order || c.key.hi == order;
    });
    w.freeSlots.push_back(c->m_slot);
    // A free slot is marked by its null collider; Register sets every other field again.
    b.collider = nullptr;
    b.order = 0;
    b.proxy = -1;
    c->m_slot = -1;
    c->m_world = nullptr;
    --w.count;
}

void Physics::Reshape(Collider* c) {
    if (c->m_slot < 0) return;
    World::Body& b = m_world->bodies[static_cast<size_t>(c->m_slot)];
    m_world->Place(b, Collider::FrameOf(c->transform()));
    b.frameStamp = Transform::LatestEdit();
}

void Physics::SyncAll() {
    const uint64_t stamp = Transform::LatestEdit();
    for (auto& b : m_world->bodies) {
        if (!b.collider) continue;
        const Transform& t = b.collider->transform();
        if (!t.EditedSince(b.frameStamp)) continue;
        b.frameStamp = stamp;
        WorldFrame frame = Collider::FrameOf(t);
        if (!(frame == b.frame)) m_world->Place(b, frame);
    }
}

void Physics::SyncIfStale() {
    int64_t frame = Time::frameCount();
    if (m_world->querySyncFrame == frame) return;
    m_world->querySyncFrame = frame;
    SyncAll();
}

void Physics::SyncTransforms() {
    Physics& p = Get();
    p.m_world->querySyncFrame = Time::frameCount();
    p.SyncAll();
}

namespace {
ColliderShape CircleQuery(Vector2 point, float radius) {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Circle;
    s.a = point;
    s.radius = std::max(0.f, radius);
    return s;
}
ColliderShape BoxQuery(Vector2 point, Vector2 size, float angle) {
    float r = angle * MathUtil::Deg2Rad;
    Vector2 ux = angle == 0 ? Vector2{1, 0} : Vector2{std::cos(r), std::sin(r)};
    Vector2 uy{-ux.y, ux.x};
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.a = point;
    s.halfX = ux * (std::fabs(size.x) * 0.5f);
    s.halfY = uy * (std::fabs(size.y) * 0.5f);
    return s;
}
}  // namespace

std::vector<Collider*> Physics::CollidersInCircle(Vector2 point, float radius, int layerMask) {
    Physics& p = Get();
    p.SyncIfStale();
    std::vector<Collider*> out;
    p.m_world->Query(CircleQuery(point, radius), layerMask, false, &out);
    return out;
}

std::vector<Collider*> Physics::CollidersInBox(Vector2 point, Vector2 size, float angle,
                                               int layerMask) {
    Physics& p = Get();
    p.SyncIfStale();
    std::vector<Collider*> out;
    p.m_world->Query(BoxQuery(point, size, angle), layerMask, false, &out);
    return out;
}

bool Physics::AnyColliderInBox(Vector2 point, Vector2 size, float angle, int layerMask) {
    Physics& p = Get();
    p.SyncIfStale();
    std::vector<Collider*> out;
    p.m_world->Query(BoxQuery(point, size, angle), layerMask, true, &out);
    return !out.empty();
}

std::vector<Rect> Physics::ColliderBoundsInArea(Rect area, int layerMask) {
    Physics& p = Get();
    p.SyncIfStale();
    World& w = *p.m_world;
    w.Candidates(area);
    std::vector<Rect> out;
    for (int slot : w.candidates) {
        const World::Body& b = w.bodies[static_cast<size_t>(slot)];
        if (!PhysicsLayers::Contains(layerMask, b.collider->layer())) continue;
        // The tree's boxes are fattened; keep only what the true shape's box reaches.
        const Rect r = b.shape.Aabb();
        if (r.x > area.x + area.w || r.x + r.w < area.x || r.y > area.y + area.h ||
            r.y + r.h < area.y) {
            continue;
        }
        out.push_back(r);
    }
    return out;
}

void Physics::FixedStep(float dt) {
    (void)dt;
    SyncAll();
    ReportTriggerContacts();
}

void Physics::ReportTriggerContacts() {
    World& w = *m_world;
    struct Touch {
        World::ContactKey key;
        int lo, hi;  // slots
    };
    std::vector<Touch> now;
    // A pair of two bodies unchanged since the last step overlaps as it did then.
    for (const World::Contact& c : w.contacts)
        if (!w.bodies[static_cast<size_t>(c.lo)].changed &&
            !w.bodies[static_cast<size_t>(c.hi)].changed)
            now.push_back({c.key, c.lo, c.hi});
    // A pair with a changed body is tested anew, always with the trigger's shape first (the older
    // one's of two triggers), as the exact test is not symmetric to the last bit.
    auto test = [&w, &now](int ts, int os) {
        const World::Body& t = w.bodies[static_cast<size_t>(ts)];
        const World::Body& o = w.bodies[static_cast<size_t>(os)];
        if (o.collider->sceneObject() == t.collider->sceneObject()) return;
        if (!World::TriggerOverlap(t, o)) return;
        if (t.order < o.order)
            now.push_back({{t.order, o.order}, ts, os});
        else
            now.push_back({{o.order, t.order}, os, ts});
    };
    std::vector<int> near;
    for (size_t slot = 0; slot < w.bodies.size(); ++slot) {
        const World::Body& b = w.bodies[slot];
        if (!b.collider || !b.changed) continue;
        const int self = static_cast<int>(slot);
        // A changed trigger meets every collider near it; any other changed body, the triggers.
        const bool trigger = b.collider->isTrigger();
        w.Candidates(b.shape.Aabb(), trigger ? w.tree : w.triggerTree);
        near = w.candidates;
        for (int s : near) {
            if (s == self) continue;
            const World::Body& o = w.bodies[static_cast<size_t>(s)];
            const bool otherTrigger = o.collider->isTrigger();
            if (trigger && otherTrigger && o.order < b.order)
                test(s, self);
            else if (trigger)
                test(self, s);
            else
                test(s, self);
        }
    }
    // What the callbacks below move is tested again next step.
    for (World::Body& b : w.bodies) b.changed = false;
    auto byKey = [](const Touch& x, const Touch& y) { return x.key < y.key; };
    std::sort(now.begin(), now.end(), byKey);
    now.erase(std::unique(now.begin(), now.end(),
                          [](const Touch& x, const Touch& y) { return x.key == y.key; }),
              now.end());

    // Callbacks may add, remove or move colliders: take references to the new pairs first.
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> fresh;
    size_t old = 0;
    for (const Touch& t : now) {
        while (old < w.contacts.size() && w.contacts[old].key < t.key) ++old;
        if (old < w.contacts.size() && w.contacts[old].key == t.key) continue;
        fresh.emplace_back(w.bodies[static_cast<size_t>(t.lo)].collider,
                           w.bodies[static_cast<size_t>(t.hi)].collider);
    }
    w.contacts.clear();
    for (const Touch& t : now) w.contacts.push_back({t.key, t.lo, t.hi});

    auto deliver = [](const Ref<Collider>& self, const Ref<Collider>& other) {
        if (!self || !other || !self->inWorld() || !other->inWorld()) return;
        std::vector<Ref<Component>> comps;
        for (Component* c : self->sceneObject()->GetComponents<Component>()) comps.emplace_back(c);
        for (auto& r : comps) {
            if (!other || !other->inWorld()) return;
            if (Component* c = r.get()) c->OnAreaEnter(other.get());
        }
    };
    for (auto& [a, b] : fresh) {
        deliver(a, b);
        deliver(b, a);
    }
}

}  // namespace cf
