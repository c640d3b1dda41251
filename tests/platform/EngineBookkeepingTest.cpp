// The engine keeps indexes and caches so that a busy scene stays cheap: finds by name and tag, the
// last answers of GetComponent, activeInTree, each object's place in the lists, the list of
// components not started yet, routine counts per component and tween counts per target. Every
// one of them must answer exactly as a plain look through the scene would.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/SceneObject.h"
#include "platform/Scheduler.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "support/EngineFixture.h"

using namespace cf;

namespace {

class Alpha : public Component {};
class Beta : public Component {};
class AlphaPlus : public Alpha {};

// Counts its frame steps and notes the order they ran in.
std::vector<uint64_t> g_updates;
class Stepper : public Component {
public:
    int starts = 0;
    int updates = 0;

protected:
    void Start() override { ++starts; }
    void Update() override {
        ++updates;
        g_updates.push_back(GetInstanceID());
    }
};

// ---- What a plain look through the scene answers ----------------------------------------

bool ActiveUpTheChain(const SceneObject* g) {
    for (; g; g = g->parent())
        if (!g->activeFlag()) return false;
    return true;
}

bool Findable(const SceneObject* g) {
    return g && !g->IsPendingDestroy() && ActiveUpTheChain(g);
}

SceneObject* ScanByName(const std::string& name) {
    for (SceneObject* g : Engine::Get().objects())
        if (Findable(g) && g->name() == name) return g;
    return nullptr;
}

std::vector<SceneObject*> ScanByTag(const std::string& tag) {
    std::vector<SceneObject*> out;
    for (SceneObject* g : Engine::Get().objects())
        if (Findable(g) && g->tag() == tag) out.push_back(g);
    return out;
}

template <class T>
T* ScanComponent(const SceneObject* g) {
    for (auto& c : g->components())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

}  // namespace

class EngineBookkeepingTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_updates.clear();
    }
};

// Random scenes changed in every way the game changes them, checked against the plain answers
// after each step and each frame.
TEST_F(EngineBookkeepingTest, FindsComponentsAndActivityMatchAPlainLookAfterRandomChanges) {
    const std::vector<std::string> names{"Unit", "Sprite", "Shadow", "HealthBar", "Pool"};
    const std::vector<std::string> tags{"Untagged", "BlueUnit", "RedUnit", "GameManager"};
    for (unsigned seed = 1; seed <= 6; ++seed) {
        Engine::Reset();
        std::mt19937 rng(seed);
        auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
        std::vector<Ref<SceneObject>> made;
        auto anyLive = [&]() -> SceneObject* {
            for (int tries = 0; tries < 8 && !made.empty(); ++tries)
                if (SceneObject* g = made[pick(made.size())].get())
                    if (!g->IsPendingDestroy()) return g;
            return nullptr;
        };
        for (int step = 0; step < 400; ++step) {
            SceneObject* g = anyLive();
            switch (pick(12)) {
                case 0:
                case 1:
                    made.emplace_back(SceneObject::Create(names[pick(names.size())]));
                    break;
                case 2:
                    if (g) g->SetName(names[pick(names.size())]);
                    break;
                case 3:
                    if (g) g->SetTag(tags[pick(tags.size())]);
                    break;
                case 4:
                    if (g) g->SetActive(!g->activeFlag());
                    break;
                case 5:
                    if (SceneObject* p = anyLive(); g && p)
                        g->transform().SetParent(&p->transform(), pick(2) == 0);
                    else if (g)
                        g->transform().SetParent(nullptr);
                    break;
                case 6:
                    if (g) Destroy(g);
                    break;
                case 7:
                    if (g) g->AddComponent<Alpha>();
                    break;
                case 8:
                    if (g) g->AddComponent<AlphaPlus>();
                    break;
                case 9:
                    if (g) g->AddComponent<Beta>();
                    break;
                case 10:
                    if (g && !g->components().empty())
                        Destroy(g->components()[pick(g->components().size())].get());
                    break;
                case 11:
                    Frames(1);
                    break;
            }
            for (const std::string& n : names)
                ASSERT_EQ(SceneObject::Find(n), ScanByName(n))
                    << "seed " << seed << " step " << step;
            for (const std::string& t : tags) {
                auto all = ScanByTag(t);
                ASSERT_EQ(SceneObject::FindSceneObjectsWithTag(t), all)
                    << "seed " << seed << " step " << step << " tag " << t;
                ASSERT_EQ(SceneObject::FindByTag(t), all.empty() ? nullptr : all.front());
            }
            const auto& objects = Engine::Get().objects();
            uint64_t last = 0;
            for (SceneObject* o : objects) {
                if (!o) continue;
                ASSERT_GT(o->GetInstanceID(), last) << "objects out of creation order";
                last = o->GetInstanceID();
                ASSERT_EQ(o->activeInTree(), ActiveUpTheChain(o)) << "seed " << seed;
                // Components destroyed this frame still sit on the object until its end.
                if (o->IsPendingDestroy()) continue;
                ASSERT_EQ(o->GetComponent<Alpha>(), ScanComponent<Alpha>(o));
                ASSERT_EQ(o->GetComponent<AlphaPlus>(), ScanComponent<AlphaPlus>(o));
                ASSERT_EQ(o->GetComponent<Beta>(), ScanComponent<Beta>(o));
            }
        }
    }
}

TEST_F(EngineBookkeepingTest, AnOlderObjectTaggedLaterIsFoundFirst) {
    auto* older = SceneObject::Create("a");
    auto* newer = SceneObject::Create("b");
    newer->SetTag("GameManager");
    EXPECT_EQ(SceneObject::FindByTag("GameManager"), newer);
    older->SetTag("GameManager");
    EXPECT_EQ(SceneObject::FindByTag("GameManager"), older);
    older->SetName("b");
    EXPECT_EQ(SceneObject::Find("b"), older);
    EXPECT_EQ(SceneObject::Find("a"), nullptr);
    // The tag every object starts with is found too.
    newer->SetTag("Untagged");
    EXPECT_EQ(SceneObject::FindByTag("Untagged"), newer);
}

TEST_F(EngineBookkeepingTest, GetComponentSeesComponentsAddedAndDestroyed) {
    auto* g = SceneObject::Create("g");
    EXPECT_EQ(g->GetComponent<Alpha>(), nullptr);  // remembered as none...
    auto* plus = g->AddComponent<AlphaPlus>();
    EXPECT_EQ(g->GetComponent<Alpha>(), plus);  // ...until a component is added
    auto* alpha = g->AddComponent<Alpha>();
    EXPECT_EQ(g->GetComponent<Alpha>(), plus);  // the first in the object's order still wins
    // Fill the remembered answers past their number with other types.
    auto* beta = g->AddComponent<Beta>();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g->GetComponent<Beta>(), beta);
        EXPECT_EQ(g->GetComponent<Stepper>(), nullptr);
        EXPECT_EQ(g->GetComponent<AlphaPlus>(), plus);
        EXPECT_EQ(g->GetComponent<Component>(), plus);
        EXPECT_EQ(g->GetComponent<Alpha>(), plus);
    }
    Destroy(plus);
    EXPECT_EQ(g->GetComponent<Alpha>(), plus);  // destroyed at the end of the frame
    Frames(1);
    EXPECT_EQ(g->GetComponent<Alpha>(), alpha);
    EXPECT_EQ(g->GetComponent<AlphaPlus>(), nullptr);
}

TEST_F(EngineBookkeepingTest, ActivityFollowsReparentingUnderInactiveParents) {
    auto* off = SceneObject::Create("off");
    off->SetActive(false);
    auto* on = SceneObject::Create("on");
    auto* child = SceneObject::Create("child");
    auto* grandchild = SceneObject::Create("grandchild");
    grandchild->transform().SetParent(&child->transform());
    auto* step = grandchild->AddComponent<Stepper>();
    Frames(1);
    EXPECT_EQ(step->updates, 1);

    child->transform().SetParent(&off->transform());
    EXPECT_FALSE(grandchild->activeInTree());
    Frames(1);
    EXPECT_EQ(step->updates, 1);

    child->transform().SetParent(&on->transform());
    EXPECT_TRUE(grandchild->activeInTree());
    grandchild->SetActive(false);
    on->SetActive(false);
    on->SetActive(true);
    EXPECT_FALSE(grandchild->activeInTree());  // its own flag still holds it
    grandchild->SetActive(true);
    Frames(1);
    EXPECT_EQ(step->updates, 2);
}

TEST_F(EngineBookkeepingTest, ComponentsStartOnceWhenFirstActiveAndNeverAfterDestroy) {
    // Made on an inactive object (a pooled copy): starts the frame after it is activated.
    auto* pooled = SceneObject::Create("pooled");
    pooled->SetActive(false);
    auto* waiting = pooled->AddComponent<Stepper>();
    // Destroyed before its first frame: never starts.
    auto* doomed = SceneObject::Create("doomed")->AddComponent<Stepper>();
    Ref<Stepper> doomedRef(doomed);
    Destroy(doomed->sceneObject());
    auto* plain = SceneObject::Create("plain")->AddComponent<Stepper>();
    Frames(3);
    EXPECT_FALSE(doomedRef);
    EXPECT_EQ(waiting->starts, 0);
    EXPECT_EQ(plain->starts, 1);
    EXPECT_EQ(plain->updates, 3);
    pooled->SetActive(true);
    Frames(2);
    EXPECT_EQ(waiting->starts, 1);
    EXPECT_EQ(waiting->updates, 2);
    EXPECT_EQ(plain->starts, 1);
}

// Whether the lists are closed up at once (many destroyed) or keep their holes for a while (a
// few among many), later steps run in creation order and only for the living.
TEST_F(EngineBookkeepingTest, UpdatesKeepCreationOrderAcrossDestroys) {
    struct Case {
        int count;
        std::vector<size_t> objectsDestroyed;
        size_t componentDestroyed;
    };
    const Case cases[] = {{12, {0, 5, 6, 11}, 3}, {200, {7, 150}, 42}, {200, {199}, 0}};
    for (const Case& c : cases) {
        Engine::Reset();
        std::vector<Stepper*> steppers;
        for (int i = 0; i < c.count; ++i)
            steppers.push_back(SceneObject::Create("s")->AddComponent<Stepper>());
        Frames(1);
        for (size_t i : c.objectsDestroyed) Destroy(steppers[i]->sceneObject());
        Destroy(steppers[c.componentDestroyed]);
        Frames(1);  // the destroys happen at the end of this frame
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 4; ++i)
                steppers.push_back(SceneObject::Create("s")->AddComponent<Stepper>());
            Frames(1);  // the new ones start and step
        }
        g_updates.clear();
        Frames(1);
        std::vector<uint64_t> expected;
        for (size_t i = 0; i < steppers.size(); ++i) {
            auto gone = c.objectsDestroyed;
            gone.push_back(c.componentDestroyed);
            if (std::find(gone.begin(), gone.end(), i) == gone.end())
                expected.push_back(steppers[i]->GetInstanceID());
        }
        EXPECT_EQ(g_updates, expected) << c.count;
    }
}

namespace {
std::vector<std::string> g_steps;
class LateOnly : public Component {
protected:
    void AfterUpdate() override { g_steps.push_back("late"); }
};
// Inherits Stepper's frame step without declaring one.
class StepperChild : public Stepper {};
class PrivateStep : public Component {
    void Update() override { g_steps.push_back("private"); }
};
class PublicStep : public Component {
public:
    void Update() override { g_steps.push_back("public"); }
};
}  // namespace

// Only types with a step of their own sit in the frame loops; every one that has one, inherited
// or declared at any access, still gets it.
TEST_F(EngineBookkeepingTest, EveryStepDeclaredAnywhereInTheTreeRuns) {
    g_steps.clear();
    auto* g = SceneObject::Create("g");
    g->AddComponent<Alpha>();
    g->AddComponent<LateOnly>();
    auto* child = g->AddComponent<StepperChild>();
    g->AddComponent<PrivateStep>();
    g->AddComponent<PublicStep>();
    Frames(2);
    EXPECT_EQ(child->updates, 2);
    EXPECT_EQ(g_steps,
              (std::vector<std::string>{"private", "public", "late", "private", "public", "late"}));
}

TEST_F(EngineBookkeepingTest, ChildPositionFollowsTurnsAndScalesOfItsParent) {
    auto* parent = SceneObject::Create("p");
    auto* child = SceneObject::Create("c");
    child->transform().SetParent(&parent->transform(), false);
    child->transform().SetLocalPosition({1, 0, 0});
    struct Case {
        Vector3 euler, scale, expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 1, 1}, {1, 0, 0}},    {{0, 0, 90}, {1, 1, 1}, {0, 1, 0}},
        {{0, 0, 90}, {2, 1, 1}, {0, 2, 0}},   {{0, 180, 0}, {2, 1, 1}, {-2, 0, 0}},
        {{0, 180, 90}, {1, 1, 1}, {0, 1, 0}}, {{0, 0, 0}, {1, 1, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        parent->transform().SetLocalEulerAngles(c.euler);
        parent->transform().SetLocalScale(c.scale);
        Vector3 p = child->transform().position();
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f);
    }
    // A world turn set on the child lands in its own cached turn as well.
    child->transform().SetEulerAngles({0, 0, 30});
    EXPECT_NEAR(child->transform().eulerAngles().z, 30.f, 1e-3f);
    EXPECT_NEAR(child->transform().TransformPoint({1, 0, 0}).y - child->transform().position().y,
                0.5f, 1e-5f);
}

// ---- Routines and tweens ------------------------------------------------------------------

namespace {
int g_framesDestroyed = 0;
struct CountsDestruction {
    ~CountsDestruction() { ++g_framesDestroyed; }
};
class Runner : public Component {
public:
    Routine Wait() {
        CountsDestruction guard;
        for (;;) co_await NextFrame();
    }
};
}  // namespace

TEST_F(EngineBookkeepingTest, RoutinesStopByHandleOwnerAndDestroyAmongMany) {
    g_framesDestroyed = 0;
    std::vector<Runner*> runners;
    std::vector<RoutineHandle> handles;
    for (int i = 0; i < 20; ++i) {
        auto* r = SceneObject::Create("r")->AddComponent<Runner>();
        runners.push_back(r);
        handles.push_back(r->StartRoutine(r->Wait()));
        handles.push_back(r->StartRoutine(r->Wait()));
    }
    auto* idle = SceneObject::Create("idle")->AddComponent<Runner>();
    Scheduler& s = Engine::Get().scheduler();
    EXPECT_EQ(s.Count(), 40u);
    idle->StopAllRoutines();  // owns none
    runners[3]->StopRoutine(handles[7]);
    EXPECT_FALSE(s.IsRunning(handles[7]));
    EXPECT_TRUE(s.IsRunning(handles[6]));
    EXPECT_EQ(g_framesDestroyed, 1);
    runners[4]->StopAllRoutines();
    Destroy(runners[5]);
    runners[6]->sceneObject()->SetActive(false);
    Frames(2);
    EXPECT_EQ(s.Count(), 33u);
    EXPECT_EQ(g_framesDestroyed, 7);
    // Handles 2i and 2i + 1 are runner i's.
    for (size_t i : {6u, 14u, 39u}) EXPECT_TRUE(s.IsRunning(handles[i])) << i;
    for (size_t i : {7u, 8u, 9u, 10u, 11u, 12u, 13u}) EXPECT_FALSE(s.IsRunning(handles[i])) << i;
    EXPECT_FALSE(s.IsRunning(RoutineHandle{9999}));
}

namespace {
// Loops on one kind of wait and counts its resumptions; the kind changes when told to.
class Looper : public Component {
public:
    int resumed = 0;
    int kind = 0;
    Routine Loop() {
        for (;;) {
            switch (kind) {
                case 0:
                    co_await NextFrame();
                    break;
                case 1:
                    co_await EndOfFrame();
                    break;
                case 2:
                    co_await NextPhysicsStep();
                    break;
                case 3:
                    co_await WaitSeconds(0.04f);
                    break;
                default: {
                    const int64_t from = Time::frameCount();
                    co_await WaitUntil([from] { return Time::frameCount() > from; });
                    break;
                }
            }
            ++resumed;
        }
    }
};
}  // namespace

// The scheduler skips a pass nobody waits for; every routine still resumes once per frame (or
// per physics step, or per due time) whatever the others wait for and however they change.
TEST_F(EngineBookkeepingTest, EachWaitKindResumesWhileOthersComeAndGo) {
    std::vector<Looper*> loopers;
    for (int kind = 0; kind < 5; ++kind) {
        auto* l = SceneObject::Create("l")->AddComponent<Looper>();
        l->kind = kind;
        l->StartRoutine(l->Loop());
        loopers.push_back(l);
    }
    Frames(10);  // frames of one physics step each
    for (int kind = 0; kind < 5; ++kind)
        EXPECT_EQ(loopers[static_cast<size_t>(kind)]->resumed, kind == 3 ? 5 : 10) << kind;
    // The only one waiting for the end of the frame stops; a timed one switches to it.
    loopers[1]->StopAllRoutines();
    loopers[3]->kind = 1;
    for (Looper* l : loopers) l->resumed = 0;
    Frames(10);
    EXPECT_EQ(loopers[1]->resumed, 0);
    EXPECT_GE(loopers[3]->resumed, 9);
    for (int kind : {0, 2, 4}) EXPECT_EQ(loopers[static_cast<size_t>(kind)]->resumed, 10) << kind;
}

TEST_F(EngineBookkeepingTest, KillByTargetFollowsTheTargetATweenHasNow) {
    auto* a = SceneObject::Create("a");
    auto* b = SceneObject::Create("b");
    auto tween = MoveTo(a->transform(), {5, 0, 0}, 1.f);
    tween->SetTarget(b);
    EXPECT_EQ(Tweens::Kill(a), 0);
    EXPECT_TRUE(tween->IsActive());
    EXPECT_EQ(Tweens::Kill(b), 1);
    EXPECT_FALSE(tween->IsActive());

    // Kill with completion: the callback's new tween on the same target is not killed with it.
    TweenPtr follow;
    MoveTo(a->transform(), {1, 0, 0}, 1.f)->WhenDone([&] {
        follow = MoveTo(a->transform(), {2, 0, 0}, 1.f);
    });
    EXPECT_EQ(Tweens::Kill(a, true), 1);
    ASSERT_TRUE(follow);
    EXPECT_TRUE(follow->IsActive());
    EXPECT_NEAR(a->transform().position().x, 1.f, 1e-5f);

    // Finished tweens no longer count for their target; running ones die with it.
    auto done = MoveTo(b->transform(), {1, 0, 0}, 0.01f);
    Frames(2);
    EXPECT_TRUE(done->IsComplete());
    EXPECT_EQ(Tweens::Kill(b), 0);
    Destroy(a);
    Frames(1);
    EXPECT_FALSE(follow->IsActive());
    EXPECT_FALSE(follow->IsComplete());
}

namespace {
std::vector<std::string> g_hooks;
// Notes its hooks; when enabled, activates `wake` (a walk inside a walk), and on "ping" sends
// "pong" to its own object (an event inside an event).
class Chatty : public Component {
public:
    std::string label;
    SceneObject* wake = nullptr;
    Chatty() {
        BindEvent("ping", [this] {
            g_hooks.push_back(label + ".ping");
            sceneObject()->SendEvent("pong");
        });
        BindEvent("pong", [this] { g_hooks.push_back(label + ".pong"); });
    }

protected:
    void OnEnable() override {
        g_hooks.push_back(label + ".OnEnable");
        if (wake) wake->SetActive(true);
    }
    void OnDisable() override { g_hooks.push_back(label + ".OnDisable"); }
};
}  // namespace

TEST_F(EngineBookkeepingTest, HooksThatStartWalksOfTheirOwnSeeEveryoneOnce) {
    g_hooks.clear();
    auto* sleeper = SceneObject::Create("sleeper");
    sleeper->SetActive(false);
    for (const char* l : {"s1", "s2"}) sleeper->AddComponent<Chatty>()->label = l;
    auto* parent = SceneObject::Create("parent");
    parent->SetActive(false);
    auto* child = SceneObject::Create("child");
    child->transform().SetParent(&parent->transform());
    auto* a = parent->AddComponent<Chatty>();
    a->label = "a";
    a->wake = sleeper;
    child->AddComponent<Chatty>()->label = "b";
    parent->SetActive(true);
    EXPECT_EQ(g_hooks,
              (std::vector<std::string>{"a.OnEnable", "s1.OnEnable", "s2.OnEnable", "b.OnEnable"}));
    g_hooks.clear();
    sleeper->SendEvent("ping");
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"s1.ping", "s1.pong", "s2.pong", "s2.ping",
                                                 "s1.pong", "s2.pong"}));
    g_hooks.clear();
    child->SendEvent("pong");  // one handler
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"b.pong"}));
}

// The object list is closed up from the first place a destroy left, so old and new holes, in one
// frame or in turn, must all leave the survivors listed in creation order and each knowing its
// place (a rename reindexes only an object found at its place).
TEST_F(EngineBookkeepingTest, TheObjectListClosesUpAroundDestroysAnywhere) {
    std::vector<Ref<SceneObject>> made;
    for (int i = 0; i < 10; ++i) made.emplace_back(SceneObject::Create("o" + std::to_string(i)));
    const size_t before = Engine::Get().objects().size();
    auto survivors = [&] {
        std::vector<SceneObject*> out;
        for (auto& r : made)
            if (r) out.push_back(r.get());
        return out;
    };
    auto listed = [&] {
        std::vector<SceneObject*> out;
        for (SceneObject* g : Engine::Get().objects())
            if (std::find_if(made.begin(), made.end(), [g](auto& r) { return r.get() == g; }) !=
                made.end())
                out.push_back(g);
        return out;
    };
    const std::vector<std::vector<int>> rounds = {{7}, {2, 8}, {0}, {9, 1}};
    size_t gone = 0;
    for (const auto& round : rounds) {
        for (int i : round) Destroy(made[static_cast<size_t>(i)].get());
        Frames(1);
        gone += round.size();
        EXPECT_EQ(Engine::Get().objects().size(), before - gone);
        for (SceneObject* g : Engine::Get().objects()) ASSERT_NE(g, nullptr);
        EXPECT_EQ(listed(), survivors());
        for (SceneObject* g : survivors()) {
            g->SetName(g->name() + "+");
            EXPECT_EQ(SceneObject::Find(g->name()), g);
        }
    }
}
