// The end of a match: beaten sides, the outcome panel, the clean-up and the way back to the
// set-up scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Manager/EventCenter.h"
#include "Object/ArrowController.h"
#include "Object/GrenadeController.h"
#include "Unit/BarrackUnit.h"
#include "Unit/CastleUnit.h"
#include "platform/Debug.h"
#include "platform/SceneLoader.h"
#include "support/UnitFixture.h"

using namespace cf;

namespace {

// A soldier that counts its deaths.
class CountedUnit : public HumanoidUnit {
public:
    int deaths = 0;
    void Death() override {
        ++deaths;
        HumanoidUnit::Death();
    }
};

class MatchEndTest : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        EventCenter::Instance().Clear();
        setUpLoads = 0;
        SceneLoader::RegisterScene({1, "选择关卡", [] { ++setUpLoads; }, {}});
        manager->WiningUI = Panel("WiningUI");
        manager->FaliureUI = Panel("FaliureUI");
        Frames(1);  // the controller's start step subscribes to the match-end check
        Debug::Clear();
    }
    void TearDown() override {
        EventCenter::Instance().Clear();
        UnitFixture::TearDown();
    }

    static SceneObject* Panel(const std::string& name) {
        SceneObject* p = SceneObject::Create(name);
        p->SetActive(false);
        return p;
    }
    template <class T = CastleUnit>
    T* Building(const std::string& side, float x) {
        T* b = MakeUnit<T>(side, {x, 20.f});
        b->IsCompleted = true;
        return b;
    }
    CountedUnit* Soldier(const std::string& side, float x) {
        return MakeUnit<CountedUnit>(side, {x, 2.f});
    }
    bool Won() const { return manager->WiningUI && manager->WiningUI->activeFlag(); }
    bool Lost() const { return manager->FaliureUI && manager->FaliureUI->activeFlag(); }

    static inline int setUpLoads = 0;
};

}  // namespace

TEST_F(MatchEndTest, TheCommandersLastStructureFallingIsTheDefeat) {
    CastleUnit* castle = Building("BlueUnit", 1);
    BarrackUnit* barrack = Building<BarrackUnit>("BlueUnit", 6);
    CountedUnit* mine = Soldier("BlueUnit", 1);
    CountedUnit* foe = Soldier("RedUnit", 9);
    Building("RedUnit", 12);
    Frames(1);

    castle->Death();  // a barrack still stands
    Frames(1);
    EXPECT_FALSE(Lost());
    EXPECT_FALSE(Debug::Contains("Game Ended"));
    EXPECT_EQ(mine->deaths, 0);

    barrack->Death();
    EXPECT_TRUE(Debug::Contains("Game Ended"));
    EXPECT_TRUE(Lost());
    EXPECT_FALSE(Won());
    EXPECT_EQ(mine->deaths, 1);
    EXPECT_TRUE(mine->IsDead);
    EXPECT_EQ(foe->deaths, 0);
    // The event centre is cleared at once; the set-up scene comes 2 s of game time later.
    EXPECT_EQ(EventCenter::Instance().ListenerCount("CheckGameEnded"), 0u);
    Frames(95);  // 1.9 s
    EXPECT_EQ(setUpLoads, 0);
    Frames(10);
    EXPECT_EQ(setUpLoads, 1);
    EXPECT_EQ(SceneLoader::ActiveScene().buildPosition, 1);
}

TEST_F(MatchEndTest, BeatenOpponentsLoseTheirUnitsAndTheLastOneBeatenIsTheVictory) {
    Building("BlueUnit", 1);
    CastleUnit* red = Building("RedUnit", 10);
    CastleUnit* yellow = Building("YellowUnit", 20);
    CountedUnit* redSoldier = Soldier("RedUnit", 10);
    CountedUnit* yellowSoldier = Soldier("YellowUnit", 20);
    CountedUnit* mine = Soldier("BlueUnit", 1);
    Frames(1);

    red->Death();  // yellow's castle stands
    EXPECT_EQ(redSoldier->deaths, 1);
    EXPECT_EQ(yellowSoldier->deaths, 0);
    EXPECT_FALSE(Won());

    yellow->Death();  // purple never took part
    EXPECT_EQ(yellowSoldier->deaths, 1);
    EXPECT_EQ(redSoldier->deaths, 1);
    EXPECT_TRUE(Won());
    EXPECT_FALSE(Lost());
    EXPECT_EQ(mine->deaths, 0);
    EXPECT_FALSE(Debug::Contains("Game Ended"));
    Frames(110);
    EXPECT_EQ(setUpLoads, 1);
}

TEST_F(MatchEndTest, APurpleCastleStandingHoldsOffTheVictoryUntilItFalls) {
    Building("BlueUnit", 1);
    CastleUnit* red = Building("RedUnit", 10);
    CastleUnit* yellow = Building("YellowUnit", 20);
    CastleUnit* purple = Building("PurpleUnit", 30);
    CountedUnit* purpleSoldier = Soldier("PurpleUnit", 30);
    Frames(1);
    red->Death();
    yellow->Death();
    EXPECT_FALSE(Won());
    EXPECT_EQ(purpleSoldier->deaths, 0);
    purple->Death();
    EXPECT_EQ(purpleSoldier->deaths, 1);
    EXPECT_TRUE(Won());
}

// Every side beaten by one check: one outcome (the defeat), one end of the match, and the set-up
// scene loads once. A unit registered twice dies once.
TEST_F(MatchEndTest, EverySideBeatenInOneCheckEndsOnceInDefeat) {
    CastleUnit* blue = Building("BlueUnit", 1);
    CastleUnit* red = Building("RedUnit", 10);
    CountedUnit* twice = Soldier("RedUnit", 10);
    CountedUnit* mine = Soldier("BlueUnit", 1);
    Frames(1);
    manager->RegisterUnit(twice);
    manager->RegisterUnit(mine);
    // The red castle went without a check of its own (a blast that took both).
    red->IsDead = true;
    blue->Death();

    EXPECT_TRUE(Lost());
    EXPECT_FALSE(Won());
    EXPECT_EQ(twice->deaths, 1);
    EXPECT_EQ(mine->deaths, 1);
    int ended = 0;
    for (const std::string& line : Debug::Lines()) ended += line == "Game Ended";
    EXPECT_EQ(ended, 1);
    Frames(300);  // 6 s: long past both 2 s waits the old flow started
    EXPECT_EQ(setUpLoads, 1);
}

TEST_F(MatchEndTest, NothingDecidesTheMatchAgainWhileThePanelShows) {
    Building("BlueUnit", 1);
    CastleUnit* blueBarrack = Building("BlueUnit", 5);
    CastleUnit* red = Building("RedUnit", 10);
    Frames(1);
    red->Death();
    ASSERT_TRUE(Won());
    // A check raised by hand reaches nothing; a last blue structure falling in the 2 s shows no
    // second panel.
    EventCenter::Instance().EventTrigger("CheckGameEnded");
    blueBarrack->Death();
    EXPECT_FALSE(Lost());
    Frames(110);
    EXPECT_EQ(setUpLoads, 1);
}

TEST_F(MatchEndTest, TheCleanUpDestroysWhatIsInFlightAndLeavesPooledCopies) {
    auto make = [](const char* name, bool active, auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        SceneObject* o = SceneObject::Create(name);
        o->SetActive(active);
        o->AddComponent<T>();
        return Ref<SceneObject>(o);
    };
    Ref<SceneObject> flyingArrow = make("Arrow", true, static_cast<ArrowController*>(nullptr));
    Ref<SceneObject> pooledArrow = make("Arrow", false, static_cast<ArrowController*>(nullptr));
    Ref<SceneObject> flyingGrenade =
        make("Grenade", true, static_cast<GrenadeController*>(nullptr));
    Ref<SceneObject> pooledGrenade =
        make("Grenade", false, static_cast<GrenadeController*>(nullptr));
    Ref<SceneObject> shownNumber = make("DamageFont", true, static_cast<DamageFontUI*>(nullptr));
    Ref<SceneObject> pooledNumber = make("DamageFont", false, static_cast<DamageFontUI*>(nullptr));
    Frames(1);
    manager->ClearGameData();
    Frames(1);
    EXPECT_FALSE(flyingArrow);
    EXPECT_FALSE(flyingGrenade);
    EXPECT_FALSE(shownNumber);
    EXPECT_TRUE(pooledArrow);
    EXPECT_TRUE(pooledGrenade);
    EXPECT_TRUE(pooledNumber);
    EXPECT_EQ(EventCenter::Instance().ListenerCount("CheckGameEnded"), 0u);
    EXPECT_EQ(setUpLoads, 0);  // a retreat loads the set-up scene itself
}
