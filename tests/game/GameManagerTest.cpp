/*
 * Checks GameManager inside small match scenes that are registered with SceneLoader and loaded, so
 * that its start step runs as it would in a game. StartMatch loads a scene by its build position,
 * steps one frame and returns the manager found there. Settings have to be filled in before that
 * call, because the start step takes the amounts from them. From then on the tests drive time by
 * frames, raise events through the shared EventCenter and read the manager's fields. The
 * EventCenter does not belong to a scene, so it is cleared before and after each test.
 */
#include <gtest/gtest.h>

#include "Manager/EventCenter.h"
#include "Manager/GameManager.h"
#include "Manager/GameObjectPool.h"
#include "Manager/SettingsManager.h"
#include "Unit/Unit.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/SceneLoader.h"
#include "platform/Time.h"
#include "support/EngineFixture.h"

using namespace cf;

namespace {
// A recipe that adds nothing to the object it is given; the name is all these tests need, either
// to tell templates apart or to find an instance, such as "BlueCastle(Clone)".
RecipePtr Named(const std::string& name) {
    return std::make_shared<Recipe>(name, [](SceneObject&) {});
}

// A match scene at `buildPosition` with every pooled template set, as the scene data would.
void RegisterMatchScene(int buildPosition, int crystal = 0) {
    // The builder runs at every load, long after this function has returned, so it holds the
    // crystal amount by value.
    SceneLoader::RegisterScene({buildPosition,
                                 "Map" + std::to_string(buildPosition),
                                 [crystal] {
                                     auto* cam = SceneObject::Create("Main Camera");
                                     cam->SetTag("MainCamera");
                                     cam->AddComponent<Camera>();
                                     auto* g = SceneObject::Create("GameManager");
                                     g->SetTag("GameManager");
                                     // The templates are assigned right after the component is
                                     // added, which is before the start step of the next frame,
                                     // where the pools are registered from them.
                                     auto* gm = g->AddComponent<GameManager>();
                                     gm->damageFont = Named("DamageFont");
                                     gm->arrow = Named("Arrow");
                                     gm->firecraker = Named("Firecraker");
                                     gm->WoodCollection = Named("WoodCollection");
                                     gm->MeatCollection = Named("MeatCollection");
                                     gm->GoldCollection = Named("GoldCollection");
                                     gm->CrystalCollection = Named("CrystalCollection");
                                     gm->bigArrow = Named("BigArrow");
                                     gm->healEffect = Named("HealEffect");
                                     gm->magicExplosion = Named("MagicExplosion");
                                     gm->CrystalAmount = crystal;
                                 },
                                 {}});
}

Unit* MakeUnit(const std::string& tag) {
    auto* g = SceneObject::Create(tag);
    // The tag is set before the component is added, because the unit registers on being enabled
    // and the tag decides whether it does: a "Tree" stays out.
    g->SetTag(tag);
    return g->AddComponent<Unit>();
}
}  // namespace

class GameManagerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Listeners left by an earlier test would spoil the exact listener counts checked below.
        EventCenter::Instance().Clear();
        SceneLoader::RegisterScene({0, "Menu", [] {}, {}});
        SceneLoader::RegisterScene({1, "选择关卡", [] {}, {}});
        RegisterMatchScene(2);
        // The second match scene holds 7 crystal while the first holds 0, which lets a test tell
        // the scene's value from the settings' value.
        RegisterMatchScene(3, 7);
    }
    void TearDown() override {
        // Cleared before the base class tears the engine down, so no listener is kept beyond the
        // objects it may refer to.
        EventCenter::Instance().Clear();
        EngineTest::TearDown();
    }
    GameManager* StartMatch(int buildPosition) {
        // Loading builds the scene at once, but the start step waits for a frame. Without the
        // frame below, the amounts, pools and subscriptions would not be there yet.
        SceneLoader::LoadSceneImmediate(buildPosition);
        Frames(1);  // start step
        return GameManager::Get();
    }
};

TEST_F(GameManagerTest, MatchStartRegistersPoolsSubscribesAndTakesTheAmounts) {
    // The order is wood, meat, gold, crystal; three different values make a mix-up between them
    // visible.
    SettingsManager::Get()->SetAmounts(300, 200, 100, 0);
    GameManager* gm = StartMatch(2);
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->sceneObject()->name(), "GameManager");  // the scene's, not a made one
    EXPECT_EQ(gm->WoodAmount, 300);
    EXPECT_EQ(gm->MeatAmount, 200);
    EXPECT_EQ(gm->GoldAmount, 100);

    auto* pool = GameObjectPool::Get();
    struct Row {
        const char* key;
        size_t copies;
    };
    // The number of waiting copies per key right after the start. ActionRay has no recipe in
    // RegisterMatchScene, so its pool must come from the manager itself.
    for (auto r : {Row{"DamageFont", 80}, Row{"Arrow", 60}, Row{"Firecraker", 40},
                   Row{"WoodCollection", 40}, Row{"MeatCollection", 40}, Row{"GoldCollection", 40},
                   Row{"CrystalCollection", 20}, Row{"BigArrow", 60}, Row{"HealEffect", 30},
                   Row{"MagicExplosion", 25}, Row{"ActionRay", 30}})
        EXPECT_EQ(pool->QueuedCount(r.key), r.copies) << r.key;
    EXPECT_NE(SceneObject::Find("ActoinRay"), nullptr);  // the ray template stays in the scene

    auto& ec = EventCenter::Instance();
    // The count must be exactly one, since a second subscription would handle the same event
    // twice.
    for (const char* e : {"WoodProduction", "MeatProduction", "GoldProduction", "CheckGameEnded"})
        EXPECT_EQ(ec.ListenerCount(e), 1u) << e;
}

TEST_F(GameManagerTest, StatisticsRefreshOncePerSecondOfGameTime) {
    GameManager* gm = StartMatch(2);
    // The start step may already have written entries, so the checks count from here.
    size_t before = gm->producedGoldHistroy.size();
    Frames(49);  // 0.98 s after the start step
    EXPECT_EQ(gm->producedGoldHistroy.size(), before);
    // With 0.02 s to a frame, this is frame 50, and 50 * 0.02 s makes the full second.
    Frames(1);  // 1.00 s
    EXPECT_EQ(gm->producedGoldHistroy.size(), before + 1);
    EXPECT_EQ(gm->producedWoodHistroy.size(), gm->producedGoldHistroy.size());
    // Rectangle mode takes the frame: no refresh, and it catches up afterwards.
    gm->IsDrawing = true;
    // 100 frames are 2 s, enough for two refreshes, yet the single frame after the mode ends adds
    // one entry: the missed time is caught up by one refresh, not by one per second.
    Frames(100);
    EXPECT_EQ(gm->producedGoldHistroy.size(), before + 1);
    gm->IsDrawing = false;
    Frames(1);
    EXPECT_EQ(gm->producedGoldHistroy.size(), before + 2);
}

// Follows two amounts, 5 at about 10 s and 7 at about 40 s, through a window of 60 s, and then one
// more through a long pause.
TEST_F(GameManagerTest, ProductionCountsTheLastMinute) {
    GameManager* gm = StartMatch(2);
    auto sum = [gm] {
        int total = 0;
        for (auto& [t, a] : gm->producedGoldHistroy) total += a;
        return total;
    };
    // Steps 0.1 s a frame, so a hundred seconds take about a thousand frames. It must not be used
    // while the time scale is 0, because the game time it waits for would stand still.
    auto runUntil = [](float t) {
        while (Time::time() < t) Engine::Get().Frame(0.1f);
    };
    runUntil(10.f);
    EventCenter::Instance().EventTrigger<int>("GoldProduction", 5);
    runUntil(40.f);
    EventCenter::Instance().EventTrigger<int>("GoldProduction", 7);
    // The 5 is now about 59.5 s old and still counts, so the sum is 5 + 7 = 12.
    runUntil(69.5f);
    EXPECT_EQ(sum(), 12);
    // At about 61 s the 5 has left the window, while the 7 is 31 s old and stays.
    runUntil(71.f);
    EXPECT_EQ(sum(), 7);
    // The 7 has now also aged 61 s, which leaves nothing.
    runUntil(101.f);
    EXPECT_EQ(sum(), 0);
    // Paused time does not age the entries.
    EventCenter::Instance().EventTrigger<int>("GoldProduction", 4);
    Time::SetTimeScale(0);
    // 3000 frames of 0.1 s are 300 s of unscaled time, five times the window; an age measured in
    // real time would drop the 4.
    for (int i = 0; i < 3000; ++i) Engine::Get().Frame(0.1f);
    Time::SetTimeScale(1);
    // One frame at normal speed gives the statistics a chance to drop old entries before the sum
    // is read.
    Engine::Get().Frame(0.1f);
    EXPECT_EQ(sum(), 4);
}

TEST_F(GameManagerTest, OnlyTheFirstMapSkipsThePositionAssignment) {
    auto* settings = SettingsManager::Get();
    auto map = std::make_shared<MapSO>();
    // The positions lie far apart, and the pairs below put the blue army at the first and the red
    // at the second, so swapped sides would show in the coordinates.
    map->PlayerPositions = {{10, 10}, {40, 40}};
    settings->SetSelectedMap(map);
    settings->finalAssignments = {{0, 1}, {1, 2}};
    settings->blueArmy = {Named("BlueCastle")};
    settings->redArmy = {Named("RedCastle")};
    // The settings are complete, so it is the map at build position 2 that makes the difference:
    // no castle is placed there, while position 3 places both from the same settings.
    StartMatch(2);
    EXPECT_EQ(SceneObject::Find("BlueCastle(Clone)"), nullptr);
    StartMatch(3);
    SceneObject* blue = SceneObject::Find("BlueCastle(Clone)");
    ASSERT_NE(blue, nullptr);
    EXPECT_FLOAT_EQ(blue->transform().position().x, 10.f);
    ASSERT_NE(SceneObject::Find("RedCastle(Clone)"), nullptr);
    EXPECT_FLOAT_EQ(SceneObject::Find("RedCastle(Clone)")->transform().position().y, 40.f);
}

TEST_F(GameManagerTest, CrystalComesFromTheSceneNotTheSettings) {
    SettingsManager::Get()->SetAmounts(1, 1, 1, 0);
    EXPECT_EQ(StartMatch(2)->CrystalAmount, 0);
    // The settings hold 0 crystal, so 7 can come from nowhere but the scene. The check before it
    // could not tell the two apart, because both values are 0 there.
    EXPECT_EQ(StartMatch(3)->CrystalAmount, 7);
}

TEST_F(GameManagerTest, IsEnemyTellsOnlyOpponentsOfTheCommander) {
    GameManager* gm = StartMatch(2);
    struct Row {
        const char* tag;
        bool enemy;
    };
    // Covers the three opposing tags, the commander's own tag and neutral ones; the null unit is
    // tested apart and must give false without being read.
    for (auto r :
         {Row{"RedUnit", true}, Row{"YellowUnit", true}, Row{"PurpleUnit", true},
          Row{"BlueUnit", false}, Row{"Tree", false}, Row{"Sheep", false}, Row{"Untagged", false}})
        EXPECT_EQ(gm->IsEnemy(MakeUnit(r.tag)), r.enemy) << r.tag;
    EXPECT_FALSE(gm->IsEnemy(nullptr));
}

TEST_F(GameManagerTest, SelectionQueryAndRegistry) {
    GameManager* gm = StartMatch(2);
    Unit* a = MakeUnit("BlueUnit");
    Unit* tree = MakeUnit("Tree");
    EXPECT_FALSE(gm->HasSelectUnits());
    // Either kind of selection is enough alone, so the single unit is reset before the group is
    // filled.
    gm->ActiveUnit = a;
    EXPECT_TRUE(gm->HasSelectUnits());
    gm->ActiveUnit.reset();
    gm->SelectedUnits.emplace_back(a);
    EXPECT_TRUE(gm->HasSelectUnits());

    // Enabling registered `a` once; trees never register.
    ASSERT_EQ(gm->RegisteredUnits.size(), 1u);
    EXPECT_EQ(gm->RegisteredUnits[0].get(), a);
    // The registry does not look for duplicates: registering again makes a second entry, and
    // RemoveUnit takes out one entry per call, from 2 down to 1.
    gm->RegisterUnit(a);
    EXPECT_EQ(gm->RegisteredUnits.size(), 2u);
    gm->RemoveUnit(a);
    EXPECT_EQ(gm->RegisteredUnits.size(), 1u);
    gm->RemoveUnit(tree);  // absent: nothing happens
    EXPECT_EQ(gm->RegisteredUnits.size(), 1u);
}

TEST_F(GameManagerTest, ASecondMatchAfterARetreatStartsUnpaused) {
    GameManager* gm = StartMatch(3);
    gm->PauseGame();
    EXPECT_EQ(Time::timeScale(), 0.f);
    // Follows the route of a retreat: clear the match, go to the level choice, then load the same
    // map again. The pause was set in the first match and must not reach the second.
    gm->ClearGameData();
    SceneLoader::LoadScene("选择关卡");
    Frames(1);
    SceneLoader::LoadScene(3);
    Frames(2);
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_EQ(EventCenter::Instance().ListenerCount("CheckGameEnded"), 1u);  // subscribed afresh
    // The surviving pool keeps its copies; registering the same keys changed nothing.
    EXPECT_EQ(GameObjectPool::Get()->QueuedCount("Arrow"), 60u);
}

TEST_F(GameManagerTest, LeavingAMatchBeforeItsEndLeavesNoListenerBehind) {
    // Ways out that skip the match end: a scene load (a retreat to the set-up screen) and the
    // controller's object destroyed on its own.
    struct Way {
        const char* name;
        // A plain function pointer is enough because neither way out captures anything.
        void (*leave)();
    };
    for (Way way :
         {Way{"scene load", [] { SceneLoader::LoadScene("选择关卡"); }},
          Way{"controller destroyed", [] { Destroy(GameManager::Get()->sceneObject()); }}}) {
        SCOPED_TRACE(way.name);
        StartMatch(3);
        way.leave();
        Frames(2);
        auto& ec = EventCenter::Instance();
        // Raises the events once the manager is gone, so a handler that was still subscribed would
        // run here and show itself.
        for (const char* e : {"WoodProduction", "MeatProduction", "GoldProduction"})
            ec.EventTrigger<int>(e, 5);
        ec.EventTrigger("CheckGameEnded");
        for (const char* e :
             {"WoodProduction", "MeatProduction", "GoldProduction", "CheckGameEnded"})
            EXPECT_EQ(ec.ListenerCount(e), 0u) << e;
        // Gives the second way out an empty EventCenter, whatever the first one left.
        ec.Clear();
    }
}

TEST_F(GameManagerTest, WorldPositionOfThePointerHasZeroZ) {
    GameManager* gm = StartMatch(2);
    Camera::main()->transform().SetPosition({5, 5, -10});
    // (960, 540) is the middle of a 1920 x 1080 screen, which looks at the camera's own x and y
    // whatever the zoom, so the expected point is (5, 5).
    Input::InjectMouseMove({960, 540});
    Frames(1);
    Vector3 p = gm->GetWorldPosition();
    EXPECT_NEAR(p.x, 5.f, 1e-4f);
    EXPECT_NEAR(p.y, 5.f, 1e-4f);
    // The camera stands at z = -10; the result must lie on the plane of the map and not take over
    // that depth.
    EXPECT_EQ(p.z, 0.f);
}
