/*
 * Checks 2D collision through the public queries and the trigger callbacks: which shapes a circle
 * or box query finds, in what order and on which layers, and when two colliders are reported as
 * meeting. Small helpers place an object and fit it with a collider, and a component records the
 * contacts its object receives. Table tests that build colliders reset the engine before each
 * case, so the colliders of one case do not count in the next. Contacts are looked for after
 * frames have run, so trigger tests advance frames between a change and its expectation.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/BoxCollider.h"
#include "platform/CapsuleCollider.h"
#include "platform/CircleCollider.h"
#include "platform/Physics.h"
#include "platform/PhysicsLayers.h"
#include "platform/Routine.h"
#include "platform/SceneObject.h"
#include "support/EngineFixture.h"

using namespace cf;

namespace {

// Returns the object without a collider. Callers that need it turned, scaled or parented do that
// before adding the collider, so the shape can be queried at once with no step or sync between.
SceneObject* At(Vector2 p, const std::string& name = "obj") {
    SceneObject* g = SceneObject::Create(name);
    g->transform().SetPosition({p.x, p.y, 0});
    return g;
}

// The radius and offset are set after the component is attached, so the queries that follow rely
// on a shape change counting at once.
CircleCollider* Circle(SceneObject* g, float r, Vector2 offset = {}) {
    auto* c = g->AddComponent<CircleCollider>();
    c->SetRadius(r);
    c->SetOffset(offset);
    return c;
}

// The size is the full width and height, so {2, 2} reaches 1 each way from the centre. The offset
// is local: the object's turn and scale apply to it too.
BoxCollider* Box(SceneObject* g, Vector2 size, Vector2 offset = {}) {
    auto* c = g->AddComponent<BoxCollider>();
    c->SetSize(size);
    c->SetOffset(offset);
    return c;
}

// The size is again the full extent, and dir picks the axis that carries the rounded ends. {1, 3}
// Vertical has radius 0.5, end centres at (0, 1) and (0, -1), and straight sides between them.
CapsuleCollider* Capsule(SceneObject* g, Vector2 size, CapsuleAxis dir) {
    auto* c = g->AddComponent<CapsuleCollider>();
    c->SetSize(size);
    c->SetDirection(dir);
    return c;
}

// Compares pointers, so other colliders in range do not matter. A radius of 0 makes this a point
// test. No layer mask is passed, so the default has to cover the collider's layer.
bool FoundByCircle(const Collider* c, Vector2 p, float r) {
    for (auto* f : Physics::CollidersInCircle(p, r))
        if (f == c) return true;
    return false;
}

// The angle is in degrees and turns the query box, not the collider.
bool FoundByBox(const Collider* c, Vector2 p, Vector2 size, float angle) {
    for (auto* f : Physics::CollidersInBox(p, size, angle))
        if (f == c) return true;
    return false;
}

// Records every trigger contact its object receives.
class ContactLog : public Component {
public:
    // One entry per callback in order of arrival, so the size counts meetings. The pointers are
    // compared but not followed, since a callback may have destroyed what they point to.
    std::vector<const Collider*> others;
    // May be left empty. It runs after the contact is recorded, so destroying the other object in
    // it does not lose the entry.
    std::function<void(Collider*)> onEnter;
    void OnAreaEnter(Collider* other) override {
        others.push_back(other);
        if (onEnter) onEnter(other);
    }
};

}  // namespace

class PhysicsTest : public EngineTest {};

// Every case has overlapping bounding boxes; only the true shapes decide.
TEST_F(PhysicsTest, QueriesTestTheTrueShapes) {
    struct Case {
        const char* name;
        // Called after the reset in the loop below, so the collider belongs to the fresh world.
        std::function<Collider*()> make;
        std::function<bool(const Collider*)> query;
        bool expected;
    };
    std::vector<Case> cases = {
        {"circle query off a box corner",
         [] {
             return Box(At({0, 0}), {2, 2});
         },
         [](auto* c) {
             // The nearest corner (1, 1) is 0.3 away on both axes, so the distance is sqrt(0.18) =
             // 0.424. Radius 0.4 falls short, while 0.45 in the next case reaches it.
             return FoundByCircle(c, {1.3f, 1.3f}, 0.4f);
         },
         false},
        {"circle query over a box corner",
         [] {
             return Box(At({0, 0}), {2, 2});
         },
         [](auto* c) {
             return FoundByCircle(c, {1.3f, 1.3f}, 0.45f);
         },
         true},
        {"box query off a circle",
         [] {
             return Circle(At({0, 0}), 1);
         },
         [](auto* c) {
             // The query's near corner is at 1.5 - 0.55 = 0.95 on both axes, 1.34 from the
             // circle's centre and so outside radius 1.
             return FoundByBox(c, {1.5f, 1.5f}, {1.1f, 1.1f}, 0);
         },
         false},
        {"box query over a circle",
         [] {
             return Circle(At({0, 0}), 1);
         },
         [](auto* c) {
             // Here the near corner is at 0.4 on both axes, 0.57 from the centre.
             return FoundByBox(c, {1.5f, 1.5f}, {2.2f, 2.2f}, 0);
         },
         true},
        {"turned box query off a circle",
         [] {
             return Circle(At({0, 0}), 1);
         },
         [](auto* c) {
             // Turned by 45 degrees, the box shows the circle a flat side. Its centre is 2.12 away
             // along the diagonal, so that side is 2.12 - 1 = 1.12 away.
             return FoundByBox(c, {1.5f, 1.5f}, {2, 2}, 45);
         },
         false},
        {"turned box query over a circle",
         [] {
             return Circle(At({0, 0}), 1);
         },
         [](auto* c) {
             // The half size is now 1.25, which brings the side to 0.87 from the centre.
             return FoundByBox(c, {1.5f, 1.5f}, {2.5f, 2.5f}, 45);
         },
         true},
        {"point beside a turned box",
         [] {
             SceneObject* g = At({0, 0});
             g->transform().SetEulerAngles({0, 0, 45});
             return Box(g, {2, 2});
         },
         [](auto* c) {
             // The point is 1.27 from the centre along the box's own axis, and the box reaches 1.
             // The bounding box reaches 1.41 on x and y and would let it in.
             return FoundByCircle(c, {0.9f, 0.9f}, 0);
         },
         false},
        {"point inside a turned box",
         [] {
             SceneObject* g = At({0, 0});
             g->transform().SetEulerAngles({0, 0, 45});
             return Box(g, {2, 2});
         },
         [](auto* c) {
             // At 0.85 along the same axis the point is within reach.
             return FoundByCircle(c, {0.6f, 0.6f}, 0);
         },
         true},
        {"point beside a capsule's rounded end",
         [] {
             return Capsule(At({0, 0}), {1, 3}, CapsuleAxis::Vertical);
         },
         [](auto* c) {
             // The upper end's centre is (0, 1), so the point is 0.45 off on both axes: 0.64
             // against a radius of 0.5.
             return FoundByCircle(c, {0.45f, 1.45f}, 0);
         },
         false},
        {"point inside a capsule's rounded end",
         [] {
             return Capsule(At({0, 0}), {1, 3}, CapsuleAxis::Vertical);
         },
         [](auto* c) {
             // 0.3 off on both axes is 0.42, inside the radius.
             return FoundByCircle(c, {0.3f, 1.3f}, 0);
         },
         true},
        {"point by a capsule's straight side",
         [] {
             return Capsule(At({0, 0}), {1, 3}, CapsuleAxis::Vertical);
         },
         [](auto* c) {
             // At y 0.9 the point is still below the end's centre at y 1, so only the sideways
             // 0.45 counts against 0.5.
             return FoundByCircle(c, {0.45f, 0.9f}, 0);
         },
         true},
        {"horizontal capsule, point past its end",
         [] {
             return Capsule(At({0, 0}), {3, 1}, CapsuleAxis::Horizontal);
         },
         [](auto* c) {
             // The same distances as for the upright capsule, now from the end centre (1, 0).
             return FoundByCircle(c, {1.45f, 0.45f}, 0);
         },
         false},
        {"capsule wider than long is a disc",
         [] {
             return Capsule(At({0, 0}), {2, 1}, CapsuleAxis::Vertical);
         },
         [](auto* c) {
             // The height of 1 limits the disc to radius 0.5, and the point is 0.54 out. A radius
             // of 1 taken from the width would hold it.
             return FoundByCircle(c, {0.45f, 0.3f}, 0);
         },
         false},
        {"boxes sharing an edge touch",
         [] {
             return Box(At({0, 0}), {1, 1});
         },
         [](auto* c) {
             // Both edges lie at x 0.5, so exact contact counts as overlap.
             return FoundByBox(c, {1, 0}, {1, 1}, 0);
         },
         true},
        {"boxes a hair apart",
         [] {
             return Box(At({0, 0}), {1, 1});
         },
         [](auto* c) {
             // The gap is 0.005, so whatever tolerance lets touching boxes meet has to stay below
             // that.
             return FoundByBox(c, {1.005f, 0}, {1, 1}, 0);
         },
         false},
        {"offset moves the shape",
         [] {
             return Circle(At({1, 0}), 0.5f, {2, 0});
         },
         [](auto* c) {
             // The circle's centre is 1 + 2 = 3 and it reaches to 3.5.
             return FoundByCircle(c, {3.4f, 0}, 0);
         },
         true},
        {"offset leaves the origin free",
         [] {
             return Circle(At({1, 0}), 0.5f, {2, 0});
         },
         [](auto* c) {
             // The query ends at x 1.1 and the circle starts at 2.5, so the object's own position
             // is not covered.
             return FoundByCircle(c, {1, 0}, 0.1f);
         },
         false},
        {"mirrored object mirrors the offset",
         [] {
             SceneObject* g = At({0, 0});
             g->transform().SetEulerAngles({0, 180, 0});
             return Box(g, {1, 1}, {1, 0});
         },
         [](auto* c) {
             // A half turn about y flips x, which takes the box's centre from 1 to -1. Testing
             // both sides also rules out a shape left at the unmirrored place.
             return FoundByCircle(c, {-1, 0}, 0) && !FoundByCircle(c, {1, 0}, 0);
         },
         true},
        {"scaled object scales the box",
         [] {
             SceneObject* g = At({0, 0});
             g->transform().SetLocalScale({3, 1, 1});
             return Box(g, {1, 1});
         },
         [](auto* c) {
             // The half width is 0.5 * 3 = 1.5 and holds 1.4, while the half height stays 0.5 and
             // leaves 0.6 outside.
             return FoundByCircle(c, {1.4f, 0}, 0) && !FoundByCircle(c, {0, 0.6f}, 0);
         },
         true},
        {"child follows its parent",
         [] {
             SceneObject* parent = At({5, 5});
             SceneObject* child = SceneObject::Create("child");
             child->transform().SetParent(&parent->transform(), false);
             child->transform().SetLocalPosition({1, 0, 0});
             return Circle(child, 0.25f);
         },
         [](auto* c) {
             // The second query would find the circle if its local position were taken for a world
             // position.
             return FoundByCircle(c, {6, 5}, 0) && !FoundByCircle(c, {1, 0}, 0.5f);
         },
         true},
    };
    for (auto& tc : cases) {
        Engine::Reset();
        // No frame runs between making and querying, so a new collider has to be found with its
        // full pose straight away.
        Collider* c = tc.make();
        EXPECT_EQ(tc.query(c), tc.expected) << tc.name;
    }
}

TEST_F(PhysicsTest, ResultsComeInCreationOrderAndFollowThePhysicsLayers) {
    // The farthest object is created first, so results sorted by distance from the query point
    // would fail below.
    SceneObject* far = At({0.3f, 0}, "far");
    SceneObject* near = At({0, 0}, "near");
    SceneObject* mid = At({0.1f, 0}, "mid");
    auto* a = Circle(far, 0.5f);
    auto* b = Box(near, {1, 1});
    auto* c = Capsule(mid, {0.5f, 1}, CapsuleAxis::Vertical);
    // The layers change after the colliders are attached, and the masks below have to see the new
    // ones without a step.
    near->SetLayer(PhysicsLayers::Index("Building"));
    mid->SetLayer(PhysicsLayers::Index("Tree"));

    EXPECT_EQ(Physics::CollidersInCircle({0, 0}, 1), (std::vector<Collider*>{a, b, c}));
    EXPECT_EQ(
        Physics::CollidersInBox({0, 0}, {1, 1}, 0, PhysicsLayers::MaskFor({"Building", "Tree"})),
        (std::vector<Collider*>{b, c}));
    EXPECT_EQ(Physics::CollidersInCircle({0, 0}, 1, PhysicsLayers::MaskFor({"Default"})),
              (std::vector<Collider*>{a}));
    EXPECT_TRUE(Physics::CollidersInCircle({0, 0}, 1, PhysicsLayers::MaskFor({"UI"})).empty());
    EXPECT_TRUE(Physics::AnyColliderInBox({0, 0}, {1, 1}, 0, PhysicsLayers::MaskFor({"Tree"})));
    EXPECT_FALSE(Physics::AnyColliderInBox({0, 0}, {1, 1}, 0, PhysicsLayers::MaskFor({"UI"})));
    // A layer change is seen at once.
    far->SetLayer(PhysicsLayers::Index("Tree"));
    EXPECT_EQ(Physics::CollidersInCircle({0, 0}, 1, PhysicsLayers::MaskFor({"Tree"})),
              (std::vector<Collider*>{a, c}));
}

TEST_F(PhysicsTest, LayerNamesAndMasks) {
    struct Case {
        const char* name;
        int layer;
    };
    // A layer's number is its position in the project's list, so reordering that list breaks this
    // table.
    std::vector<Case> cases = {{"Default", 0},  {"Building", 1}, {"Tree", 2}, {"Unit", 3},
                               {"Resource", 4}, {"Water", 5},    {"UI", 6}};
    for (auto& tc : cases) {
        EXPECT_EQ(PhysicsLayers::Index(tc.name), tc.layer) << tc.name;
        EXPECT_EQ(PhysicsLayers::Name(tc.layer), tc.name);
    }
    // Names match by exact case, and -1 stands for no such layer.
    EXPECT_EQ(PhysicsLayers::Index("building"), -1);
    // 31 fits a 32-bit mask but has no name here, and -1 is out of range. Both give an empty name
    // instead of failing.
    EXPECT_EQ(PhysicsLayers::Name(31), "");
    EXPECT_EQ(PhysicsLayers::Name(-1), "");
    // An unknown name adds no bit: Building gives 1 << 1 and Tree 1 << 2, together 0b110.
    EXPECT_EQ(PhysicsLayers::MaskFor({"Building", "Tree", "Nope"}), 0b110);
}

TEST_F(PhysicsTest, LeavesTheWorldWhenRemovedDisabledOrDeactivated) {
    struct Case {
        const char* name;
        std::function<void(Collider*)> remove;
        std::function<void(Collider*)> restore;  // null: gone for good
    };
    std::vector<Case> cases = {
        {"destroy the collider", [](Collider* c) { Destroy(c); }, nullptr},
        {"destroy the object", [](Collider* c) { Destroy(c->sceneObject()); }, nullptr},
        {"disable the collider", [](Collider* c) { c->SetEnabled(false); },
         [](Collider* c) { c->SetEnabled(true); }},
        {"deactivate the object", [](Collider* c) { c->sceneObject()->SetActive(false); },
         [](Collider* c) { c->sceneObject()->SetActive(true); }},
        {"deactivate the parent", [](Collider* c) { c->sceneObject()->parent()->SetActive(false); },
         [](Collider* c) { c->sceneObject()->parent()->SetActive(true); }},
    };
    for (auto& tc : cases) {
        Engine::Reset();
        // The parent stands at the origin, so (2, 2) is both the local and the world position of
        // its child.
        SceneObject* parent = At({0, 0}, "parent");
        SceneObject* g = At({2, 2});
        g->transform().SetParent(&parent->transform());
        // Stands in the same place on an object of its own, so each removal has to leave it alone.
        // It is made first, which puts it first in the results.
        auto* keep = Box(At({2, 2}, "other"), {1, 1});
        // The Ref turns false once the collider is destroyed, so it can be tested after the
        // removal where a plain pointer could not.
        Ref<Collider> c = Box(g, {1, 1});
        tc.remove(c.get());
        // Removal is given a frame to take effect. Restoring is checked further down with no frame
        // between.
        Frames(1);
        EXPECT_EQ(Physics::CollidersInCircle({2, 2}, 0.1f), (std::vector<Collider*>{keep}))
            << tc.name;
        if (!tc.restore) {
            EXPECT_FALSE(c) << tc.name;
            // Catches a destroyed collider that queries no longer return but the physics world
            // still holds.
            EXPECT_EQ(Physics::Get().colliderCount(), 1) << tc.name;
            continue;
        }
        tc.restore(c.get());
        EXPECT_EQ(Physics::CollidersInCircle({2, 2}, 0.1f), (std::vector<Collider*>{keep, c.get()}))
            << tc.name;
    }
}

TEST_F(PhysicsTest, FollowsItsObjectAfterAStepOrAnExplicitSync) {
    SceneObject* g = At({0, 0});
    auto* c = Circle(g, 0.5f);
    // Moved after the collider was attached, so the physics world has to pick up the new position
    // in its step.
    g->transform().SetPosition({10, 0, 0});
    Frames(1);
    EXPECT_TRUE(FoundByCircle(c, {10, 0}, 0));
    EXPECT_FALSE(FoundByCircle(c, {0, 0}, 0));

    g->transform().SetPosition({-4, 3, 0});
    // No frame runs here, so the sync alone has to carry the move over.
    Physics::SyncTransforms();
    EXPECT_TRUE(FoundByCircle(c, {-4, 3}, 0));
    // A shape change is seen at once, without a sync.
    c->SetRadius(2);
    // The point is 1.5 from the centre: outside the old radius of 0.5, inside the new one of 2.
    EXPECT_TRUE(FoundByCircle(c, {-2.5f, 3}, 0));
    c->SetOffset({0, -10});
    // The centre is now at (-4, -7), which leaves the object's own position 10 away and outside
    // the radius.
    EXPECT_TRUE(FoundByCircle(c, {-4, -7}, 0));
    EXPECT_FALSE(FoundByCircle(c, {-4, 3}, 0));
}

TEST_F(PhysicsTest, BoundsAreTheWorldBoxAroundTheShape) {
    struct Case {
        const char* name;
        std::function<Collider*()> make;
        Vector2 min, max;
    };
    std::vector<Case> cases = {
        {"circle",
         [] {
             return Circle(At({1, 2}), 0.5f, {1, 0});
         },
         {1.5f, 1.5f},
         {2.5f, 2.5f}},
        {"turned box",
         [] {
             SceneObject* g = At({0, 0});
             g->transform().SetEulerAngles({0, 0, 45});
             // The corners of the turned box point along the axes, so it reaches half its
             // diagonal, the square root of 2.
             return Box(g, {2, 2});
         },
         {-1.41421f, -1.41421f},
         {1.41421f, 1.41421f}},
        {"horizontal capsule",
         [] {
             return Capsule(At({0, 1}), {3, 1}, CapsuleAxis::Horizontal);
         },
         {-1.5f, 0.5f},
         {1.5f, 1.5f}},
        {"scaled box",
         [] {
             SceneObject* g = At({0, 0});
             g->transform().SetLocalScale({2, 0.5f, 1});
             // The scale applies to the offset as well: the centre is 1 * 2 = 2 and the half width
             // 0.5 * 2 = 1, so x runs from 1 to 3.
             return Box(g, {1, 1}, {1, 0});
         },
         {1, -0.25f},
         {3, 0.25f}},
    };
    for (auto& tc : cases) {
        Engine::Reset();
        Bounds b = tc.make()->bounds();
        EXPECT_NEAR(b.min().x, tc.min.x, 1e-4f) << tc.name;
        EXPECT_NEAR(b.min().y, tc.min.y, 1e-4f) << tc.name;
        EXPECT_NEAR(b.max().x, tc.max.x, 1e-4f) << tc.name;
        EXPECT_NEAR(b.max().y, tc.max.y, 1e-4f) << tc.name;
    }
}

TEST_F(PhysicsTest, TriggerEnterIsReportedOncePerMeeting) {
    SceneObject* water = At({0, 0}, "water");
    auto* zone = Box(water, {4, 4});
    zone->SetTrigger(true);
    auto* waterLog = water->AddComponent<ContactLog>();
    SceneObject* unit = At({10, 0}, "unit");
    auto* body = Capsule(unit, {0.5f, 1}, CapsuleAxis::Vertical);
    // Two logs on one object, since each of its components has to hear of the contact.
    auto* unitLog = unit->AddComponent<ContactLog>();
    auto* unitLog2 = unit->AddComponent<ContactLog>();

    Frames(3);
    EXPECT_TRUE(waterLog->others.empty());
    unit->transform().SetPosition({1, 0, 0});
    // Several steps pass while they overlap, and still one entry is expected.
    Frames(5);
    EXPECT_EQ(waterLog->others, (std::vector<const Collider*>{body}));
    EXPECT_EQ(unitLog->others, (std::vector<const Collider*>{zone}));
    EXPECT_EQ(unitLog2->others, (std::vector<const Collider*>{zone}));

    // Leaving and coming back is a new meeting.
    unit->transform().SetPosition({10, 0, 0});
    Frames(2);
    // Not the earlier spot, but still inside the zone, which reaches 2 each way.
    unit->transform().SetPosition({-1, 1, 0});
    Frames(2);
    EXPECT_EQ(waterLog->others.size(), 2u);
    EXPECT_EQ(unitLog->others.size(), 2u);

    // So is a collider leaving the world and coming back while they overlap.
    body->SetEnabled(false);
    // Frames run between disabling and enabling, so the pair is apart for a while and the return
    // counts as a new meeting.
    Frames(2);
    body->SetEnabled(true);
    Frames(2);
    EXPECT_EQ(waterLog->others.size(), 3u);
}

TEST_F(PhysicsTest, TriggerPairsNeedATriggerAndTwoObjects) {
    struct Case {
        const char* name;
        bool aTrigger, bTrigger, sameObject;
        size_t expected;  // contacts each side sees
    };
    std::vector<Case> cases = {
        {"trigger and solid", true, false, false, 1}, {"solid and trigger", false, true, false, 1},
        {"two triggers", true, true, false, 1},       {"two solids", false, false, false, 0},
        {"both on one object", true, false, true, 0},
    };
    for (auto& tc : cases) {
        Engine::Reset();
        SceneObject* ga = At({0, 0}, "a");
        SceneObject* gb = tc.sameObject ? ga : At({0.5f, 0}, "b");
        auto* la = ga->AddComponent<ContactLog>();
        auto* lb = tc.sameObject ? la : gb->AddComponent<ContactLog>();
        // With radius 1 and centres at most 0.5 apart the circles overlap in each case, so the
        // trigger flags and the owner decide the result.
        Circle(ga, 1)->SetTrigger(tc.aTrigger);
        Circle(gb, 1)->SetTrigger(tc.bTrigger);
        Frames(3);
        EXPECT_EQ(la->others.size(), tc.expected) << tc.name;
        if (!tc.sameObject) {
            EXPECT_EQ(lb->others.size(), tc.expected) << tc.name;
        }
    }
}

// Pairs of bodies that did not change since the last step keep its answer, so every kind of
// change must count: the body's own transform, any parent's, its parent itself, its shape, the
// trigger's own move and a collider becoming a trigger.
TEST_F(PhysicsTest, TriggerContactsFollowEveryKindOfChange) {
    struct Scene {
        SceneObject* top;     // at (20, 0)
        SceneObject* holder;  // child of top, local (-15, 0): world (5, 0)
        SceneObject* unit;    // child of holder, local (5, 0): world (10, 0)
        CircleCollider* body;
        SceneObject* water;  // at (0, 0)
        BoxCollider* zone;
        SceneObject* pier;  // a root at (-4, 0): its child at local (5, 0) stands in the water
    };
    struct Case {
        const char* name;
        std::function<void(Scene&)> change;
    };
    // Each change brings together a body at x 10 and a zone that ends at x 2. A radius of 14 does
    // it without a move, reaching from 10 back to -4.
    const std::vector<Case> cases = {
        {"the body moves",
         [](Scene& s) {
             s.unit->transform().SetPosition({1, 0, 0});
         }},
        {"its parent moves",
         [](Scene& s) {
             // 20 - 25 + 5 puts the body at x 0, though its own local position is untouched.
             s.holder->transform().SetLocalPosition({-25, 0, 0});
         }},
        {"a grandparent moves",
         [](Scene& s) {
             // 10 - 15 + 5 is again 0, now through a change two levels up.
             s.top->transform().SetPosition({10, 0, 0});
         }},
        {"its parent turns",
         [](Scene& s) {
             // The holder stays at x 5 and the half turn sends the local 5 to -5, so the body
             // lands on 0. The mirrored and the scaled parent below give the same sum.
             s.holder->transform().SetLocalEulerAngles({0, 0, 180});
         }},
        {"its parent is mirrored",
         [](Scene& s) {
             s.holder->transform().SetLocalEulerAngles({0, 180, 0});
         }},
        {"its parent scales",
         [](Scene& s) {
             s.holder->transform().SetLocalScale({-1, 1, 1});
         }},
        {"it is given a new parent",
         [](Scene& s) { s.unit->transform().SetParent(&s.pier->transform(), false); }},
        {"its shape grows", [](Scene& s) { s.body->SetRadius(14); }},
        {"the trigger moves",
         [](Scene& s) {
             // The zone now spans x 8 to 12, around a body that did not move.
             s.water->transform().SetPosition({10, 0, 0});
         }},
    };
    // Resets the engine and builds the scene with body and zone apart. The flag decides whether
    // the zone starts as a trigger.
    auto build = [this](bool trigger) {
        Engine::Reset();
        Scene s;
        s.top = At({20, 0}, "top");
        s.holder = SceneObject::Create("holder");
        s.holder->transform().SetParent(&s.top->transform(), false);
        s.holder->transform().SetLocalPosition({-15, 0, 0});
        s.unit = SceneObject::Create("unit");
        s.unit->transform().SetParent(&s.holder->transform(), false);
        s.unit->transform().SetLocalPosition({5, 0, 0});
        s.body = Circle(s.unit, 0.5f);
        s.water = At({0, 0}, "water");
        s.zone = Box(s.water, {4, 4});
        s.zone->SetTrigger(trigger);
        s.pier = At({-4, 0}, "pier");
        // Lets steps settle an answer for the pair first, so that an answer wrongly kept after the
        // change would show.
        Frames(3);
        return s;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s = build(true);
        auto* log = s.water->AddComponent<ContactLog>();
        Frames(3);
        EXPECT_TRUE(log->others.empty());
        c.change(s);
        Frames(3);
        EXPECT_EQ(log->others, (std::vector<const Collider*>{s.body}));
        Frames(3);  // nothing changes any more: no second report
        EXPECT_EQ(log->others.size(), 1u);
    }

    // Overlapping all along, they meet when the box becomes a trigger.
    Scene s = build(false);
    s.unit->transform().SetPosition({1, 0, 0});
    auto* log = s.water->AddComponent<ContactLog>();
    Frames(3);
    EXPECT_TRUE(log->others.empty());
    // Nothing moves here, so the flag alone has to make the pair count as changed.
    s.zone->SetTrigger(true);
    Frames(3);
    EXPECT_EQ(log->others, (std::vector<const Collider*>{s.body}));
}

TEST_F(PhysicsTest, TriggerCallbacksMayDestroyAndCreateColliders) {
    SceneObject* water = At({0, 0}, "water");
    Box(water, {4, 4})->SetTrigger(true);
    auto* log = water->AddComponent<ContactLog>();
    std::vector<Ref<SceneObject>> spawned;
    log->onEnter = [&](Collider* other) {
        // Destroys the swimmer from inside the report of its own contact, while contacts of other
        // swimmers may still be due.
        Destroy(other->sceneObject());
        // A new object standing in the water meets it on a later step.
        if (spawned.empty()) {
            SceneObject* g = At({0, 0}, "spawn");
            Circle(g, 0.2f);
            // The list stays non-empty after the spawned object is destroyed, so just the first
            // contact spawns one.
            spawned.emplace_back(g);
        }
    };
    // They stand at x 0, 0.5 and 1, all in the water. Neighbours overlap each other too, but
    // neither is a trigger.
    for (int i = 0; i < 3; ++i) Circle(At({0.5f * i, 0}, "swimmer"), 0.3f);
    Frames(4);
    // Three swimmers and the spawned object make four. The spawned one is destroyed by its own
    // contact as well, which leaves the water's collider alone.
    EXPECT_EQ(log->others.size(), 4u);
    EXPECT_FALSE(spawned[0]);
    EXPECT_EQ(Physics::Get().colliderCount(), 1);
}

namespace {
// Creates a collider in one frame and looks for it after the next physics step, as placement
// does before it refreshes walkability; then removes one and looks again, as felling a tree does.
class StepWatcher : public Component {
public:
    // The number of colliders found at each look: first with the box present, then after its
    // removal.
    std::vector<size_t> seen;
    Routine Watch() {
        SceneObject* g = SceneObject::Create("building");
        g->transform().SetPosition({3, 3, 0});
        Ref<BoxCollider> box = g->AddComponent<BoxCollider>();
        // Moves on to a later frame first, so the step awaited next comes after the frame that
        // created the box.
        co_await NextFrame();
        co_await NextPhysicsStep();
        seen.push_back(Physics::CollidersInBox({3, 3}, {0.9f, 0.9f}, 0).size());
        // No frame wait this time: the next physics step alone has to be enough for the box to be
        // gone.
        Destroy(box.get());
        co_await NextPhysicsStep();
        seen.push_back(Physics::CollidersInBox({3, 3}, {0.9f, 0.9f}, 0).size());
    }
};
}  // namespace

TEST_F(PhysicsTest, NextPhysicsStepRoutinesSeeTheLastFramesColliders) {
    auto* w = SceneObject::Create("watcher")->AddComponent<StepWatcher>();
    w->StartRoutine(w->Watch());
    // Enough frames for the routine to reach its second look. Were it cut short, the list would
    // hold fewer than two entries.
    Frames(4);
    EXPECT_EQ(w->seen, (std::vector<size_t>{1, 0}));
}
