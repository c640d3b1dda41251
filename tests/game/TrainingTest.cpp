// Unit training: the time rule, the queue worked off one order at a time with its four queues in
// step, orders of a lost building, the confirm's guards and payment, and the trained barrel's
// slide.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Actions/ActionCatalog.h"
#include "UI/TrainingUI.h"
#include "UI/TrainingUnitUI.h"
#include "Unit/BarrackUnit.h"
#include "Unit/BarrelUnit.h"
#include "ZarnUtils/ZarnUtils.h"
#include "platform/Resources.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"
#include "platform/ui/Slider.h"
#include "support/UnitFixture.h"

using namespace cf;

// Sets the m_ fields of a training action in one call, so a test picks the prices, the time, the
// type and the recipe itself.
class ActionSOTestAccess {
public:
    static void Set(TrainingActionSO& a, int gold, int meat, int crystal, float time,
                    TrainingUnitType type, RecipePtr unit) {
        a.m_GoldCost = gold;
        a.m_MeatCost = meat;
        a.m_CrystalCost = crystal;
        a.m_TrainingTime = time;
        a.m_UnitType = type;
        a.m_UnitPrefab = std::move(unit);
    }
};

namespace {

// One row of the time rule: the completed barracks, the longest time in seconds and the whole
// seconds expected.
struct TimeCase {
    int barracks;
    float maxTime;
    int seconds;
};

TEST(ComputeTrainingTimeTest, FallsFromTheLongestTimeTowardsAQuarterOfIt) {
    // With 20 s the quarter passed as the lower bound is 5, yet the rows level off at 9 from
    // twelve barracks on. None and one barrack both give the full time. Twelve barracks give 9 of
    // 20 but 5 of 10, not an exact half, because the result is in whole seconds.
    const TimeCase cases[] = {
        {0, 20, 20},  {1, 20, 20}, {2, 20, 16}, {3, 20, 14}, {5, 20, 12}, {12, 20, 9}, {15, 20, 9},
        {100, 20, 9}, {1, 10, 10}, {2, 10, 8},  {12, 10, 5}, {15, 10, 5}, {0, 0, 0},   {2, 0, 0},
    };
    for (const TimeCase& c : cases)
        EXPECT_EQ(ZarnUtils::ComputeTrainingTime(c.barracks, c.maxTime, 0.25f * c.maxTime),
                  c.seconds)
            << c.barracks << " barracks, longest " << c.maxTime;
}

TEST(ComputeTrainingTimeTest, FifteenBarracksAreTimedAsTwelve) {
    // 7 and 33 are not in the table above, so the cap at twelve is shown to hold for other longest
    // times too.
    for (float m : {7.f, 10.f, 20.f, 33.f})
        EXPECT_EQ(ZarnUtils::ComputeTrainingTime(15, m, 0.25f * m),
                  ZarnUtils::ComputeTrainingTime(12, m, 0.25f * m))
            << m;
}

class TrainingTest : public UnitFixture {
protected:
    // The base fixture is set up first, because manager, which receives the queue below, comes
    // from it.
    void SetUp() override {
        UnitFixture::SetUp();
        SceneObject* g = SceneObject::Create("TrainingUI");
        queue = g->AddComponent<TrainingUI>();
        // The slot's progress bar is a Slider on a child object; the zero-time test reads it back
        // with FindInChildren.
        RecipePtr slot = std::make_shared<Recipe>("Slot", [](SceneObject& s) {
            SceneObject* bar = SceneObject::Create("Progress");
            bar->transform().SetParent(&s.transform(), false);
            bar->AddComponent<Slider>();
        });
        // One recipe serves all twelve kinds of slot, so slots differ by their place in the queue
        // and not by their look. A test that needs a kind without a slot sets that field to null.
        queue->WarriorSlot = queue->ArcherSlot = queue->WorkerSlot = queue->TorchSlot = slot;
        queue->DemolisherSlot = queue->BarrelSlot = queue->LancerSlot = slot;
        queue->GoblinSlot = queue->PowerWarriorSlot = queue->PowerArcherSlot = slot;
        queue->MonkSlot = queue->ShamanSlot = slot;
        manager->TrainingUI = queue;
        // The trained unit is a bare object whose recipe counts how often it is built, so spawned
        // tells how many orders ended in a unit.
        trainee = std::make_shared<Recipe>("Trainee", [this](SceneObject&) { ++spawned; });
    }

    // The tag decides the side: BlueUnit counts as the commander's own, RedUnit as an enemy's. An
    // incomplete barrack does not shorten training, though it can still hold an order.
    BarrackUnit* Barrack(Vector2 at, bool completed = true, const std::string& tag = "BlueUnit") {
        auto* b = MakeUnit<BarrackUnit>(tag, at);
        b->IsCompleted = completed;
        b->ProductionFrequency = 1e9f;
        return b;
    }
    // The order is for a Warrior, so WarriorSlot must be set. A failed ASSERT in here leaves this
    // helper but not the calling test, which goes on to its own checks.
    void Order(float time, StructureUnit* at) {
        ASSERT_TRUE(queue->RegisterTrainingUnit(TrainingUnitType::Warrior, time, at, trainee));
    }
    // The same index in the four queues describes one order. If one queue lost an entry alone, the
    // later orders would run with another order's building, time or slot.
    void ExpectInStep(size_t n) const {
        EXPECT_EQ(queue->TrainingUnits.size(), n);
        EXPECT_EQ(queue->TrainingSlots.size(), n);
        EXPECT_EQ(queue->TrainingTime.size(), n);
        EXPECT_EQ(queue->TrainingBarracks.size(), n);
    }
    // Frames of 1/50 s until a unit is spawned; the seconds it took.
    float SecondsToSpawn(int before, float limit = 60.f) {
        float t = 0.f;
        // The limit ends the loop when nothing spawns, so the caller's check of spawned fails
        // instead of the test hanging. Summing 0.02 in floats drifts a little, one reason the
        // callers compare with a tolerance.
        while (spawned == before && t < limit) {
            Frames(1);
            t += 0.02f;
        }
        return t;
    }

    // The scene object owns this component; the pointer is for access and must not be deleted.
    TrainingUI* queue = nullptr;
    RecipePtr trainee;
    int spawned = 0;
};

TEST_F(TrainingTest, TwoBarracksMakeAnOrderOfTwentyTakeSixteenSeconds) {
    Barrack({0, 0});
    Barrack({5, 0});
    Barrack({9, 0}, false);            // not completed: does not count
    Barrack({9, 5}, true, "RedUnit");  // not the commander's
    // A frame passes before the count is read, so that the buildings made so far have started.
    Frames(1);
    Order(20.f, Barrack({2, 5}, false));  // an unfinished building may still hold an order
    EXPECT_EQ(TrainingUI::barrackCount(), 2);
    Frames(1);
    EXPECT_TRUE(queue->IsTraining);
    // Of the five buildings two are completed and blue, which is the row {2, 20, 16} of the table
    // above.
    EXPECT_FLOAT_EQ(queue->trainingTimer, 16.f);
    const float t = SecondsToSpawn(0);
    EXPECT_EQ(spawned, 1);
    EXPECT_NEAR(t, 16.f, 0.05f);
    ExpectInStep(0);
}

TEST_F(TrainingTest, FifteenBarracksTimeAnOrderAsTwelve) {
    // The grid puts ten barracks in the row y = 0 and the last five at x = 0 to 4 in the row y =
    // 1.
    for (int i = 0; i < 15; ++i) Barrack({static_cast<float>(i % 10), static_cast<float>(i / 10)});
    Frames(1);
    // The order's own building is a sixteenth completed barrack. Beyond twelve the number makes no
    // difference, so the timer is 9 whether or not it is counted.
    Order(20.f, Barrack({5, 5}));
    Frames(2);
    ASSERT_TRUE(queue->IsTraining);
    EXPECT_FLOAT_EQ(queue->trainingTimer, 9.f);
}

TEST_F(TrainingTest, ThreeOrdersFinishOneAfterAnother) {
    // A single barrack does not shorten the time, so orders of 2 s end at about 2, 4 and 6 s.
    BarrackUnit* b = Barrack({3, 3});
    Frames(1);
    for (int i = 0; i < 3; ++i) Order(2.f, b);
    ExpectInStep(3);
    std::vector<float> at;
    float t = 0.f;
    while (spawned < 3 && t < 20.f) {
        const int before = spawned;
        Frames(1);
        t += 0.02f;
        EXPECT_LE(spawned - before, 1) << "two orders ended in one frame";
        if (spawned > before) at.push_back(t);
    }
    ASSERT_EQ(at.size(), 3u);
    EXPECT_NEAR(at[0], 2.f, 0.05f);
    EXPECT_NEAR(at[1] - at[0], 2.f, 0.05f);
    EXPECT_NEAR(at[2] - at[1], 2.f, 0.05f);
    ExpectInStep(0);
}

TEST_F(TrainingTest, ABuildingLostWhileItsOrderRunsSpawnsNothingAndTheNextOrderStarts) {
    BarrackUnit* lost = Barrack({2, 2});
    BarrackUnit* kept = Barrack({6, 6});
    Frames(1);
    Order(4.f, lost);
    Order(4.f, kept);
    Frames(1);
    ASSERT_TRUE(queue->IsTraining);
    // The Ref turns false once the slot object is destroyed, which lets the loop below see the
    // moment the order is dropped.
    Ref<SceneObject> firstSlot = queue->TrainingSlots.front();
    Frames(50);  // a second in
    Destroy(lost->sceneObject());
    Frames(1);
    EXPECT_TRUE(firstSlot) << "the slot stays until the order's time ends";
    int frames = 0;
    // 51 frames have passed since the order started: 50 before the building went and one after. An
    // order of 4 s is 200 frames, so about 149 remain; 400 is the bound if the slot stays.
    while (firstSlot && frames < 400) {
        Frames(1);
        ++frames;
    }
    EXPECT_NEAR((51 + frames) * 0.02f, 4.f, 0.05f) << "the slot goes when the order's time ends";
    EXPECT_EQ(spawned, 0);
    // The dropped order must leave all four queues together, with the kept building's order as the
    // one entry.
    ExpectInStep(1);
    Frames(1);
    EXPECT_TRUE(queue->IsTraining) << "the next order starts in the next frame";
    EXPECT_EQ(queue->TrainingBarracks.front().get(), kept);
    SecondsToSpawn(0);
    EXPECT_EQ(spawned, 1);
}

TEST_F(TrainingTest, OrdersOfALostBuildingRightBehindADroppedOneGoAtOnce) {
    BarrackUnit* lost = Barrack({2, 2});
    BarrackUnit* kept = Barrack({6, 6});
    Frames(1);
    Order(1.f, lost);
    Order(5.f, lost);
    Order(1.f, kept);
    Frames(2);
    // The building is marked dead while its object still exists, the other way to lose one besides
    // the Destroy in the test above.
    lost->IsDead = true;
    const float t = SecondsToSpawn(0);
    EXPECT_EQ(spawned, 1);
    // The first order runs out its second and spawns nothing, the second is skipped, and the third
    // takes another second. Had the 5 s order run as well, the unit would come at about 7 s.
    EXPECT_NEAR(t, 2.f, 0.1f) << "the dead building's second order did not run its time";
    ExpectInStep(0);
}

TEST_F(TrainingTest, APauseHoldsTheOrderAndAZeroTimeShowsAFullBar) {
    BarrackUnit* b = Barrack({3, 3});
    Frames(1);
    Order(3.f, b);
    Frames(25);
    const float ran = queue->fixedTimer;
    EXPECT_GT(ran, 0.f);
    Time::SetTimeScale(0.f);
    // Ten seconds' worth of frames, more than the order needs, must add nothing to the timer while
    // the time scale is 0.
    Frames(500);
    EXPECT_FLOAT_EQ(queue->fixedTimer, ran);
    EXPECT_EQ(spawned, 0);
    // The scale goes back to 1 before waiting, or SecondsToSpawn would run to its limit without a
    // unit.
    Time::SetTimeScale(1.f);
    SecondsToSpawn(0);
    EXPECT_EQ(spawned, 1);

    // No time over no time would be 0 / 0, so a zero length has to count as finished.
    EXPECT_FLOAT_EQ(TrainingUI::Progress(0.f, 0.f), 1.f);
    Order(0.f, b);
    Frames(1);
    ASSERT_TRUE(queue->IsTraining);
    ASSERT_FALSE(queue->TrainingSlots.empty());
    Ref<SceneObject> slot = queue->TrainingSlots.front();
    ASSERT_TRUE(slot);
    EXPECT_FLOAT_EQ(slot->FindInChildren<Slider>()->value(), 1.f);
    Frames(2);
    // The total is two because the 3 s order above already spawned one unit.
    EXPECT_EQ(spawned, 2);
}

TEST_F(TrainingTest, AUnitTypeWithoutASlotRegistersNothing) {
    queue->ShamanSlot = nullptr;
    EXPECT_FALSE(queue->RegisterTrainingUnit(TrainingUnitType::Shaman, 1.f, nullptr, trainee));
    EXPECT_FALSE(
        queue->RegisterTrainingUnit(static_cast<TrainingUnitType>(12), 1.f, nullptr, trainee));
    ExpectInStep(0);
}

TEST_F(TrainingTest, ConfirmPaysOnlyForAnOrderALivingCompletedBuildingOfOursTrains) {
    // The refusals come first, with 1000 of everything in hand, so a lack of resources cannot be
    // what refuses them.
    auto action = std::make_shared<TrainingActionSO>();
    ActionSOTestAccess::Set(*action, 100, 50, 10, 1.f, TrainingUnitType::Warrior, trainee);
    BarrackUnit* ours = Barrack({2, 2});
    BarrackUnit* unfinished = Barrack({4, 2}, false);
    BarrackUnit* theirs = Barrack({6, 2}, true, "RedUnit");
    BarrackUnit* dead = Barrack({8, 2});
    dead->IsDead = true;
    HumanoidUnit* soldier = MakeUnit("BlueUnit", {2, 6});
    Frames(1);  // the match start sets the counters
    manager->GoldAmount = 1000;
    manager->MeatAmount = 1000;
    manager->CrystalAmount = 1000;

    struct Case {
        Unit* active;
        const char* what;
    };
    for (const Case& c :
         {Case{nullptr, "nothing active"}, Case{unfinished, "unfinished"},
          Case{theirs, "an enemy's"}, Case{dead, "dead"}, Case{soldier, "not a building"}}) {
        manager->ActiveUnit = c.active;
        EXPECT_FALSE(manager->ConfirmTraining(*action)) << c.what;
    }
    // The active building is now a valid one and the missing slot stops the order. The unchanged
    // counters below show that a failed registration costs nothing.
    queue->WarriorSlot = nullptr;
    manager->ActiveUnit = ours;
    EXPECT_FALSE(manager->ConfirmTraining(*action)) << "no slot for the type";
    EXPECT_EQ(manager->GoldAmount, 1000);
    EXPECT_EQ(manager->MeatAmount, 1000);
    EXPECT_EQ(manager->CrystalAmount, 1000);
    EXPECT_EQ(PlaysOf(GameManager::kTrainingConfirmSound), 0);
    ExpectInStep(0);

    queue->WarriorSlot = queue->ArcherSlot;
    int changes = 0;
    manager->onResourcesChanged.AddListener(queue, [&changes] { ++changes; });
    // Three orders at 100, 50 and 10 leave 700, 850 and 970. Each confirm raises one change event,
    // although three counters move. No frame runs in between, so all three orders are still
    // queued.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(manager->ConfirmTraining(*action)) << i;
    EXPECT_EQ(manager->GoldAmount, 700);
    EXPECT_EQ(manager->MeatAmount, 850);
    EXPECT_EQ(manager->CrystalAmount, 970);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(PlaysOf(GameManager::kTrainingConfirmSound), 3);
    ExpectInStep(3);
    ASSERT_FALSE(queue->TrainingBarracks.empty());
    EXPECT_EQ(queue->TrainingBarracks.back().get(), ours);

    // Gold and meat still cover the price and crystal is 9 of 10, so all three must be checked
    // before any is taken.
    manager->CrystalAmount = 9;
    EXPECT_FALSE(manager->ConfirmTraining(*action)) << "one crystal short";
    EXPECT_EQ(manager->GoldAmount, 700);
    ExpectInStep(3);
}

TEST_F(TrainingTest, ATrainedBarrelIsSelectedOnceStartedSlidesAndIsDeselected) {
    std::string error;
    // The catalog has to be loaded before a template can be asked for.
    ASSERT_TRUE(UnitCatalog::LoadAll(&error)) << error;
    RecipePtr barrel = UnitCatalog::Template("barrel", "Blue");
    ASSERT_TRUE(barrel);
    ASSERT_TRUE(
        queue->RegisterTrainingUnit(TrainingUnitType::Barrel, 1.f, Barrack({5, 5}), barrel));
    BarrelUnit* made = nullptr;
    // An order of 1 s is due after about 50 frames; 200 bound the search if no barrel appears
    // among the registered units.
    for (int f = 0; f < 200 && !made; ++f) {
        Frames(1);
        for (const Ref<Unit>& u : manager->RegisteredUnits)
            if (auto* b = dynamic_cast<BarrelUnit*>(u.get())) made = b;
    }
    ASSERT_TRUE(made);
    Ref<BarrelUnit> ref(made);
    SpriteRenderer* sprite = made->sr();
    ASSERT_TRUE(sprite);
    // The checks compare material pointers, so they rely on this call giving the same object that
    // the selection puts on the sprite.
    const MaterialPtr outline = Resources::LoadMaterial(Unit::kOutlineMaterial);
    Frames(5);
    EXPECT_EQ(sprite->material, outline) << "selected during its slide";
    const Vector3 start = made->transform().position();
    Frames(50);
    EXPECT_GT(Vector3::Distance(made->transform().position(), start), 0.f) << "it slides";
    Frames(60);
    // The sprite belongs to the barrel, so the barrel must be known to live before the sprite is
    // read again.
    ASSERT_TRUE(ref);
    EXPECT_NE(sprite->material, outline) << "deselected when the slide ends";
    // The catalog is shared by the whole process, so it is emptied for the tests that follow.
    UnitCatalog::Clear();
}

}  // namespace
