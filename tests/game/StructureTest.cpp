// Buildings: construction progress and completion, the bounce, ruins, the commander's building
// area and passive production.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Manager/EventCenter.h"
#include "Manager/ResourcePopUp.h"
#include "Unit/BarrackUnit.h"
#include "Unit/CastleUnit.h"
#include "Unit/SiteWorker.h"
#include "Unit/StructureUnit.h"
#include "Unit/TowerUnit.h"
#include "platform/Collider.h"
#include "platform/ParticleEffect.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "support/UnitFixture.h"

using namespace cf;

namespace {

// A worker as far as a building sees one.
class FakeWorker : public HumanoidUnit, public SiteWorker {
public:
    // How often the site has released this worker; the tests expect exactly 1, so a second release
    // shows up as 2.
    int left = 0;
    bool lastClear = false;
    // Records the call and does not unregister the worker from the site, so the building has to
    // empty its own worker list. Target survives unless the site asks for it to be cleared.
    void LeaveSite(bool clearTarget) override {
        ++left;
        lastClear = clearTarget;
        if (clearTarget) Target = nullptr;
    }
};

// Shared base for the building tests: it gives the manager its pop-up templates and records what
// buildings announce through the event center.
class StructureTest : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        // The event center is a singleton, so listeners left by an earlier user are dropped before
        // this fixture adds its own.
        EventCenter::Instance().Clear();
        manager->WoodCollection = ResourcePopUp::Template(ResourceType::wood);
        manager->MeatCollection = ResourcePopUp::Template(ResourceType::meat);
        manager->GoldCollection = ResourcePopUp::Template(ResourceType::gold);
        // Amounts are appended in order of arrival, so a test can compare a whole run of ticks.
        // Capturing the pointer `name` by value is fine because it points at a string literal,
        // which outlives the loop.
        for (const char* name : {"GoldProduction", "WoodProduction", "MeatProduction"})
            EventCenter::Instance().AddEventListener<int>(
                name, Action<int>::From([this, name](int n) { events[name].push_back(n); }));
        EventCenter::Instance().AddEventListener("CheckGameEnded",
                                                 Action<>::From([this] { ++gameEndChecks; }));
    }
    void TearDown() override {
        // The listeners capture `this`, and gtest builds a new fixture object for each test, so
        // they must be gone before this one is destroyed.
        EventCenter::Instance().Clear();
        UnitFixture::TearDown();
    }

    // A site of the blue side with an order for an action without pictures.
    template <class T = StructureUnit>
    T* MakeSite(Vector2 at, const std::string& tag = "BlueUnit") {
        T* s = MakeUnit<T>(tag, at);
        // Zero lets the site check its workers once a frame, so progress can be counted in frames
        // instead of seconds.
        s->CheckFrequency = 0.f;
        s->AssignBuildingProcess(std::make_shared<BuildingProcess>(nullptr));
        return s;
    }
    // Registers `n` arrived workers; the site checks once a frame (CheckFrequency 0).
    std::vector<FakeWorker*> Workers(StructureUnit* site, int n) {
        std::vector<FakeWorker*> out;
        for (int i = 0; i < n; ++i) {
            // A worker takes the site's tag and so belongs to its side. Its position only keeps
            // the workers apart: it is registered directly and does not have to walk there.
            auto* w = MakeUnit<FakeWorker>(site->tag(), {static_cast<float>(i), -3});
            w->Target = site;
            site->AssignWorker(w);
            out.push_back(w);
        }
        return out;
    }
    // Frames until the site completes; the checks that raised its progress.
    static int ChecksToComplete(StructureUnit* site, int limit = 400) {
        // Counts frames in which ProcessValue changed, so frames without progress are left out.
        // The loop also ends after `limit` frames, which means a caller still has to check
        // IsCompleted.
        int checks = 0;
        for (int f = 0; f < limit && !site->IsCompleted; ++f) {
            float before = site->ProcessValue;
            Frames(1);
            if (site->ProcessValue != before) ++checks;
        }
        return checks;
    }

    // Amounts by event name. Indexing a name that never fired creates an empty list, which is what
    // the tests for no production rely on.
    std::map<std::string, std::vector<int>> events;
    int gameEndChecks = 0;
};

// ---- Construction -----------------------------------------------------------------------------

TEST_F(StructureTest, SinglePrecisionStepsCompleteASiteAfter101_51_25_10Checks) {
    // The counts fit a float sum that grows by 0.01 per worker and check until it reaches 1. A
    // hundred additions of 0.01f end just below 1, so one worker needs a 101st check, and two
    // workers need a 51st for the same reason. Four and ten workers arrive in the exact 25 and 10.
    struct Case {
        int workers;
        int checks;
    };
    for (Case c : {Case{1, 101}, Case{2, 51}, Case{4, 25}, Case{10, 10}}) {
        StructureUnit* site = MakeSite({5, 5});
        std::vector<FakeWorker*> workers = Workers(site, c.workers);
        EXPECT_EQ(ChecksToComplete(site), c.checks) << c.workers << " workers";
        EXPECT_TRUE(site->IsCompleted);
        EXPECT_FALSE(site->IsUnderConstruction());
        EXPECT_FALSE(site->HasAssignedWorker());
        for (FakeWorker* w : workers) {
            EXPECT_EQ(w->left, 1) << "freed once";
            EXPECT_TRUE(w->lastClear);
            // Follows from LeaveSite(true), on which the fake worker drops its target.
            EXPECT_FALSE(w->Target) << "a finished site is no one's target";
        }
        // Site and workers go before the next round, which builds a new site at the same {5, 5}.
        Destroy(site->sceneObject());
        for (FakeWorker* w : workers) Destroy(w->sceneObject());
        Frames(1);
    }
}

TEST_F(StructureTest, ASiteWithoutWorkersNeverProgresses) {
    StructureUnit* site = MakeSite({5, 5});
    // With a check each frame there are hundreds of chances to progress, so even a tiny step
    // without workers would show in the exact comparison with 0.
    Frames(600);
    EXPECT_EQ(site->ProcessValue, 0.f);
    EXPECT_FALSE(site->IsCompleted);
    EXPECT_TRUE(site->IsUnderConstruction());
}

TEST_F(StructureTest, TwoWorkersAtATenthOfASecondTakeALittleOverFiveSeconds) {
    StructureUnit* site = MakeSite({5, 5});
    // Replaces the once-a-frame check of MakeSite with a real interval, so this test measures time
    // and not a number of checks.
    site->CheckFrequency = 0.1f;
    Workers(site, 2);
    Frames(1);
    const float start = Time::time();
    while (!site->IsCompleted && Time::time() < 60.f) Frames(1);
    // The loop above also gives up at 60 s of game time, so completion has to be checked on its
    // own.
    EXPECT_TRUE(site->IsCompleted);
    // 51 checks at 0.1 s give the lower bound of 5.1 s. A check can only fall on a frame, so an
    // interval may stretch to 0.12 s with frames of 0.02 s: 51 x 0.12 = 6.12 s, still under the
    // upper bound.
    EXPECT_GT(Time::time() - start, 5.1f);
    EXPECT_LT(Time::time() - start, 6.2f) << "51 checks of a little over 0.1 s";
}

TEST_F(StructureTest, AFinishedBuildingCompletesOnceAndARuinKeepsItsPicture) {
    StructureUnit* site = MakeSite({5, 5});
    SceneObject* tower = SceneObject::Create("Tower");
    // Starts switched off so that the check after completion proves the building switched it on.
    tower->SetActive(false);
    site->TowerUnit = tower;
    site->DeathIcon = Resources::LoadSprite("buildings/castle_destroyed");
    std::vector<FakeWorker*> workers = Workers(site, 10);
    Audio::Get().ClearPlayed();
    ChecksToComplete(site);
    // Stops here if the frame limit ended the loop, since the rest of the test only makes sense
    // for a finished building.
    ASSERT_TRUE(site->IsCompleted);
    EXPECT_TRUE(tower->activeFlag()) << "the unit on the tower is switched on";
    // Progress stays at 1 or more; a later worker registered at the finished building must not
    // complete it again.
    site->AssignWorker(workers[0]);
    // Thirty frames are thirty possible checks, enough for a second completion to show up as
    // another sound or another release.
    Frames(30);
    EXPECT_EQ(PlaysOf(StructureUnit::kCompletedSound), 1);
    EXPECT_EQ(workers[0]->left, 1);

    site->Death();
    Frames(30);
    // Thirty frames after Death the ruin still stands, and no later update may have put the
    // finished building's picture back over DeathIcon.
    EXPECT_EQ(site->sr()->sprite, site->DeathIcon);
    EXPECT_EQ(PlaysOf(StructureUnit::kCompletedSound), 1);
}

TEST_F(StructureTest, OnlyTheCommandersBuildingsSoundTheirCompletion) {
    for (const char* tag : {"BlueUnit", "RedUnit"}) {
        // Sounds are counted from here, so the first round's completion does not leak into the
        // second.
        Audio::Get().ClearPlayed();
        StructureUnit* site = MakeSite({5, 5}, tag);
        Workers(site, 10);
        ChecksToComplete(site);
        // The tag is a C string; wrapping it in std::string compares the text, where == on two
        // pointers would compare addresses.
        EXPECT_EQ(PlaysOf(StructureUnit::kCompletedSound), std::string(tag) == "BlueUnit" ? 1 : 0)
            << tag;
        Destroy(site->sceneObject());
        Frames(1);
    }
}

TEST_F(StructureTest, WorkersStartAndStopTheDustAndAreRegisteredOnce) {
    StructureUnit* site = MakeSite({5, 5});
    auto* dustObj = SceneObject::Create("Dust");
    auto* dust = dustObj->AddComponent<ParticleEffect>();
    site->BuildingEffect = dust;
    auto* a = MakeUnit<FakeWorker>("BlueUnit", {1, 1});
    auto* b = MakeUnit<FakeWorker>("BlueUnit", {2, 1});
    site->AssignWorker(a);
    EXPECT_TRUE(dust->isEmitting());
    // Registering the same worker again must change nothing, which is why the count below is 2 and
    // not 3.
    site->AssignWorker(a);
    site->AssignWorker(b);
    EXPECT_EQ(site->WorkerCount(), 2);
    site->UnassignWorker(a);
    EXPECT_TRUE(dust->isEmitting()) << "one still builds";
    // Removing a worker that has already left must neither take `b` off the list nor stop the
    // dust.
    site->UnassignWorker(a);
    EXPECT_EQ(site->WorkerCount(), 1);
    site->UnassignWorker(b);
    EXPECT_FALSE(dust->isEmitting());
}

// ---- The bounce -------------------------------------------------------------------------------

TEST_F(StructureTest, BouncesReturnToTheExactRestingScaleAndPositionEvenWhenTheyOverlap) {
    // 3.3 and 4.7 have no exact float form, so a bounce that added and subtracted offsets could
    // end slightly off. The comparisons at the end allow no tolerance.
    StructureUnit* building = MakeUnit<StructureUnit>("BlueUnit", {3.3f, 4.7f});
    building->sr()->sprite = Resources::LoadSprite("buildings/castle");
    Transform& t = building->transform();
    t.SetLocalScale({1.5f, 1.25f, 1.f});
    // Copies of the resting values, taken before the first bounce changes the transform.
    const Vector3 scale = t.localScale();
    const Vector3 position = t.position();
    Frames(1);

    building->BounceEffect();
    Frames(3);
    EXPECT_LT(t.localScale().y, scale.y);
    EXPECT_EQ(t.localScale().x, scale.x);
    EXPECT_LT(t.position().y, position.y) << "the bottom edge stays: the centre sinks";
    // Bounces at every stage of the one before.
    for (int i = 0; i < 6; ++i) {
        // The gap to the next bounce grows from 1 to 6 frames, so a new one starts at different
        // depths of the squash. If a bounce took the current scale as its resting scale, the
        // building would stay squashed.
        building->BounceEffect();
        Frames(i + 1);
    }
    // Long enough for the last bounce to run out; after that scale and position must be back
    // exactly.
    Frames(20);
    EXPECT_EQ(t.localScale(), scale);
    EXPECT_EQ(t.position(), position);

    // A bounce alone, left to end.
    building->BounceEffect();
    Frames(20);
    EXPECT_EQ(t.localScale(), scale);
    EXPECT_EQ(t.position(), position);
}

TEST_F(StructureTest, TheBottomEdgeStaysWhileTheBuildingSquashes) {
    StructureUnit* building = MakeUnit<StructureUnit>("BlueUnit", {2, 2});
    building->sr()->sprite = Resources::LoadSprite("buildings/castle");
    Frames(1);
    // The resting height has to be read before the bounce, because the bounds shrink with the
    // scale.
    const float h = building->sr()->bounds().size().y;
    building->BounceEffect();
    for (int i = 0; i < 8; ++i) {
        Frames(1);
        float f = building->transform().localScale().y;
        // With the bottom edge fixed, the centre sinks by half of the lost height. For h = 4 and f
        // = 0.9 that is 0.5 x 4 x 0.1 = 0.2, so the centre is at 1.8 and the edge at 1.8 - 1.8 =
        // 0, the same as 2 - 2 at rest.
        EXPECT_NEAR(building->transform().position().y, 2.f - 0.5f * h * (1.f - f), 1e-5f);
        // kBounceDepth is the smallest vertical scale a bounce may reach; the small allowance only
        // covers float rounding.
        EXPECT_GE(f, StructureUnit::kBounceDepth - 1e-6f);
    }
}

// ---- Death ------------------------------------------------------------------------------------

TEST_F(StructureTest, ARuinFreesItsWorkersAsksOnceStandsTwoSecondsAndFades) {
    StructureUnit* site = MakeSite({5, 5});
    SceneObject* tower = SceneObject::Create("Tower");
    site->TowerUnit = tower;
    // A Ref turns false once its object is destroyed, so it can be tested afterwards where the raw
    // pointer would dangle.
    Ref<SceneObject> towerRef(tower);
    std::vector<FakeWorker*> workers = Workers(site, 2);
    Ref<SceneObject> obj(site->sceneObject());
    Frames(1);
    site->Death();
    site->Death();  // a blast on the ruin
    Frames(1);
    // Two Death calls give one game-end check, so the second call on a ruin has to be ignored.
    EXPECT_EQ(gameEndChecks, 1);
    EXPECT_FALSE(towerRef) << "the unit on the tower goes with it";
    EXPECT_TRUE(site->RegisterdWorkers.empty());
    for (FakeWorker* w : workers) {
        EXPECT_EQ(w->left, 1);
        // Death releases its workers with false, whereas completion releases them with true.
        EXPECT_FALSE(w->lastClear);
        EXPECT_EQ(w->Target.get(), site) << "a ruin's workers keep it as their target";
    }
    EXPECT_EQ(PlaysOf(StructureUnit::kRuinSound), 1);
    Frames(90);  // 1.8 s
    EXPECT_TRUE(site->GetComponent<Collider>()) << "the ruin still blocks";
    Frames(15);  // 2.1 s
    // Past two seconds the ruin stops blocking, although the object itself is still there while it
    // fades.
    EXPECT_FALSE(site->GetComponent<Collider>());
    ASSERT_TRUE(obj);
    EXPECT_LT(site->sr()->GetColor().a, 1.f);
    // A bounce during the fade must neither keep the ruin alive nor break its removal.
    site->BounceEffect();  // a load handed in at the ruin
    Frames(50);            // 3.1 s
    EXPECT_FALSE(obj);
    EXPECT_EQ(gameEndChecks, 1);
}

// ---- The building area ------------------------------------------------------------------------

class BuildingAreaTest : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        TilemapManager* tm = MakeMap(40, 40);
        SceneObject* layer = SceneObject::Create("BuildingArea");
        // The area layer hangs under the same parent as the walkable layer, so both sit on one
        // grid.
        layer->transform().SetParent(tm->WalkableTilemap->transform().parent(), false);
        area = layer->AddComponent<Tilemap>();
        tm->BuildingAreaTilemap = area;
    }
    // Sets IsCompleted directly and skips construction. The painting happens in the first frame
    // afterwards, so the tile has to be set before that.
    CastleUnit* Castle(const std::string& tag, Vector2 at, TilePtr tile) {
        auto* c = MakeUnit<CastleUnit>(tag, at);
        c->IsCompleted = true;
        c->placementTile = std::move(tile);
        return c;
    }
    // The cells of x0..x1, y0..y1 that hold `tile` (none: that are empty).
    int Count(int x0, int x1, int y0, int y1, const TilePtr& tile) const {
        // Adds one for each match, since a bool counts as 0 or 1. Passing nullptr counts the empty
        // cells.
        int n = 0;
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y) n += area->GetTile({x, y, 0}) == tile;
        return n;
    }

    Tilemap* area = nullptr;
    // Both tiles share a sprite and differ in colour; the tests use them to tell which castle
    // painted a cell.
    TilePtr tileA = MakeTile("tiles/grass", {1, 0, 0, 1});
    TilePtr tileB = MakeTile("tiles/grass", {0, 0, 1, 1});
};

TEST_F(BuildingAreaTest, ACommandersCastlePaintsA17By17SquareCentredOnItsCell) {
    Castle("BlueUnit", {10.5f, 12.5f}, tileA);
    Castle("RedUnit", {30.5f, 30.5f}, tileB);
    Frames(1);
    // The castle stands in cell (10, 12) and reaches 8 cells each way: columns 2..18 and rows
    // 4..20, 17 of each.
    EXPECT_EQ(Count(2, 18, 4, 20, tileA), 17 * 17);
    EXPECT_EQ(Count(0, 39, 0, 39, tileA), 17 * 17) << "nothing outside the square";
    EXPECT_EQ(Count(0, 39, 0, 39, tileB), 0) << "opponents paint nothing";
}

TEST_F(BuildingAreaTest, TheSurvivorRepaintsTheOverlapWithItsOwnTile) {
    CastleUnit* a = Castle("BlueUnit", {10.5f, 10.5f}, tileA);
    Castle("BlueUnit", {20.5f, 10.5f}, tileB);  // squares overlap in columns 12..18
    Frames(1);
    // No frame runs after Death, so clearing and repainting must both be finished when the call
    // returns.
    a->Death();
    // The dead castle covered columns 2..18 and the survivor covers 12..28, which leaves columns
    // 2..11, ten of them, to be emptied.
    EXPECT_EQ(Count(2, 11, 2, 18, nullptr), 10 * 17) << "what only the dead castle covered";
    EXPECT_EQ(Count(12, 28, 2, 18, tileB), 17 * 17) << "the survivor's square is whole";
    EXPECT_EQ(Count(0, 39, 0, 39, tileA), 0);
}

TEST_F(BuildingAreaTest, AFallenOpponentCastleLeavesTheCommandersAreaPainted) {
    Castle("BlueUnit", {10.5f, 10.5f}, tileA);
    CastleUnit* foe = Castle("RedUnit", {14.5f, 10.5f}, nullptr);
    Frames(1);
    foe->Death();
    // The opponent's own square is cleared, then the commander's castle repaints its own.
    EXPECT_EQ(Count(2, 18, 2, 18, tileA), 17 * 17);
    // The opponent's square spans columns 6..22. The commander's repaint ends at column 18, so
    // 19..22 stay empty.
    EXPECT_EQ(Count(19, 22, 2, 18, nullptr), 4 * 17);
}

// ---- Production -------------------------------------------------------------------------------

class ProductionTest : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        // Steps of 0.25 s add up exactly in binary floats, so four of them make precisely one
        // production interval of 1 s.
        Frames(1, 0.25f);  // the match controller starts and registers the pools
    }
    // A finished castle that yields 10 plus 5 for each completed castle of the commander, once a
    // second.
    CastleUnit* Castle(const std::string& tag, Vector2 at) {
        auto* c = MakeUnit<CastleUnit>(tag, at);
        c->IsCompleted = true;
        c->BaseProductionAmount = 10;
        c->AddProductionAmount = 5;
        c->ProductionFrequency = 1.f;
        c->goldImagePrefab = ResourcePopUp::Template(ResourceType::gold);
        return c;
    }
    // The type decides the resource: the Knight barrack yields wood and the Goblin barrack meat, 3
    // for each completed castle.
    BarrackUnit* Barrack(const std::string& tag, Vector2 at, BarrackType type) {
        auto* b = MakeUnit<BarrackUnit>(tag, at);
        b->IsCompleted = true;
        b->barrackType = type;
        b->ProductionAmount = 3;
        b->ProductionFrequency = 1.f;
        b->woodImagePrefab = ResourcePopUp::Template(ResourceType::wood);
        b->meatImagePrefab = ResourcePopUp::Template(ResourceType::meat);
        return b;
    }
};

TEST_F(ProductionTest, TwoCastlesYieldTwentyEachAndAKnightBarrackSixWoodPerTick) {
    Castle("BlueUnit", {2, 2});
    Castle("BlueUnit", {9, 2});
    Barrack("BlueUnit", {2, 8}, BarrackType::Knight);
    Barrack("BlueUnit", {9, 8}, BarrackType::Goblin);
    Frames(1, 0.25f);  // started
    Audio::Get().ClearPlayed();
    Frames(3, 0.25f);
    EXPECT_TRUE(events["GoldProduction"].empty()) << "not before a whole interval";
    Frames(1, 0.25f);
    // Each castle yields 10 + 2 x 5 = 20 and announces it separately, hence two entries and 40
    // gold in total.
    EXPECT_EQ(events["GoldProduction"], (std::vector<int>{20, 20}));
    // The barrack yields 3 x 2 castles = 6.
    EXPECT_EQ(events["WoodProduction"], (std::vector<int>{6}));
    EXPECT_EQ(events["MeatProduction"], (std::vector<int>{6}));
    EXPECT_EQ(manager->GoldAmount, 40);
    EXPECT_EQ(manager->WoodAmount, 6);
    EXPECT_EQ(manager->MeatAmount, 6);
    // One sound for each of the four producing buildings.
    EXPECT_EQ(PlaysOf(CastleUnit::kProductionSound), 4);
    Frames(4, 0.25f);
    EXPECT_EQ(manager->GoldAmount, 80);
    EXPECT_EQ(manager->WoodAmount, 12);
}

TEST_F(ProductionTest, OpponentsNeverProduce) {
    for (const char* tag : {"RedUnit", "YellowUnit", "PurpleUnit"}) {
        Castle(tag, {2, 2});
        Barrack(tag, {2, 8}, BarrackType::Knight);
        Barrack(tag, {9, 8}, BarrackType::Goblin);
    }
    Castle("BlueUnit", {20, 20})->IsCompleted = false;  // counted by no one: a site
    // Ten seconds, about ten intervals, in which nothing may be announced or booked.
    Frames(40, 0.25f);
    EXPECT_TRUE(events["GoldProduction"].empty());
    EXPECT_TRUE(events["WoodProduction"].empty());
    EXPECT_TRUE(events["MeatProduction"].empty());
    EXPECT_EQ(manager->GoldAmount + manager->WoodAmount + manager->MeatAmount, 0);
}

TEST_F(ProductionTest, ABarrackWithoutACompletedCastleShowsPlusNothing) {
    Barrack("BlueUnit", {2, 8}, BarrackType::Knight);
    Castle("BlueUnit", {9, 2})->IsCompleted = false;
    Castle("BlueUnit", {15, 2})->IsDead = true;
    Frames(6, 0.25f);
    // The tick still happens and announces 0: neither the unfinished castle nor the dead one
    // counts, so the sum is 3 x 0.
    EXPECT_EQ(events["WoodProduction"], (std::vector<int>{0}));
    std::vector<std::string> texts;
    // Clones that are not active, such as pooled ones, are filtered out, so only labels on show
    // are collected.
    for (SceneObject* g : Engine::Get().FindAll("WoodCollection(Clone)", false))
        if (g->activeInTree())
            if (auto* label = g->FindInChildren<WorldText>()) texts.push_back(label->text);
    EXPECT_EQ(texts, (std::vector<std::string>{"+ 0"}));
}

TEST_F(ProductionTest, ACastleThatCompletesLateTicksAtOnce) {
    CastleUnit* site = Castle("BlueUnit", {2, 2});
    // Turns the finished castle of the helper back into a site with a building order.
    site->IsCompleted = false;
    site->CheckFrequency = 0.f;
    site->AssignBuildingProcess(std::make_shared<BuildingProcess>(nullptr));
    // Three seconds pass, three whole intervals, without any yield while the castle is under
    // construction.
    Frames(12, 0.25f);
    EXPECT_TRUE(events["GoldProduction"].empty());
    // Sets the progress directly instead of using workers; the check in the next frame then finds
    // the site complete.
    site->ProcessValue = 1.f;
    Frames(1, 0.25f);
    EXPECT_TRUE(site->IsCompleted);
    // Yield and completion fall in the same frame, because the interval ran out long ago. The
    // castle already counts itself.
    EXPECT_EQ(events["GoldProduction"], (std::vector<int>{15})) << "10 + 1 castle x 5";
}

TEST_F(ProductionTest, AMissingPopUpCostsOnlyThePicture) {
    BarrackUnit* b = Barrack("BlueUnit", {2, 8}, BarrackType::Knight);
    // No pool is registered under this key, so no pop-up can be fetched, yet the event and the
    // booking must still take place.
    b->woodImagePrefab = std::make_shared<Recipe>("NotAPoolKey", [](SceneObject&) {});
    Castle("BlueUnit", {9, 2});
    Frames(5, 0.25f);
    EXPECT_EQ(events["WoodProduction"], (std::vector<int>{3}));
    EXPECT_EQ(manager->WoodAmount, 3);
}

TEST_F(ProductionTest, PopUpsRiseAndGoBackOrAway) {
    Castle("BlueUnit", {2, 2})->ProductionFrequency = 5.f;
    Barrack("BlueUnit", {9, 8}, BarrackType::Knight)->ProductionFrequency = 5.f;
    // One frame to start and twenty of 0.25 s bring the first tick at 5 s. The long interval keeps
    // a second tick from adding pop-ups while the first ones are watched.
    Frames(21, 0.25f);
    auto live = [](const char* name) {
        int n = 0;
        for (SceneObject* g : Engine::Get().FindAll(name, false)) n += g->activeInTree();
        return n;
    };
    EXPECT_EQ(live("GoldCollection(Clone)"), 1);
    EXPECT_EQ(live("WoodCollection(Clone)"), 1);
    Frames(4, 0.25f);  // past 0.8 s
    EXPECT_EQ(live("GoldCollection(Clone)"), 0) << "the castle's pop-up is destroyed";
    EXPECT_EQ(live("WoodCollection(Clone)"), 0) << "the barrack's is back in the pool";
}

}  // namespace
