// A transform keeps its world matrix until it or a transform up its chain is edited. Every answer
// read through a kept matrix must be the one a transform that never kept anything gives, to the
// bit: here each step edits a chain whose answers were just read (so every level holds a kept
// matrix), then compares it with a twin chain built afresh from the same local values, and with
// the plain composition of the local values written out in the test.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/SceneObject.h"
#include "support/EngineFixture.h"

using namespace cf;

namespace {

// Everything a transform answers about the world, as bits.
std::vector<uint32_t> Answers(const Transform& t) {
    std::vector<uint32_t> out;
    auto add = [&](Vector3 v) {
        out.push_back(std::bit_cast<uint32_t>(v.x));
        out.push_back(std::bit_cast<uint32_t>(v.y));
        out.push_back(std::bit_cast<uint32_t>(v.z));
    };
    add(t.position());
    add(t.eulerAngles());
    add(t.lossyScale());
    add(t.TransformPoint({0.3f, -1.7f, 0.25f}));
    add(t.InverseTransformPoint({2.9f, 0.41f, -1.f}));
    Vector3 local[2] = {{1, 0, 0}, {-0.6f, 2.2f, 0}}, world[2];
    t.TransformPoints(local, world, 2);
    add(world[0]);
    add(world[1]);
    out.push_back(t.IsMirrored() ? 1u : 0u);
    return out;
}

// The plain composition, written out: each level's matrix from its turn, mirror and scale, then
// the chain multiplied from the transform up to the root, with nothing kept between reads.
struct Plain {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, tz = 0, zsign = 1;
    Vector3 Apply(Vector3 p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, zsign * p.z + tz};
    }
};
Plain PlainLocal(const Transform& t) {
    const Vector3 e = t.localEulerAngles(), s = t.localScale(), p = t.localPosition();
    const float rz = e.z * MathUtil::Deg2Rad;
    const float cz = std::cos(rz), sz = std::sin(rz);
    const float ry = std::fmod(std::fabs(e.y), 360.f);
    const float mx = ry > 90.f && ry < 270.f ? -1.f : 1.f;
    Plain m;
    m.a = mx * cz * s.x;
    m.b = sz * s.x;
    m.c = mx * -sz * s.y;
    m.d = cz * s.y;
    m.zsign = mx;
    m.tx = p.x, m.ty = p.y, m.tz = p.z;
    return m;
}
Plain PlainCompose(const Plain& p, const Plain& l) {
    Plain r;
    r.a = p.a * l.a + p.c * l.b;
    r.b = p.b * l.a + p.d * l.b;
    r.c = p.a * l.c + p.c * l.d;
    r.d = p.b * l.c + p.d * l.d;
    r.tx = p.a * l.tx + p.c * l.ty + p.tx;
    r.ty = p.b * l.tx + p.d * l.ty + p.ty;
    r.tz = p.zsign * l.tz + p.tz;
    r.zsign = p.zsign * l.zsign;
    return r;
}
Plain PlainWorld(const Transform& t) {
    Plain m = PlainLocal(t);
    for (const Transform* p = t.parent(); p; p = p->parent()) m = PlainCompose(PlainLocal(*p), m);
    return m;
}

// The answers that come straight from the world matrix, the parent's and the scales, as bits.
std::vector<uint32_t> PlainAnswers(const Transform& t) {
    std::vector<uint32_t> out;
    auto add = [&](Vector3 v) {
        out.push_back(std::bit_cast<uint32_t>(v.x));
        out.push_back(std::bit_cast<uint32_t>(v.y));
        out.push_back(std::bit_cast<uint32_t>(v.z));
    };
    const Plain w = PlainWorld(t);
    add(t.parent() ? PlainWorld(*t.parent()).Apply(t.localPosition()) : t.localPosition());
    Vector3 s = t.localScale();
    for (const Transform* p = t.parent(); p; p = p->parent())
        s = {s.x * p->localScale().x, s.y * p->localScale().y, s.z * p->localScale().z};
    add(s);
    for (Vector3 local : {Vector3{0.3f, -1.7f, 0.25f}, Vector3{1, 0, 0}, Vector3{-0.6f, 2.2f, 0}})
        add(w.Apply(local));
    out.push_back(w.zsign < 0 ? 1u : 0u);
    return out;
}
std::vector<uint32_t> KeptAnswers(const Transform& t) {
    std::vector<uint32_t> out;
    auto add = [&](Vector3 v) {
        out.push_back(std::bit_cast<uint32_t>(v.x));
        out.push_back(std::bit_cast<uint32_t>(v.y));
        out.push_back(std::bit_cast<uint32_t>(v.z));
    };
    add(t.position());
    add(t.lossyScale());
    add(t.TransformPoint({0.3f, -1.7f, 0.25f}));
    Vector3 local[2] = {{1, 0, 0}, {-0.6f, 2.2f, 0}}, world[2];
    t.TransformPoints(local, world, 2);
    add(world[0]);
    add(world[1]);
    out.push_back(t.IsMirrored() ? 1u : 0u);
    return out;
}

// A new chain with the same local values and depth as `t`'s, made of transforms that have not
// answered anything yet; returns its last one.
Transform& FreshTwin(const Transform& t) {
    std::vector<const Transform*> chain;
    for (const Transform* p = &t; p; p = p->parent()) chain.insert(chain.begin(), p);
    Transform* parent = nullptr;
    for (const Transform* from : chain) {
        SceneObject* twin = SceneObject::Create("twin");
        Transform& to = twin->transform();
        if (parent) to.SetParent(parent, false);
        to.SetLocalPosition(from->localPosition());
        to.SetLocalEulerAngles(from->localEulerAngles());
        to.SetLocalScale(from->localScale());
        parent = &to;
    }
    return *parent;
}

class TransformCacheTest : public EngineTest {};

TEST_F(TransformCacheTest, KeptMatricesGiveTheAnswersOfAFreshChainAfterEveryEdit) {
    auto* root = SceneObject::Create("root");
    auto* mid = SceneObject::Create("mid");
    auto* leaf = SceneObject::Create("leaf");
    auto* other = SceneObject::Create("other");
    mid->transform().SetParent(&root->transform(), false);
    leaf->transform().SetParent(&mid->transform(), false);
    // Values whose products round: a cached result composed another way would show it.
    root->transform().SetLocalPosition({3.1f, -2.7f, 0.5f});
    root->transform().SetLocalEulerAngles({0, 0, 17.3f});
    root->transform().SetLocalScale({1.37f, 0.61f, 1.f});
    mid->transform().SetLocalPosition({-0.77f, 1.9f, 0.f});
    mid->transform().SetLocalEulerAngles({0, 180, 41.f});
    mid->transform().SetLocalScale({0.83f, 1.29f, 1.f});
    leaf->transform().SetLocalPosition({0.33f, 0.17f, -0.2f});
    leaf->transform().SetLocalScale({1.11f, 0.9f, 1.f});
    other->transform().SetLocalPosition({-5.3f, 4.4f, 0});
    other->transform().SetLocalEulerAngles({0, 180, -12.5f});
    other->transform().SetLocalScale({2.3f, 1.7f, 1.f});

    Transform& r = root->transform();
    Transform& m = mid->transform();
    Transform& l = leaf->transform();
    Transform& o = other->transform();
    struct Step {
        const char* what;
        std::function<void()> edit;
    };
    const std::vector<Step> steps = {
        {"nothing changed", [] {}},
        {"own local position",
         [&] {
             l.SetLocalPosition({0.5f, -0.91f, 0.1f});
         }},
        {"parent turned",
         [&] {
             m.SetLocalEulerAngles({0, 180, 73.f});
         }},
        {"grandparent scaled",
         [&] {
             r.SetLocalScale({0.47f, 1.93f, 1.f});
         }},
        {"grandparent mirrored",
         [&] {
             r.SetLocalEulerAngles({0, 180, 12.f});
         }},
        {"grandparent moved",
         [&] {
             r.Translate({0.13f, 0.29f, 0});
         }},
        {"parent placed in the world",
         [&] {
             m.SetPosition({1.7f, 2.3f, 0.4f});
         }},
        {"own world turn",
         [&] {
             l.SetEulerAngles({0, 0, 200.f});
         }},
        {"own world position",
         [&] {
             l.SetPosition({-1.1f, 0.7f, 0});
         }},
        {"moved to another parent, world kept", [&] { l.SetParent(&o, true); }},
        {"the new parent turned",
         [&] {
             o.SetLocalEulerAngles({0, 0, 99.f});
         }},
        {"back under the old parent, local kept", [&] { l.SetParent(&m, false); }},
        {"parent moved under another root", [&] { m.SetParent(&o, false); }},
        {"old root placed above the new chain", [&] { o.SetParent(&r, true); }},
        {"made a root", [&] { l.SetParent(nullptr); }},
        {"put back three deep", [&] { l.SetParent(&m, true); }},
        {"middle of the chain unmirrored",
         [&] {
             o.SetLocalEulerAngles({0, 0, 30.f});
         }},
        {"top scaled by a negative",
         [&] {
             r.SetLocalScale({-1.21f, 0.8f, 1.f});
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Every level answers first, so each keeps a matrix the edit must invalidate.
        for (Transform* t : {&r, &m, &l, &o}) (void)Answers(*t);
        step.edit();
        for (Transform* t : {&r, &m, &l, &o}) {
            const std::vector<uint32_t> kept = Answers(*t);
            EXPECT_EQ(kept, Answers(FreshTwin(*t))) << t->sceneObject()->name();
            EXPECT_EQ(KeptAnswers(*t), PlainAnswers(*t)) << t->sceneObject()->name();
            // Read twice: the second answer comes from the kept matrix.
            EXPECT_EQ(kept, Answers(*t)) << t->sceneObject()->name();
        }
    }
}

// A parent's edit reaches children that were read through the kept matrix of their parent alone
// (position reads only the parent's matrix), and leaves unrelated transforms as they were.
TEST_F(TransformCacheTest, AnEditReachesEveryTransformBelowItAndNoOther) {
    auto* root = SceneObject::Create("root");
    std::vector<SceneObject*> below;
    SceneObject* parent = root;
    for (int i = 0; i < 4; ++i) {
        auto* g = SceneObject::Create("level" + std::to_string(i));
        g->transform().SetParent(&parent->transform(), false);
        g->transform().SetLocalPosition({1.f, 0.5f * static_cast<float>(i), 0});
        below.push_back(g);
        parent = g;
    }
    auto* apart = SceneObject::Create("apart");
    apart->transform().SetLocalPosition({7, 7, 0});
    for (auto* g : below) (void)g->transform().position();
    (void)apart->transform().TransformPoint({1, 1, 0});
    root->transform().SetLocalEulerAngles({0, 0, 90});
    // Turned a quarter about the root: (x, y) becomes (-y, x).
    float x = 0, y = 0;
    for (int i = 0; i < 4; ++i) {
        x += 1.f;
        y += 0.5f * static_cast<float>(i);
        const Vector3 p = below[static_cast<size_t>(i)]->transform().position();
        EXPECT_NEAR(p.x, -y, 1e-5f) << i;
        EXPECT_NEAR(p.y, x, 1e-5f) << i;
    }
    const Vector3 q = apart->transform().TransformPoint({1, 1, 0});
    EXPECT_EQ(q.x, 8.f);
    EXPECT_EQ(q.y, 8.f);
}

}  // namespace
