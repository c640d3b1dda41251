// What hooks may do to an object while it is being destroyed, and to the engine while it is torn
// down: whatever they add to the dying object goes with it, and the dying engine stays the one
// they reach.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/SceneObject.h"
#include "platform/Tween.h"
#include "support/EngineFixture.h"

using namespace cf;

namespace {
int g_destroyed = 0;

// Counts the destroy hooks of everything a dying object was given by a hook.
class Latecomer : public Component {
protected:
    void OnDestroy() override { ++g_destroyed; }
};

enum class Hook { Disable, Destroy };

// Runs `act` on its own object from one of its hooks.
class Meddler : public Component {
public:
    Hook when = Hook::Disable;
    std::function<void(SceneObject&)> act;

protected:
    void OnDisable() override {
        if (when == Hook::Disable && act) act(*sceneObject());
    }
    void OnDestroy() override {
        if (when == Hook::Destroy && act) act(*sceneObject());
    }
};

struct HookCase {
    const char* name;
    Hook when;
};
const HookCase kHooks[] = {{"OnDisable", Hook::Disable}, {"OnDestroy", Hook::Destroy}};

// A dying object with a few siblings of the meddler, so the component list is full when the
// hook adds to it.
SceneObject* DyingWith(Hook when, std::function<void(SceneObject&)> act) {
    auto* g = SceneObject::Create("Dying");
    auto* m = g->AddComponent<Meddler>();
    m->when = when;
    m->act = std::move(act);
    for (int i = 0; i < 3; ++i) g->AddComponent<Latecomer>();
    return g;
}
}  // namespace

class TeardownTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_destroyed = 0;
    }
};

TEST_F(TeardownTest, ComponentsAddedByADyingObjectsHooksGoWithIt) {
    for (const HookCase& hc : kHooks) {
        SCOPED_TRACE(hc.name);
        g_destroyed = 0;
        std::vector<Ref<Component>> added;
        SceneObject* g = DyingWith(hc.when, [&added](SceneObject& self) {
            for (int i = 0; i < 8; ++i) added.emplace_back(self.AddComponent<Latecomer>());
        });
        Ref<SceneObject> ref(g);
        Destroy(g);
        Frames(1);
        EXPECT_FALSE(ref);
        ASSERT_EQ(added.size(), 8u);
        for (auto& c : added) EXPECT_FALSE(c);
        EXPECT_EQ(g_destroyed, 3 + 8);  // the three siblings and all eight latecomers
        Frames(2);                      // no list still holds one of them
        EXPECT_EQ(g_destroyed, 11);
    }
}

TEST_F(TeardownTest, AnEffectParentedUnderADyingObjectGoesWithIt) {
    for (const HookCase& hc : kHooks) {
        SCOPED_TRACE(hc.name);
        g_destroyed = 0;
        Ref<SceneObject> effect;
        SceneObject* g = DyingWith(hc.when, [&effect](SceneObject& self) {
            SceneObject* e = SceneObject::Create("Effect");
            e->AddComponent<Latecomer>();
            e->transform().SetParent(&self.transform());
            effect = e;
        });
        Destroy(g);
        Frames(1);
        ASSERT_TRUE(effect.raw() != nullptr);
        EXPECT_FALSE(effect);
        EXPECT_EQ(SceneObject::Find("Effect"), nullptr);
        EXPECT_EQ(g_destroyed, 3 + 1);
        Frames(1);
    }
}

TEST_F(TeardownTest, AnEffectParentedUnderADyingChildGoesWithTheRoot) {
    auto* root = SceneObject::Create("Root");
    Ref<SceneObject> effect;
    SceneObject* child = DyingWith(Hook::Destroy, [&effect](SceneObject& self) {
        SceneObject* e = SceneObject::Create("Effect");
        e->AddComponent<Latecomer>();
        e->transform().SetParent(&self.transform());
        effect = e;
    });
    child->transform().SetParent(&root->transform());
    Destroy(root);
    Frames(1);
    EXPECT_FALSE(effect);
    EXPECT_EQ(g_destroyed, 3 + 1);
}

TEST_F(TeardownTest, AChildMovedOutByAHookGoesAndItsNewParentForgetsIt) {
    auto* keeper = SceneObject::Create("Keeper");
    auto* root = DyingWith(Hook::Disable, [keeper](SceneObject& self) {
        if (self.transform().childCount() > 0)
            self.transform().GetChild(0)->SetParent(&keeper->transform());
    });
    auto* child = SceneObject::Create("Child");
    child->AddComponent<Latecomer>();
    child->transform().SetParent(&root->transform());
    Ref<SceneObject> childRef(child);
    Destroy(root);
    Frames(1);
    EXPECT_FALSE(childRef);  // it was dying already when it moved
    EXPECT_EQ(keeper->transform().childCount(), 0);
    EXPECT_EQ(g_destroyed, 3 + 1);
    Frames(1);
}

namespace {
struct Seen {
    Engine* engine = nullptr;
    size_t objects = 0;
    bool tearingDown = false;
};
Seen g_seenAtDisable, g_seenAtDestroy;

// Reaches for the engine from its teardown hooks, as a tween kill or a manager does.
class EngineCaller : public Component {
protected:
    void OnDisable() override {
        Tweens::Kill(this);
        g_seenAtDisable = {&Engine::Get(), Engine::Get().objects().size(),
                           Engine::Get().tearingDown()};
    }
    void OnDestroy() override {
        Tweens::Kill(sceneObject());
        g_seenAtDestroy = {&Engine::Get(), Engine::Get().objects().size(),
                           Engine::Get().tearingDown()};
    }
};
}  // namespace

TEST_F(TeardownTest, HooksRunDuringAResetReachTheDyingEngine) {
    g_seenAtDisable = g_seenAtDestroy = {};
    SceneObject::Create("Caller")->AddComponent<EngineCaller>();
    Engine* dying = &Engine::Get();
    Engine::Reset();
    EXPECT_EQ(g_seenAtDisable.engine, dying);
    EXPECT_EQ(g_seenAtDestroy.engine, dying);
    EXPECT_GE(g_seenAtDisable.objects, 1u);  // a fresh engine would have none
    EXPECT_GE(g_seenAtDestroy.objects, 1u);
    EXPECT_TRUE(g_seenAtDisable.tearingDown);
    EXPECT_TRUE(g_seenAtDestroy.tearingDown);
    EXPECT_FALSE(Engine::Get().tearingDown());
    EXPECT_TRUE(Engine::Get().objects().empty());
}

TEST_F(TeardownTest, AnObjectMadeByATeardownHookIsTornDownToo) {
    struct Maker : Component {
        void OnDestroy() override { SceneObject::Create("Late")->AddComponent<Latecomer>(); }
    };
    SceneObject::Create("Maker")->AddComponent<Maker>();
    Engine::Reset();
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_TRUE(Engine::Get().objects().empty());
}
