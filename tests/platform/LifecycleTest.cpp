/*
 * Checks when component hooks run and how long objects live, across activation, delayed
 * destruction, parenting, recipe clones and scene loads. Recorder components append "label.hook"
 * to one global list, which tests compare after stepping the engine with Frames. The fixture
 * empties that list before each test, and a test empties it again to look at the next stretch
 * alone. Destroy and LoadScene take effect only as a frame ends, so several tests check the state
 * both before and after a frame. A Ref reads as empty once its object is gone, which is how tests
 * see an object's end without touching a dead pointer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/SceneObject.h"
#include "platform/Recipe.h"
#include "platform/SceneLoader.h"
#include "platform/Time.h"
#include "support/EngineFixture.h"

using namespace cf;

namespace {
std::vector<std::string> g_calls;

class Recorder : public Component {
public:
    std::string label = "r";
    int field = 0;
    // -1 tells "OnCreate has not run" apart from a run that saw the default field value of 0.
    int seenFieldAtCreate = -1;

protected:
    void OnCreate() override {
        seenFieldAtCreate = field;
        g_calls.push_back(label + ".OnCreate");
    }
    void OnEnable() override { g_calls.push_back(label + ".OnEnable"); }
    void Start() override { g_calls.push_back(label + ".Start"); }
    void Update() override { g_calls.push_back(label + ".Update"); }
    void AfterUpdate() override { g_calls.push_back(label + ".AfterUpdate"); }
    void OnDisable() override { g_calls.push_back(label + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(label + ".OnDestroy"); }
};

// The wiring scope holds OnCreate and OnEnable back until it closes, so the label is set before
// the first hook logs. Without it the list would start with "r.OnCreate" whatever the name. Scopes
// nest: inside a caller's scope the hooks wait for the outer one.
Recorder* MakeRecorder(const std::string& name) {
    cf::WiringScope wiring;
    auto* r = SceneObject::Create(name)->AddComponent<Recorder>();
    r->label = name;
    return r;
}

using Calls = std::vector<std::string>;
}  // namespace

class LifecycleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_calls.clear();
    }
};

TEST_F(LifecycleTest, HooksRunInHostOrder) {
    auto* a = MakeRecorder("a");
    auto* b = MakeRecorder("b");
    EXPECT_EQ(g_calls, (Calls{"a.OnCreate", "a.OnEnable", "b.OnCreate", "b.OnEnable"}));
    g_calls.clear();
    Frames(1);
    // Each phase runs over all components before the next phase begins, so b.Start comes before
    // a.Update.
    EXPECT_EQ(g_calls, (Calls{"a.Start", "b.Start", "a.Update", "b.Update", "a.AfterUpdate",
                              "b.AfterUpdate"}));
    g_calls.clear();
    Destroy(a->sceneObject());
    EXPECT_NE(a->sceneObject(), nullptr);  // still there until the frame ends
    Ref<Recorder> ra(a);
    Frames(1);
    // A destroyed object still gets the whole of its last frame, Update and AfterUpdate included,
    // and only then OnDisable and OnDestroy. Start is missing because it ran in the first frame.
    EXPECT_EQ(g_calls, (Calls{"a.Update", "b.Update", "a.AfterUpdate", "b.AfterUpdate", "a.OnDisable",
                              "a.OnDestroy"}));
    EXPECT_FALSE(ra);
    EXPECT_TRUE(Ref<Recorder>(b));
}

TEST_F(LifecycleTest, InactiveObjectsGetNoFrameStepsAndWakeOnActivation) {
    Recorder* r = nullptr;
    {
        cf::WiringScope wiring;
        r = MakeRecorder("r");
        // This must happen while the outer scope is open. Once it closed, the object would be
        // active and OnCreate and OnEnable would already have run.
        r->sceneObject()->SetActive(false);
    }
    Frames(2);
    EXPECT_TRUE(g_calls.empty());
    r->sceneObject()->SetActive(true);
    Frames(1);
    // OnCreate was put off along with everything else, so first activation brings the full
    // sequence, with Start and Update in the very next frame.
    EXPECT_EQ(g_calls, (Calls{"r.OnCreate", "r.OnEnable", "r.Start", "r.Update", "r.AfterUpdate"}));
    g_calls.clear();
    r->sceneObject()->SetActive(false);
    Frames(1);
    EXPECT_EQ(g_calls, (Calls{"r.OnDisable"}));
}

TEST_F(LifecycleTest, DisabledComponentSkipsUpdateButKeepsObject) {
    auto* r = MakeRecorder("r");
    Frames(1);
    g_calls.clear();
    r->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(g_calls, (Calls{"r.OnDisable"}));
    g_calls.clear();
    r->SetEnabled(true);
    Frames(1);
    // Enabling again repeats OnEnable but not OnCreate or Start, which run once in a component's
    // life.
    EXPECT_EQ(g_calls, (Calls{"r.OnEnable", "r.Update", "r.AfterUpdate"}));
}

TEST_F(LifecycleTest, DestroyAfterDelayUsesGameTime) {
    auto* r = MakeRecorder("r");
    Ref<SceneObject> obj(r->sceneObject());
    Destroy(obj.get(), 1.0f);
    // A default frame is 0.02 s, so 49 frames stop one short of the delay. The 100 frames at time
    // scale 0 add nothing, and the single frame after them brings the total to 1.0 s.
    Frames(49);  // 0.98 s
    EXPECT_TRUE(obj);
    Time::SetTimeScale(0);
    Frames(100);
    EXPECT_TRUE(obj);
    Time::SetTimeScale(1);
    Frames(1);
    EXPECT_FALSE(obj);
}

TEST_F(LifecycleTest, DestroyingParentDestroysChildrenAndRefsReadGone) {
    auto* parent = SceneObject::Create("p");
    auto* child = SceneObject::Create("c");
    child->transform().SetParent(&parent->transform());
    // The Ref is taken on the child, though only the parent is destroyed, to show that the end of
    // a parent reaches down the tree.
    Ref<SceneObject> rc(child);
    Destroy(parent);
    Frames(1);
    EXPECT_FALSE(rc);
    EXPECT_EQ(rc, nullptr);
    EXPECT_EQ(SceneObject::Find("c"), nullptr);
}

TEST_F(LifecycleTest, FindByNameAndTagSkipInactive) {
    auto* a = SceneObject::Create("Unit");
    a->SetTag("BlueUnit");
    auto* b = SceneObject::Create("Unit");
    b->SetTag("RedUnit");
    EXPECT_EQ(SceneObject::Find("Unit"), a);
    EXPECT_EQ(SceneObject::FindByTag("RedUnit"), b);
    a->SetActive(false);
    // Both objects carry this name, and the first created answered before. With it inactive the
    // search moves on to the second instead of giving up.
    EXPECT_EQ(SceneObject::Find("Unit"), b);
    EXPECT_EQ(SceneObject::FindByTag("BlueUnit"), nullptr);
    EXPECT_EQ(SceneObject::FindSceneObjectsWithTag("RedUnit").size(), 1u);
}

TEST_F(LifecycleTest, ComponentsOnChildrenAndParents) {
    auto* root = SceneObject::Create("root");
    auto* mid = SceneObject::Create("mid");
    auto* leaf = SceneObject::Create("leaf");
    mid->transform().SetParent(&root->transform());
    leaf->transform().SetParent(&mid->transform());
    auto* r = leaf->AddComponent<Recorder>();
    EXPECT_EQ(root->FindInChildren<Recorder>(), r);
    // The search upwards starts at the object itself, so the leaf finds its own component.
    EXPECT_EQ(leaf->FindInParents<Recorder>(), r);
    EXPECT_EQ(root->FindInParents<Recorder>(), nullptr);
    mid->SetActive(false);
    // The leaf was not switched off itself, but an inactive parent hides it from the search.
    // Passing true includes such objects.
    EXPECT_EQ(root->FindInChildren<Recorder>(), nullptr);
    EXPECT_EQ(root->FindInChildren<Recorder>(true), r);
    EXPECT_EQ(root->transform().GetChild(0)->sceneObject(), mid);
    EXPECT_EQ(root->transform().Find("mid")->sceneObject(), mid);
}

TEST_F(LifecycleTest, ChildTransformFollowsParentAndMirror) {
    auto* parent = SceneObject::Create("p");
    auto* child = SceneObject::Create("c");
    parent->transform().SetPosition({10, 5, 0});
    child->transform().SetParent(&parent->transform(), false);
    child->transform().SetLocalPosition({1, 2, 0});
    EXPECT_NEAR(child->transform().position().x, 11.f, 1e-5f);
    EXPECT_NEAR(child->transform().position().y, 7.f, 1e-5f);
    // Half a turn about y negates the child's x offset: 10 - 1 = 9, where it was 10 + 1 = 11
    // before.
    parent->transform().SetEulerAngles({0, 180, 0});  // flip
    EXPECT_NEAR(child->transform().position().x, 9.f, 1e-5f);
    EXPECT_TRUE(child->transform().IsMirrored());
    child->transform().SetPosition({0, 0, 0});
    // Setting a world position works back through the flipped parent: 0 = 10 - x gives a local x
    // of 10, and 0 = 5 + y gives a local y of -5.
    EXPECT_NEAR(child->transform().localPosition().x, 10.f, 1e-5f);
    EXPECT_NEAR(child->transform().localPosition().y, -5.f, 1e-5f);
}

TEST_F(LifecycleTest, PrefabInstancesAreClonesWokenAfterTheRecipe) {
    auto prefab = std::make_shared<Recipe>("Arrow", [](SceneObject& g) {
        auto* r = g.AddComponent<Recorder>();
        r->label = "arrow";
        r->field = 7;  // set after AddComponent, before OnCreate
    });
    auto* obj = prefab->Clone(Vector3{3, 4, 0});
    EXPECT_EQ(obj->name(), "Arrow(Clone)");
    // Clone runs the whole recipe before it wakes the new object, so OnCreate sees 7. Had it run
    // inside AddComponent, it would have seen 0.
    EXPECT_EQ(obj->GetComponent<Recorder>()->seenFieldAtCreate, 7);
    EXPECT_FLOAT_EQ(obj->transform().position().x, 3.f);
    auto* parent = SceneObject::Create("holder");
    auto* under = prefab->Clone(&parent->transform());
    EXPECT_EQ(under->parent(), parent);
}

TEST_F(LifecycleTest, ChildrenKeepTheirOrder) {
    auto* p = SceneObject::Create("p");
    for (const char* n : {"a", "b", "c"})
        SceneObject::Create(n)->transform().SetParent(&p->transform());
    auto* b = p->transform().GetChild(1)->sceneObject();
    // Detaching gives up the child's place, and attaching again puts it at the end, so a, b, c
    // becomes a, c, b.
    b->transform().SetParent(nullptr);
    b->transform().SetParent(&p->transform());
    std::vector<std::string> names;
    for (auto* c : p->children()) names.push_back(c->name());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "c", "b"}));
}

TEST_F(LifecycleTest, SceneLoadKeepsOnlyKeptObjectsAndNotifies) {
    std::vector<std::string> loaded;
    SceneLoader::RegisterScene({0, "Menu", [] { MakeRecorder("menuObj"); }, {}});
    SceneLoader::RegisterScene({1, "选择关卡", [] { MakeRecorder("setupObj"); }, {}});
    SceneLoader::AddSceneLoaded([&](Scene s) { loaded.push_back(s.name); });
    SceneLoader::LoadSceneImmediate(0);
    auto* kept = SceneObject::Create("kept");
    auto* keptChild = SceneObject::Create("keptChild");
    keptChild->transform().SetParent(&kept->transform());
    // Only the parent is marked as kept; its child outlives the load by being under it.
    KeepAcrossScenes(kept);
    Ref<SceneObject> menuObj(SceneObject::Find("menuObj"));
    SceneLoader::LoadScene("选择关卡");
    EXPECT_TRUE(menuObj);  // loads at the end of the frame
    Frames(1);
    EXPECT_FALSE(menuObj);
    EXPECT_NE(SceneObject::Find("kept"), nullptr);
    EXPECT_NE(SceneObject::Find("keptChild"), nullptr);
    EXPECT_NE(SceneObject::Find("setupObj"), nullptr);
    EXPECT_EQ(SceneLoader::ActiveScene().buildPosition, 1);
    // Both ways of loading notify: Menu at once from the immediate load, the second scene when the
    // frame ended.
    EXPECT_EQ(loaded, (std::vector<std::string>{"Menu", "选择关卡"}));
}

TEST_F(LifecycleTest, BackgroundLoadReportsProgressAndWaitsForPermission) {
    int preloaded = 0;
    SceneLoader::RegisterScene({0, "A", [] {}, {}});
    SceneLoader::RegisterScene(
        {2,
         "Map",
         [] { SceneObject::Create("mapRoot"); },
         {[&] { ++preloaded; }, [&] { ++preloaded; }, [&] { ++preloaded; }}});
    SceneLoader::LoadSceneImmediate(0);
    auto op = SceneLoader::LoadSceneInBackground(2);
    // Permission has to be withdrawn before the first frame, or the scene could activate as soon
    // as its preload steps were done.
    op->mayActivate = false;
    Frames(1);
    // Preloading fills the first 0.9 of the progress, shared evenly by the steps: one of three
    // done in one frame gives 0.9 / 3 = 0.3. The last tenth is left for activation.
    EXPECT_NEAR(op->progress(), 0.3f, 1e-5f);
    Frames(5);
    EXPECT_EQ(preloaded, 3);
    // Two of these five frames finish the preload steps; in the rest the load waits at 0.9 with
    // the scene's objects not yet built.
    EXPECT_NEAR(op->progress(), 0.9f, 1e-5f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(SceneObject::Find("mapRoot"), nullptr);
    op->mayActivate = true;
    Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.f);
    EXPECT_NE(SceneObject::Find("mapRoot"), nullptr);
}

TEST_F(LifecycleTest, DetachedObjectBelongsToTheActiveScene) {
    SceneLoader::RegisterScene({0, "A", [] {}, {}});
    SceneLoader::RegisterScene({1, "B", [] {}, {}});
    SceneLoader::LoadSceneImmediate(0);
    auto* keeper = SceneObject::Create("keeper");
    KeepAcrossScenes(keeper);
    auto* item = SceneObject::Create("item");
    item->transform().SetParent(&keeper->transform());
    // Under the kept parent the item would have survived the load. Once detached it has no such
    // cover and goes with scene A.
    item->transform().SetParent(nullptr);  // taken out for use in this scene
    Ref<SceneObject> ri(item);
    SceneLoader::LoadScene(1);
    Frames(1);
    EXPECT_FALSE(ri);
    EXPECT_NE(SceneObject::Find("keeper"), nullptr);
}
