/*
 * Delivers resources through a GameManager and checks what follows: the count, one change
 * notification, a sound, and a pop-up that leaves GameObjectPool, rises and returns. The fixture
 * hands over the pop-up templates before the first frame, because match start registers their
 * pools, and zeroes the counters after it. Later tests follow production events into timed
 * histories and on to labels, where entries leave a 60 second window. Game time moves as the tests
 * run frames, so the expected times are exact.
 */
#include <gtest/gtest.h>

#include "Manager/EventCenter.h"
#include "Manager/ProductionStatistics.h"
#include "Manager/ResourcePopUp.h"
#include "platform/Debug.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "support/UnitFixture.h"

using namespace cf;

namespace {

struct Counts {
    int wood = 0, meat = 0, gold = 0, crystal = 0;
    bool operator==(const Counts&) const = default;
};

class ResourceCollectTest : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        // EventCenter is reached through one shared instance, so it is emptied on both sides of a
        // test and nothing registered in one carries into the next.
        EventCenter::Instance().Clear();
        manager->WoodCollection = ResourcePopUp::Template(ResourceType::wood);
        manager->MeatCollection = ResourcePopUp::Template(ResourceType::meat);
        manager->GoldCollection = ResourcePopUp::Template(ResourceType::gold);
        manager->CrystalCollection = ResourcePopUp::Template(ResourceType::crystal);
        manager->onResourcesChanged.AddListener([this] { ++changes; });
        // Match start registers the pools. Quarter seconds add up exactly in single precision,
        // so every later time is a whole number of them.
        Frames(1, 0.25f);
        // The counters are zeroed after the frame, not before, so whatever match start changed,
        // notified or played is not counted.
        manager->WoodAmount = manager->MeatAmount = manager->GoldAmount = 0;
        manager->CrystalAmount = 0;
        changes = 0;
        Audio::Get().ClearPlayed();
    }
    void TearDown() override {
        EventCenter::Instance().Clear();
        UnitFixture::TearDown();
    }

    Counts Now() const {
        return {manager->WoodAmount, manager->MeatAmount, manager->GoldAmount,
                manager->CrystalAmount};
    }
    // The copies of a pop-up template that are out of the pool.
    static std::vector<SceneObject*> Shown(const std::string& name) {
        // Clones are found by the template's name with (Clone) added. Copies waiting in the pool
        // carry the same name, so activity tells the ones in use apart.
        std::vector<SceneObject*> out;
        for (SceneObject* g : Engine::Get().FindAll(name + "(Clone)", false))
            if (g->activeInTree()) out.push_back(g);
        return out;
    }
    static std::string TextOf(SceneObject* popup) {
        auto* label = popup->FindInChildren<WorldText>();
        return label ? label->text : "(no text)";
    }

    int changes = 0;
};

struct Delivery {
    const char* name;
    void (*collect)(GameManager&, int, Vector3);
    const char* popup;
    Counts after;  // from all zero, delivering 8
};

const Delivery kDeliveries[] = {
    {"wood",
     [](GameManager& gm, int n, Vector3 p) { gm.CollectWood(n, p); },
     "WoodCollection",
     {8, 0, 0, 0}},
    {"meat",
     [](GameManager& gm, int n, Vector3 p) { gm.CollectMeat(n, p); },
     "MeatCollection",
     {0, 8, 0, 0}},
    {"gold",
     [](GameManager& gm, int n, Vector3 p) { gm.CollectGold(n, p); },
     "GoldCollection",
     {0, 0, 8, 0}},
    {"crystal",
     [](GameManager& gm, int n, Vector3 p) { gm.CollectCrystal(n, p); },
     "CrystalCollection",
     {0, 0, 0, 8}},
};

}  // namespace

TEST_F(ResourceCollectTest, ADeliveryCountsPopsUpFromThePoolRisesAndGoesBack) {
    const Vector3 castle{10, 6, 0};
    const Vector3 start = castle + Vector3(0, 1, 0);  // what a worker hands in at
    // Each round starts from zero, since d.after holds totals and not differences: after wood's
    // {8, 0, 0, 0} the meat round must read {0, 8, 0, 0}.
    for (const Delivery& d : kDeliveries) {
        SCOPED_TRACE(d.name);
        manager->WoodAmount = manager->MeatAmount = manager->GoldAmount = 0;
        manager->CrystalAmount = 0;
        changes = 0;
        Audio::Get().ClearPlayed();
        auto* pool = GameObjectPool::Get();
        // Read before the delivery so the round can follow the queue down by one and back. It must
        // not be 0, or the unsigned queued - 1 would wrap round.
        const size_t queued = pool->QueuedCount(d.popup);
        ASSERT_GT(queued, 0u);

        d.collect(*manager, 8, start);
        EXPECT_EQ(Now(), d.after);
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(PlaysOf(31), 1);
        EXPECT_EQ(pool->QueuedCount(d.popup), queued - 1);  // taken from the pool, not made
        auto shown = Shown(d.popup);
        ASSERT_EQ(shown.size(), 1u);
        SceneObject* popup = shown[0];
        EXPECT_EQ(TextOf(popup), "+ 8");
        EXPECT_EQ(popup->transform().position(), start);

        Frames(25);  // half of the rise, on a straight line
        EXPECT_NEAR(popup->transform().position().y, start.y + 1.f, 1e-3f);
        EXPECT_FLOAT_EQ(popup->transform().position().x, start.x);
        // 25 and 26 make 51 frames, one past twice the half-way count, so the rise has ended and
        // the copy is inactive and queued again.
        Frames(26);
        EXPECT_FALSE(popup->activeFlag());
        EXPECT_EQ(pool->QueuedCount(d.popup), queued);
        EXPECT_TRUE(Shown(d.popup).empty());
    }
}

TEST_F(ResourceCollectTest, NothingButTheSoundForTheArmyAndZeroStillPopsUp) {
    manager->CollectResource(static_cast<int>(ResourceType::army), 5, {});
    EXPECT_EQ(Now(), Counts{});
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(PlaysOf(31), 1);
    EXPECT_TRUE(Shown("WoodCollection").empty());

    manager->CollectWood(0, {3, 3, 0});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(PlaysOf(31), 2);
    auto shown = Shown("WoodCollection");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(TextOf(shown[0]), "+ 0");
}

// A missing pop-up is only a missing picture: the delivery's count, its production event (the
// worker's next step), the resource bar's notification and the sound all still happen.
TEST_F(ResourceCollectTest, AMissingPopUpTemplateSkipsOnlyThePopUp) {
    struct Case {
        const char* what;
        RecipePtr popup;
        const char* logged;  // the pool's line, or none
    };
    const Case cases[] = {
        {"no template", nullptr, nullptr},
        {"template the pool does not have",
         std::make_shared<Recipe>("UnpooledWood", [](SceneObject&) {}), "Not Found!"},
    };
    auto* label = Text::Create(Canvas::Create("HUD")->rectTransform(), "WoodProduction", "");
    manager->WoodProduction = label;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager->WoodAmount = 100;
        changes = 0;
        Audio::Get().ClearPlayed();
        Debug::Clear();
        manager->WoodCollection = c.popup;

        manager->CollectWood(8, {4, 5, 0});
        // The production event is raised here by hand. If CollectWood raised it as well, the label
        // would show twice the delivered amount.
        EventCenter::Instance().EventTrigger<int>("WoodProduction", 8);

        EXPECT_EQ(manager->WoodAmount, 108);
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(PlaysOf(31), 1);
        // The production history carries over between cases while the wood count is reset. &c -
        // cases is the case's index, so the label reads 8 for the first and 8 + 8 = 16 for the
        // second, both inside the window.
        EXPECT_EQ(label->text, "木材产量:" + std::to_string(8 * (&c - cases + 1)) + "/分钟");
        EXPECT_TRUE(Shown("UnpooledWood").empty());
        EXPECT_TRUE(Shown("WoodCollection").empty());
        if (c.logged) {
            EXPECT_TRUE(Debug::Contains(c.logged));
        }
        Frames(60);  // no rise is left running on anything
        EXPECT_EQ(manager->WoodAmount, 108);
    }
}

// The template's name is the pool's key and also the stem of the clone's name, so a renamed
// template would break both the queue lookups and Shown.
TEST_F(ResourceCollectTest, OurPopUpTemplatesAreNamedForTheirPoolsAndCarryTheirText) {
    struct Row {
        ResourceType type;
        const char* name;
    };
    for (Row r :
         {Row{ResourceType::wood, "WoodCollection"}, Row{ResourceType::meat, "MeatCollection"},
          Row{ResourceType::gold, "GoldCollection"},
          Row{ResourceType::crystal, "CrystalCollection"}}) {
        RecipePtr p = ResourcePopUp::Template(r.type);
        ASSERT_NE(p, nullptr) << r.name;
        EXPECT_EQ(p->name(), r.name);
        SceneObject* copy = p->Clone();
        EXPECT_NE(copy->FindInChildren<WorldText>(), nullptr) << r.name;
        EXPECT_NE(copy->FindInChildren<SpriteRenderer>(), nullptr) << r.name;
    }
    EXPECT_EQ(ResourcePopUp::Template(ResourceType::army), nullptr);
}

// ---- Production statistics ----------------------------------------------------------------

TEST(ProductionStatisticsTest, TheWindowKeepsAnEntryExactlyItsLengthOld) {
    struct Step {
        float now;
        int amount;
        int sum;
    };
    // Window 60: 5 at 10 and 7 at 40; the 5 stays at exactly 70 and goes just after.
    const Step steps[] = {{10.f, 5, 5},   {40.f, 7, 12}, {69.5f, 0, 12}, {70.f, 0, 12},
                          {70.25f, 0, 7}, {100.f, 0, 7}, {100.5f, 0, 0}};
    // One history runs through all steps, so their order matters. The second entry follows the
    // same rule: 100 - 40 = 60 keeps the 7, and 100.5 drops it.
    ProductionStatistics::History history;
    for (const Step& s : steps)
        EXPECT_EQ(ProductionStatistics::Record(history, s.now, s.amount, 60.f), s.sum)
            << "at " << s.now;
    EXPECT_EQ(ProductionStatistics::LabelText("木材产量:", 12), "木材产量:12/分钟");
}

class ProductionLabelTest : public ResourceCollectTest {
protected:
    void SetUp() override {
        ResourceCollectTest::SetUp();
        auto* canvas = Canvas::Create("HUD");
        manager->WoodProduction = Text::Create(canvas->rectTransform(), "Wood", "");
        manager->MeatProduction = Text::Create(canvas->rectTransform(), "Meat", "");
        manager->GoldProduction = Text::Create(canvas->rectTransform(), "Gold", "");
    }
    // Waits on game time, so the time scale must be above zero or the loop never ends. With
    // quarter second steps at scale 1 it stops exactly on a whole second.
    static void RunUntil(float t) {
        while (Time::time() < t) Engine::Get().Frame(0.25f);
    }
};

TEST_F(ProductionLabelTest, LabelsSumTheLastMinuteAndAPauseAgesNothing) {
    // The refreshes fall on whole seconds after this.
    const float base = manager->lastUpdateTimer;
    RunUntil(base + 10.f);
    EventCenter::Instance().EventTrigger<int>("WoodProduction", 5);
    EventCenter::Instance().EventTrigger<int>("MeatProduction", 3);
    EventCenter::Instance().EventTrigger<int>("GoldProduction", 9);
    RunUntil(base + 40.f);
    EventCenter::Instance().EventTrigger<int>("WoodProduction", 7);
    EXPECT_EQ(manager->WoodProduction->text, "木材产量:12/分钟");
    EXPECT_EQ(manager->MeatProduction->text, "兽肉产量:3/分钟");
    EXPECT_EQ(manager->GoldProduction->text, "金矿产量:9/分钟");
    RunUntil(base + 70.f);  // this frame's refresh finds the first delivery exactly 60 s old
    ASSERT_EQ(Time::time(), base + 70.f);
    ASSERT_EQ(manager->lastUpdateTimer, base + 70.f);
    EXPECT_EQ(manager->WoodProduction->text, "木材产量:12/分钟");
    // Refreshes add entries too, but the one from base + 9 is 61 s old by now and gone, which
    // leaves the time of the first delivery at the front.
    EXPECT_EQ(manager->producedWoodHistroy.front().first, base + 10.f);

    // Paused a long while: frames run, game time stands, nothing ages and nothing refreshes.
    const size_t entries = manager->producedWoodHistroy.size();
    Time::SetTimeScale(0.f);
    // 2000 frames of 0.25 s are 500 s of frame time, several windows long, yet at scale 0 no game
    // time passes.
    for (int i = 0; i < 2000; ++i) Engine::Get().Frame(0.25f);
    EXPECT_EQ(manager->producedWoodHistroy.size(), entries);
    EXPECT_EQ(manager->WoodProduction->text, "木材产量:12/分钟");
    Time::SetTimeScale(1.f);

    // At base + 71 the entries from base + 10 are 61 s old, so wood falls from 12 to 7 and meat to
    // 0. At base + 101 the 7 goes the same way.
    RunUntil(base + 71.f);
    EXPECT_EQ(manager->WoodProduction->text, "木材产量:7/分钟");
    EXPECT_EQ(manager->MeatProduction->text, "兽肉产量:0/分钟");
    RunUntil(base + 101.f);
    EXPECT_EQ(manager->WoodProduction->text, "木材产量:0/分钟");
}

TEST_F(ProductionLabelTest, TheRefreshRunsOncePerSecondOfGameTime) {
    struct Case {
        float timeScale;
        int frames;  // of 0.25 s
        size_t refreshes;
    };
    // One refresh needs a full second of game time: 3 x 0.25 = 0.75 gives none and 4 x 0.25 = 1
    // gives one. At half speed 7 x 0.125 = 0.875 gives none and 8 complete the second.
    const Case cases[] = {{1.f, 3, 0},  {1.f, 4, 1},  {1.f, 40, 10},
                          {0.5f, 7, 0}, {0.5f, 8, 1}, {0.f, 400, 0}};
    // A refresh appends an entry to each history even when nothing was produced, so growth counts
    // refreshes. The whole test takes well under 60 s of game time, so no entry leaves meanwhile.
    auto refreshes = [this] { return manager->producedGoldHistroy.size(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.timeScale << " x " << c.frames);
        // Frames run until the history grows, which puts each case right after a refresh. Without
        // this, time left over from the case before could bring the next refresh forward.
        for (size_t s = refreshes(); refreshes() == s;) Engine::Get().Frame(0.25f);
        const size_t before = refreshes();  // a refresh just ran
        Time::SetTimeScale(c.timeScale);
        for (int i = 0; i < c.frames; ++i) Engine::Get().Frame(0.25f);
        Time::SetTimeScale(1.f);
        EXPECT_EQ(refreshes() - before, c.refreshes);
        EXPECT_EQ(manager->producedMeatHistroy.size(), refreshes());
        EXPECT_EQ(manager->producedWoodHistroy.size(), refreshes());
    }
}
