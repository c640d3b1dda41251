/*
 * Checks how named events, notifications, singletons and the object pool behave while listeners
 * and copies come and go. Listeners write to a shared log or raise a counter, so the order and
 * number of calls can be compared after a trigger. Where something is destroyed, the test runs a
 * frame before looking, because destruction completes at the frame's end; a Ref then tells whether
 * the object is gone. The event centre is one shared instance, so its fixture clears it on both
 * sides of a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Manager/EventCenter.h"
#include "Manager/GameObjectPool.h"
#include "Manager/Notification.h"
#include "Manager/SingletonManager.h"
#include "platform/Debug.h"
#include "platform/SceneLoader.h"
#include "support/EngineFixture.h"

using namespace cf;

namespace {
// A plain object, not a component, so nothing reports its end: it has to outlive its subscriptions
// or be unsubscribed. The log is borrowed from the fixture and must be set before a call.
class Listener {
public:
    std::vector<std::string>* log = nullptr;
    std::string name;
    void OnEnded() { log->push_back(name + ".ended"); }
    void OnAmount(int v) { log->push_back(name + "." + std::to_string(v)); }
};

class TestManager : public SingletonManager<TestManager> {
public:
    // The singleton test expects this text as both the tag and the name of the object that Get
    // creates.
    static constexpr const char* kClassName = "TestManager";
    int value = 0;
};
}  // namespace

class EventCenterTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        EventCenter::Instance().Clear();
    }
    void TearDown() override {
        // The tests bind listeners that live on their own stack. Subscriptions left here would
        // point at dead locals in a later trigger.
        EventCenter::Instance().Clear();
        EngineTest::TearDown();
    }
    std::vector<std::string> log;
};

TEST_F(EventCenterTest, ListenersRunInSubscriptionOrderAndTwiceWhenAddedTwice) {
    Listener a{&log, "a"}, b{&log, "b"};
    auto& ec = EventCenter::Instance();
    ec.AddEventListener("CheckGameEnded", Action<>::Bind(&a, &Listener::OnEnded));
    ec.AddEventListener("CheckGameEnded", Action<>::Bind(&b, &Listener::OnEnded));
    // The same object and method a second time: the centre keeps both, which gives the third entry
    // in the log.
    ec.AddEventListener("CheckGameEnded", Action<>::Bind(&a, &Listener::OnEnded));
    ec.AddEventListener<int>("WoodProduction", Action<int>::Bind(&b, &Listener::OnAmount));
    ec.EventTrigger("CheckGameEnded");
    ec.EventTrigger<int>("WoodProduction", 8);
    // A name without subscribers must be harmless; the log below shows that no other event's
    // listeners ran.
    ec.EventTrigger("NobodyListens");
    EXPECT_EQ(log, (std::vector<std::string>{"a.ended", "b.ended", "a.ended", "b.8"}));
}

// The list starts as a, b, a. Removing a once leaves a, b; had the first occurrence gone, the log
// would read b, a.
TEST_F(EventCenterTest, RemoveTakesTheLastOccurrenceAndIgnoresStrangers) {
    Listener a{&log, "a"}, b{&log, "b"};
    auto& ec = EventCenter::Instance();
    ec.AddEventListener("CheckGameEnded", Action<>::Bind(&a, &Listener::OnEnded));
    ec.AddEventListener("CheckGameEnded", Action<>::Bind(&b, &Listener::OnEnded));
    ec.AddEventListener("CheckGameEnded", Action<>::Bind(&a, &Listener::OnEnded));
    Listener stranger{&log, "s"};
    // Same method, other object: a match needs both, so the count stays at 3.
    ec.RemoveEventListener("CheckGameEnded", Action<>::Bind(&stranger, &Listener::OnEnded));
    EXPECT_EQ(ec.ListenerCount("CheckGameEnded"), 3u);
    ec.RemoveEventListener("CheckGameEnded", Action<>::Bind(&a, &Listener::OnEnded));
    ec.EventTrigger("CheckGameEnded");
    EXPECT_EQ(log, (std::vector<std::string>{"a.ended", "b.ended"}));
    ec.RemoveEventListener("CheckGameEnded", Action<>::Bind(&a, &Listener::OnEnded));
    ec.RemoveEventListener("CheckGameEnded", Action<>::Bind(&b, &Listener::OnEnded));
    EXPECT_TRUE(ec.HasEntry("CheckGameEnded"));  // the entry stays, empty
}

TEST_F(EventCenterTest, ClearDropsEverySubscription) {
    Listener a{&log, "a"};
    auto& ec = EventCenter::Instance();
    ec.AddEventListener<int>("WoodProduction", Action<int>::Bind(&a, &Listener::OnAmount));
    ec.Clear();
    ec.EventTrigger<int>("WoodProduction", 5);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(ec.HasEntry("WoodProduction"));
}

namespace {
// A listener that is a scene component, as the match controller is.
class CountingListener : public Component {
public:
    // Both handlers raise it, so a test reads the total over both events.
    int calls = 0;
    void OnAmount(int) { ++calls; }
    void OnEnded() { ++calls; }
};
}  // namespace

// The bindings hold components, whose end the centre can notice. A trigger drops the dead ones as
// it passes: WoodProduction goes from two listeners to one, CheckGameEnded from one to none.
TEST_F(EventCenterTest, ADestroyedListenerIsSkippedAndPrunedWhileTheOthersStillRun) {
    auto& ec = EventCenter::Instance();
    auto* dying = SceneObject::Create("Dying")->AddComponent<CountingListener>();
    auto* staying = SceneObject::Create("Staying")->AddComponent<CountingListener>();
    ec.AddEventListener<int>("WoodProduction",
                             Action<int>::Bind(dying, &CountingListener::OnAmount));
    ec.AddEventListener<int>("WoodProduction",
                             Action<int>::Bind(staying, &CountingListener::OnAmount));
    ec.AddEventListener("CheckGameEnded", Action<>::Bind(dying, &CountingListener::OnEnded));
    Destroy(dying->sceneObject());
    Frames(1);  // the listener's memory is gone now

    ec.EventTrigger<int>("WoodProduction", 3);
    ec.EventTrigger("CheckGameEnded");
    EXPECT_EQ(staying->calls, 1);
    EXPECT_EQ(ec.ListenerCount("WoodProduction"), 1u);
    EXPECT_EQ(ec.ListenerCount("CheckGameEnded"), 0u);
    EXPECT_TRUE(ec.HasEntry("CheckGameEnded"));  // pruning keeps the entry, as removal does
    // A component destroyed on its own (not its object) is a dead listener too.
    Destroy(staying);
    Frames(1);
    ec.EventTrigger<int>("WoodProduction", 4);
    EXPECT_EQ(ec.ListenerCount("WoodProduction"), 0u);
}

class NotificationTest : public EngineTest {};

// Listeners with an owner live as long as that owner, which may be a component or a whole scene
// object. One added without an owner stays throughout.
TEST_F(NotificationTest, AListenerWhoseOwnerIsGoneIsSkippedAndDropped) {
    std::vector<std::string> log;
    Notification n;
    auto* owner = SceneObject::Create("Bar")->AddComponent<CountingListener>();
    auto* other = SceneObject::Create("Other");
    n.AddListener([&log] { log.push_back("free"); });
    // The lambda reads the raw owner pointer, so running it after the owner's end would touch
    // freed memory. The post-increment makes the first call log owned0.
    n.AddListener(owner,
                  [&log, owner] { log.push_back("owned" + std::to_string(owner->calls++)); });
    n.AddListener(other, [&log] { log.push_back("object"); });
    n.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"free", "owned0", "object"}));

    Destroy(owner);  // the component alone, then the object
    Frames(1);
    log.clear();
    n.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"free", "object"}));
    // Read after Invoke, which must have dropped the dead entry and not merely passed over it:
    // three listeners, then two, then one.
    EXPECT_EQ(n.Count(), 2u);
    Destroy(other);
    Frames(1);
    log.clear();
    n.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"free"}));
    EXPECT_EQ(n.Count(), 1u);
}

class SingletonTest : public EngineTest {};

TEST_F(SingletonTest, GetMakesOneOnDemandAndFindsItAgain) {
    TestManager* first = TestManager::Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->sceneObject()->tag(), "TestManager");
    EXPECT_EQ(first->sceneObject()->name(), "TestManager");
    // A mark on the first instance; the next Get has to return that same object, not a fresh one.
    first->value = 3;
    EXPECT_EQ(TestManager::Get(), first);
}

// Scene 2 builds a second pool while the first is still alive. The first must win and keep its
// contents, and the newcomer must vanish.
TEST_F(SingletonTest, ASceneBringingItsOwnPoolKeepsTheSurvivor) {
    SceneLoader::RegisterScene({0, "Menu", [] {}, {}});
    SceneLoader::RegisterScene({2,
                                 "Map",
                                 [] {
                                     auto* g = SceneObject::Create("GameObjectPool");
                                     g->SetTag("GameObjectPool");
                                     g->AddComponent<GameObjectPool>();
                                 },
                                 {}});
    SceneLoader::LoadSceneImmediate(0);
    GameObjectPool* survivor = GameObjectPool::Get();
    // Two queued copies serve as evidence: a replaced or emptied survivor could not still report 2
    // at the end.
    survivor->RegisterPool("Arrow", std::make_shared<Recipe>("Arrow", [](SceneObject&) {}), 2);
    // A raw pointer cannot show that its object died; the Ref turns false in that case.
    Ref<GameObjectPool> rs(survivor);
    SceneLoader::LoadScene(2);
    Frames(1);
    EXPECT_EQ(GameObjectPool::Get(), survivor);
    Frames(1);  // the newcomer's object is gone after its frame ends
    EXPECT_TRUE(rs);
    EXPECT_EQ(Engine::Get().FindAllOfType<GameObjectPool>().size(), 1u);
    EXPECT_EQ(GameObjectPool::Get()->QueuedCount("Arrow"), 2u);
}

class PoolTest : public EngineTest {
protected:
    GameObjectPool* pool = nullptr;
    // The builder is empty, so copies are bare objects. These tests care about names, parents and
    // queues only.
    RecipePtr arrow = std::make_shared<Recipe>("Arrow", [](SceneObject&) {});
    void SetUp() override {
        EngineTest::SetUp();
        pool = GameObjectPool::Get();
    }
};

TEST_F(PoolTest, RegisteringAgainChangesNothing) {
    pool->RegisterPool("X", arrow, 5);
    // Differs in both recipe and size, so that taking over either one would show: 10 or 15 queued,
    // or another recipe in the dictionary.
    pool->RegisterPool("X", std::make_shared<Recipe>("Other", [](SceneObject&) {}), 10);
    EXPECT_EQ(pool->QueuedCount("X"), 5u);
    EXPECT_EQ(pool->prefabDict["X"], arrow);
    // The holder is named after the key plus Parent and hangs below the pool; queued copies are
    // its children.
    SceneObject* holder = SceneObject::Find("XParent");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->parent(), pool->sceneObject());
    EXPECT_EQ(holder->children().size(), 5u);
}

TEST_F(PoolTest, GrowsWhenEmptyAndHandsOutFirstInFirstOut) {
    pool->RegisterPool("Arrow", arrow, 5);
    std::vector<SceneObject*> taken;
    // Five are queued and six are taken, so the last has to be made on demand.
    for (int i = 0; i < 6; ++i) taken.push_back(pool->GetFromPool("Arrow"));
    for (auto* t : taken) {
        EXPECT_TRUE(t->activeFlag());
        EXPECT_EQ(t->parent(), nullptr);
        EXPECT_EQ(t->name(), "Arrow(Clone)");
    }
    EXPECT_EQ(pool->QueuedCount("Arrow"), 0u);
    // KeyOf gets the key back from the copy's name, Arrow(Clone) to Arrow, so the caller need not
    // remember where it came from. The extra copy joins the queue too, making 6.
    for (auto* t : taken) pool->ReturnToPool(GameObjectPool::KeyOf(t), t);
    EXPECT_EQ(pool->QueuedCount("Arrow"), 6u);
    for (auto* t : taken) {
        EXPECT_FALSE(t->activeFlag());
        EXPECT_EQ(t->parent()->name(), "ArrowParent");
    }
    // Copies went back in the order of taken, so a queue returns them in that order; a stack would
    // start with the last.
    for (size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(pool->GetFromPool("Arrow"), taken[i]);
}

// If the second return were queued as well, the next two calls would both hand out a, and two
// users would move the same object.
TEST_F(PoolTest, HandingBackTwiceQueuesOnce) {
    pool->RegisterPool("Arrow", arrow, 1);
    SceneObject* a = pool->GetFromPool("Arrow");
    pool->ReturnToPool("Arrow", a);
    pool->ReturnToPool("Arrow", a);
    EXPECT_EQ(pool->QueuedCount("Arrow"), 1u);
    SceneObject* first = pool->GetFromPool("Arrow");
    SceneObject* second = pool->GetFromPool("Arrow");
    EXPECT_EQ(first, a);
    EXPECT_NE(second, a);  // two users never share a copy
}

// A key that was never registered yields null and a log line. A copy returned under such a key has
// no queue to join, so it is destroyed.
TEST_F(PoolTest, UnknownKeysAreLoggedAndHandedBackCopiesDestroyed) {
    EXPECT_EQ(pool->GetFromPool("Nope"), nullptr);
    EXPECT_TRUE(Debug::Contains("Not Found!"));
    Ref<SceneObject> stray(SceneObject::Create("Stray(Clone)"));
    pool->ReturnToPool("Stray", stray.get());
    EXPECT_TRUE(Debug::Contains("Not found : Stray"));
    Frames(1);
    EXPECT_FALSE(stray);
}

// Repeated suffixes are removed as well, as when a copy is cloned again. A name without the suffix
// passes unchanged.
TEST_F(PoolTest, CloneSuffixIsStrippedForTheKey) {
    struct Row {
        const char* name;
        const char* key;
    };
    for (auto r :
         {Row{"Arrow(Clone)", "Arrow"}, Row{"Arrow", "Arrow"},
          Row{"DamageFont(Clone)(Clone)", "DamageFont"}, Row{"ActoinRay(Clone)", "ActoinRay"}}) {
        auto* g = SceneObject::Create(r.name);
        EXPECT_EQ(GameObjectPool::KeyOf(g), r.key) << r.name;
    }
}

// Of three copies one is taken out, so clearing destroys the two still queued.
TEST_F(PoolTest, ClearPoolDestroysQueuedCopiesButKeepsTheHolder) {
    pool->RegisterPool("Arrow", arrow, 3);
    SceneObject* out = pool->GetFromPool("Arrow");
    Ref<SceneObject> rout(out);
    pool->ClearPool("Arrow");
    Frames(1);
    EXPECT_NE(SceneObject::Find("ArrowParent"), nullptr);
    EXPECT_TRUE(rout);  // copies in use are not the pool's to destroy
    // An emptied pool that is still registered would make a new copy here; null shows that the key
    // itself was dropped.
    EXPECT_EQ(pool->GetFromPool("Arrow"), nullptr);
}
