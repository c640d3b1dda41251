#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Prefab.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "support/EngineFixture.h"

using namespace cf;

namespace {
std::vector<std::string> g_calls;

class Recorder : public Component {
public:
    std::string label = "r";
    int field = 0;
    int seenFieldAtAwake = -1;

protected:
    void Awake() override {
        seenFieldAtAwake = field;
        g_calls.push_back(label + ".Awake");
    }
    void OnEnable() override { g_calls.push_back(label + ".OnEnable"); }
    void Start() override { g_calls.push_back(label + ".Start"); }
    void Update() override { g_calls.push_back(label + ".Update"); }
    void LateUpdate() override { g_calls.push_back(label + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(label + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(label + ".OnDestroy"); }
};

Recorder* MakeRecorder(const std::string& name) {
    cf::WiringScope wiring;
    auto* r = GameObject::Create(name)->AddComponent<Recorder>();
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
    EXPECT_EQ(g_calls, (Calls{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    g_calls.clear();
    Frames(1);
    EXPECT_EQ(g_calls, (Calls{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate",
                              "b.LateUpdate"}));
    g_calls.clear();
    Destroy(a->gameObject());
    EXPECT_NE(a->gameObject(), nullptr);  // still there until the frame ends
    Ref<Recorder> ra(a);
    Frames(1);
    EXPECT_EQ(g_calls, (Calls{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "a.OnDisable",
                              "a.OnDestroy"}));
    EXPECT_FALSE(ra);
    EXPECT_TRUE(Ref<Recorder>(b));
}

TEST_F(LifecycleTest, InactiveObjectsGetNoFrameStepsAndWakeOnActivation) {
    Recorder* r = nullptr;
    {
        cf::WiringScope wiring;
        r = MakeRecorder("r");
        r->gameObject()->SetActive(false);
    }
    Frames(2);
    EXPECT_TRUE(g_calls.empty());
    r->gameObject()->SetActive(true);
    Frames(1);
    EXPECT_EQ(g_calls, (Calls{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
    g_calls.clear();
    r->gameObject()->SetActive(false);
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
    EXPECT_EQ(g_calls, (Calls{"r.OnEnable", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyAfterDelayUsesGameTime) {
    auto* r = MakeRecorder("r");
    Ref<GameObject> obj(r->gameObject());
    Destroy(obj.get(), 1.0f);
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
    auto* parent = GameObject::Create("p");
    auto* child = GameObject::Create("c");
    child->transform().SetParent(&parent->transform());
    Ref<GameObject> rc(child);
    Destroy(parent);
    Frames(1);
    EXPECT_FALSE(rc);
    EXPECT_EQ(rc, nullptr);
    EXPECT_EQ(GameObject::Find("c"), nullptr);
}

TEST_F(LifecycleTest, FindByNameAndTagSkipInactive) {
    auto* a = GameObject::Create("Unit");
    a->SetTag("BlueUnit");
    auto* b = GameObject::Create("Unit");
    b->SetTag("RedUnit");
    EXPECT_EQ(GameObject::Find("Unit"), a);
    EXPECT_EQ(GameObject::FindWithTag("RedUnit"), b);
    a->SetActive(false);
    EXPECT_EQ(GameObject::Find("Unit"), b);
    EXPECT_EQ(GameObject::FindWithTag("BlueUnit"), nullptr);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("RedUnit").size(), 1u);
}

TEST_F(LifecycleTest, ComponentsOnChildrenAndParents) {
    auto* root = GameObject::Create("root");
    auto* mid = GameObject::Create("mid");
    auto* leaf = GameObject::Create("leaf");
    mid->transform().SetParent(&root->transform());
    leaf->transform().SetParent(&mid->transform());
    auto* r = leaf->AddComponent<Recorder>();
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), r);
    EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), r);
    EXPECT_EQ(root->GetComponentInParent<Recorder>(), nullptr);
    mid->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), r);
    EXPECT_EQ(root->transform().GetChild(0)->gameObject(), mid);
    EXPECT_EQ(root->transform().Find("mid")->gameObject(), mid);
}

TEST_F(LifecycleTest, ChildTransformFollowsParentAndMirror) {
    auto* parent = GameObject::Create("p");
    auto* child = GameObject::Create("c");
    parent->transform().SetPosition({10, 5, 0});
    child->transform().SetParent(&parent->transform(), false);
    child->transform().SetLocalPosition({1, 2, 0});
    EXPECT_NEAR(child->transform().position().x, 11.f, 1e-5f);
    EXPECT_NEAR(child->transform().position().y, 7.f, 1e-5f);
    parent->transform().SetEulerAngles({0, 180, 0});  // flip
    EXPECT_NEAR(child->transform().position().x, 9.f, 1e-5f);
    EXPECT_TRUE(child->transform().IsMirrored());
    child->transform().SetPosition({0, 0, 0});
    EXPECT_NEAR(child->transform().localPosition().x, 10.f, 1e-5f);
    EXPECT_NEAR(child->transform().localPosition().y, -5.f, 1e-5f);
}

TEST_F(LifecycleTest, PrefabInstancesAreClonesWokenAfterTheRecipe) {
    auto prefab = std::make_shared<Prefab>("Arrow", [](GameObject& g) {
        auto* r = g.AddComponent<Recorder>();
        r->label = "arrow";
        r->field = 7;  // set after AddComponent, before Awake
    });
    auto* obj = prefab->Instantiate(Vector3{3, 4, 0});
    EXPECT_EQ(obj->name(), "Arrow(Clone)");
    EXPECT_EQ(obj->GetComponent<Recorder>()->seenFieldAtAwake, 7);
    EXPECT_FLOAT_EQ(obj->transform().position().x, 3.f);
    auto* parent = GameObject::Create("holder");
    auto* under = prefab->Instantiate(&parent->transform());
    EXPECT_EQ(under->parent(), parent);
}

TEST_F(LifecycleTest, ChildrenKeepTheirOrder) {
    auto* p = GameObject::Create("p");
    for (const char* n : {"a", "b", "c"})
        GameObject::Create(n)->transform().SetParent(&p->transform());
    auto* b = p->transform().GetChild(1)->gameObject();
    b->transform().SetParent(nullptr);
    b->transform().SetParent(&p->transform());
    std::vector<std::string> names;
    for (auto* c : p->children()) names.push_back(c->name());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "c", "b"}));
}

TEST_F(LifecycleTest, SceneLoadKeepsOnlyKeptObjectsAndNotifies) {
    std::vector<std::string> loaded;
    SceneManager::RegisterScene({0, "Menu", [] { MakeRecorder("menuObj"); }, {}});
    SceneManager::RegisterScene({1, "选择关卡", [] { MakeRecorder("setupObj"); }, {}});
    SceneManager::AddSceneLoaded([&](Scene s) { loaded.push_back(s.name); });
    SceneManager::LoadSceneImmediate(0);
    auto* kept = GameObject::Create("kept");
    auto* keptChild = GameObject::Create("keptChild");
    keptChild->transform().SetParent(&kept->transform());
    DontDestroyOnLoad(kept);
    Ref<GameObject> menuObj(GameObject::Find("menuObj"));
    SceneManager::LoadScene("选择关卡");
    EXPECT_TRUE(menuObj);  // loads at the end of the frame
    Frames(1);
    EXPECT_FALSE(menuObj);
    EXPECT_NE(GameObject::Find("kept"), nullptr);
    EXPECT_NE(GameObject::Find("keptChild"), nullptr);
    EXPECT_NE(GameObject::Find("setupObj"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Menu", "选择关卡"}));
}

TEST_F(LifecycleTest, BackgroundLoadReportsProgressAndWaitsForPermission) {
    int preloaded = 0;
    SceneManager::RegisterScene({0, "A", [] {}, {}});
    SceneManager::RegisterScene(
        {2,
         "Map",
         [] { GameObject::Create("mapRoot"); },
         {[&] { ++preloaded; }, [&] { ++preloaded; }, [&] { ++preloaded; }}});
    SceneManager::LoadSceneImmediate(0);
    auto op = SceneManager::LoadSceneAsync(2);
    op->allowSceneActivation = false;
    Frames(1);
    EXPECT_NEAR(op->progress(), 0.3f, 1e-5f);
    Frames(5);
    EXPECT_EQ(preloaded, 3);
    EXPECT_NEAR(op->progress(), 0.9f, 1e-5f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(GameObject::Find("mapRoot"), nullptr);
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.f);
    EXPECT_NE(GameObject::Find("mapRoot"), nullptr);
}

TEST_F(LifecycleTest, DetachedObjectBelongsToTheActiveScene) {
    SceneManager::RegisterScene({0, "A", [] {}, {}});
    SceneManager::RegisterScene({1, "B", [] {}, {}});
    SceneManager::LoadSceneImmediate(0);
    auto* keeper = GameObject::Create("keeper");
    DontDestroyOnLoad(keeper);
    auto* item = GameObject::Create("item");
    item->transform().SetParent(&keeper->transform());
    item->transform().SetParent(nullptr);  // taken out for use in this scene
    Ref<GameObject> ri(item);
    SceneManager::LoadScene(1);
    Frames(1);
    EXPECT_FALSE(ri);
    EXPECT_NE(GameObject::Find("keeper"), nullptr);
}
