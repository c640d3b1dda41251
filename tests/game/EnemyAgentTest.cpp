// The computer opponent on a small field built in code, with the real templates: switched off by
// None, the stage draw and lengths per difficulty, the army threshold and its aim, the inclusive
// army cap, the training time, the barrack with the most open ground, barracks lost while an
// order waits, sites near the castle (none without room, none past the map's edge) and the
// workers sent to them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Actions/ActionCatalog.h"
#include "EnemyAI/EnemyAgent.h"
#include "Manager/SettingsManager.h"
#include "Manager/TilemapManager.h"
#include "Unit/AI.h"
#include "Unit/BarrackUnit.h"
#include "Unit/CastleUnit.h"
#include "Unit/StructureCatalog.h"
#include "Unit/WorkerUnit.h"
#include "ZarnUtils/PlacementProcess.h"
#include "ZarnUtils/ZarnUtils.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Grid.h"
#include "platform/Random.h"
#include "platform/SceneObject.h"
#include "platform/Tile.h"
#include "platform/Tilemap.h"
#include "platform/Time.h"
#include "support/UnitFixture.h"

using namespace cf;

namespace {

// Ground over cells (0, 0) to (39, 39), one empty obstacle layer; the grid is built on the
// first frame. The agents check every 0.1 s.
class EnemyAgentTest : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        std::string error;
        ASSERT_TRUE(UnitCatalog::LoadAll(&error)) << error;
        ASSERT_TRUE(StructureCatalog::LoadAll(&error)) << error;
        ASSERT_TRUE(ActionCatalog::LoadAll(&StructureCatalog::Template, &error)) << error;
        SceneObject* grid = SceneObject::Create("Grid");
        grid->AddComponent<Grid>();
        auto layer = [grid](const char* name) {
            SceneObject* g = SceneObject::Create(name);
            g->transform().SetParent(&grid->transform(), false);
            return g->AddComponent<Tilemap>();
        };
        ground = layer("Ground");
        obstacle = layer("Obstacle");
        TilePtr grass = MakeTile("tiles/grass");
        for (int x = 0; x < kSize; ++x)
            for (int y = 0; y < kSize; ++y) ground->SetTile({x, y}, grass);
        tilemap = TilemapManager::Get();
        tilemap->WalkableTilemap = ground;
        tilemap->UnreachableTilemap.emplace_back(obstacle);
        settings = SettingsManager::Get();
    }
    void TearDown() override {
        ActionCatalog::Clear();
        StructureCatalog::Clear();
        UnitFixture::TearDown();
    }

    void Difficulty(EnemyType red, EnemyType yellow = EnemyType::None) {
        settings->enemyTypes = {EnemyType::Player, red, yellow, EnemyType::None};
    }
    static SceneObject* Make(const RecipePtr& recipe, Vector2 at) {
        return recipe ? recipe->Clone({at.x, at.y, 0}) : nullptr;
    }
    static CastleUnit* Castle(const std::string& side, Vector2 at) {
        SceneObject* g = Make(StructureCatalog::Template("castle", side), at);
        return g ? g->GetComponent<CastleUnit>() : nullptr;
    }
    static BarrackUnit* Barrack(const std::string& side, Vector2 at) {
        SceneObject* g = Make(StructureCatalog::Template("barracks", side), at);
        return g ? g->GetComponent<BarrackUnit>() : nullptr;
    }
    static HumanoidUnit* Soldier(const std::string& side, Vector2 at) {
        SceneObject* g = Make(UnitCatalog::Template("warrior", side), at);
        return g ? g->GetComponent<HumanoidUnit>() : nullptr;
    }
    static std::shared_ptr<EnemyAIStageSO> Stage(float length, const char* building,
                                                 std::vector<const char*> units = {},
                                                 const std::string& side = "Red") {
        auto s = std::make_shared<EnemyAIStageSO>();
        s->StageExistTimer = length;
        s->BuildingAction = ActionCatalog::Building(building, side);
        for (const char* u : units) s->TrainingActions.push_back(ActionCatalog::Training(u, side));
        return s;
    }
    static EnemyAgent* Agent(EnemyColor colour, std::vector<EnemyAIStageSOPtr> stages) {
        SceneObject* g = SceneObject::Create("EnemyAgent");
        auto* agent = g->AddComponent<EnemyAgent>();
        agent->enemyColor = colour;
        agent->EnemyAIStages = std::move(stages);
        agent->EnemyCheckFrequency = 0.1f;
        agent->EnemyRefillFrequency = 0.1f;
        return agent;
    }
    static std::vector<StructureUnit*> Sites(const std::string& side) {
        std::vector<StructureUnit*> out;
        for (StructureUnit* s : Engine::Get().FindAllOfType<StructureUnit>())
            if (s->IsUnderConstruction() && s->HasTag(side)) out.push_back(s);
        return out;
    }
    static int Count(const std::string& name) {
        int n = 0;
        for (HumanoidUnit* h : Engine::Get().FindAllOfType<HumanoidUnit>())
            if (h->sceneObject()->name() == name && !h->IsDead) ++n;
        return n;
    }
    // Runs frames of 0.1 s until `done` or `seconds` have passed; the time it took.
    template <class F>
    static float RunUntil(F done, float seconds) {
        const float start = Time::time();
        while (!done() && Time::time() - start < seconds) Frames(1, 0.1f);
        return Time::time() - start;
    }

    static constexpr int kSize = 40;
    Tilemap* ground = nullptr;
    Tilemap* obstacle = nullptr;
    TilemapManager* tilemap = nullptr;
    SettingsManager* settings = nullptr;
};

TEST_F(EnemyAgentTest, NoneSwitchesTheAgentOffAndTheOtherColourPlaysItsOwnDifficulty) {
    Difficulty(EnemyType::None, EnemyType::Hard);
    Castle("Red", {10, 10});
    Castle("Yellow", {28, 28});
    EnemyAgent* red = Agent(EnemyColor::Red, {Stage(40, "barracks", {}, "Red")});
    EnemyAgent* yellow = Agent(EnemyColor::Yellow, {Stage(40, "barracks", {}, "Yellow")});
    // Purple has no entry and no castle: off, and silent about the castle.
    EnemyAgent* purple = Agent(EnemyColor::Purple, {Stage(40, "barracks", {}, "Purple")});
    settings->enemyTypes.pop_back();
    Frames(3);
    EXPECT_FALSE(red->sceneObject()->activeFlag());
    EXPECT_FALSE(purple->sceneObject()->activeFlag());
    EXPECT_TRUE(Sites("RedUnit").empty());
    EXPECT_FALSE(Debug::Contains("Not Found Castle."));
    EXPECT_TRUE(yellow->sceneObject()->activeFlag());
    EXPECT_EQ(yellow->GetEnemyType(), EnemyType::Hard);
    ASSERT_EQ(Sites("YellowUnit").size(), 1u);
    EXPECT_EQ(yellow->currentStageStructure.get(), Sites("YellowUnit")[0]);
    // A list without the colour's entry counts as None.
    settings->enemyTypes = {EnemyType::Player, EnemyType::Hard};
    EXPECT_EQ(yellow->GetEnemyType(), EnemyType::None);
    EXPECT_EQ(red->GetEnemyType(), EnemyType::Hard);
}

TEST_F(EnemyAgentTest, FactorsOfEachDifficulty) {
    struct Row {
        EnemyType type;
        float stage, training;
        int cap;
    };
    const Row rows[] = {{EnemyType::Easy, 1.f, 1.5f, 20},
                        {EnemyType::Medium, 0.75f, 1.f, 30},
                        {EnemyType::Hard, 0.5f, 0.5f, 40},
                        {EnemyType::None, 1.f, 1.f, 20},
                        {EnemyType::Player, 1.f, 1.f, 20}};
    for (const Row& r : rows) {
        EXPECT_EQ(EnemyAgent::StageExistParamter(r.type), r.stage);
        EXPECT_EQ(EnemyAgent::TrainingParamter(r.type), r.training);
        EXPECT_EQ(EnemyAgent::ArmyCap(r.type), r.cap);
    }
}

TEST_F(EnemyAgentTest, OneStageIsDrawnEveryTimeAndTwoEachAboutHalfOfTheTime) {
    Difficulty(EnemyType::Easy);
    EnemyAgent* agent = Agent(EnemyColor::Red, {Stage(40, "barracks")});
    agent->GetRandomStage();
    for (int k = 0; k < 20; ++k) {
        agent->GetRandomStage();
        EXPECT_EQ(agent->currentStage, agent->EnemyAIStages[0]);
    }
    agent->EnemyAIStages.push_back(Stage(30, "archery"));
    int first = 0;
    constexpr int kDraws = 400;
    for (int k = 0; k < kDraws; ++k) {
        agent->GetRandomStage();
        if (agent->currentStage == agent->EnemyAIStages[0]) ++first;
    }
    EXPECT_GT(first, kDraws * 4 / 10);
    EXPECT_LT(first, kDraws * 6 / 10);
}

// The stage carried out ends once its site is complete and the length drawn for the next stage
// has passed; at the latest 60 s after it was carried out.
TEST_F(EnemyAgentTest, StageLengthsFollowTheDifficultyAndAnUnfinishedSiteEndsItsStageAt60s) {
    struct Case {
        EnemyType type;
        bool complete;
        float ends;
    };
    const Case cases[] = {{EnemyType::Hard, true, 20.f},
                          {EnemyType::Medium, true, 30.f},
                          {EnemyType::Easy, true, 40.f},
                          {EnemyType::Hard, false, 60.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        TearDown();
        SetUp();
        Difficulty(c.type);
        Castle("Red", {10, 10});
        EnemyAgent* agent = Agent(EnemyColor::Red, {Stage(40, "barracks")});
        Frames(1, 0.1f);
        const float carriedOut = agent->lastCheckTimer;
        ASSERT_TRUE(agent->currentStageStructure);
        // No worker builds here: the test finishes the site, or leaves it a site.
        if (c.complete) agent->currentStageStructure->IsCompleted = true;
        RunUntil([&] { return agent->lastCheckTimer != carriedOut; }, 90.f);
        EXPECT_NEAR(agent->lastCheckTimer - carriedOut, c.ends, 0.15f);
    }
}

TEST_F(EnemyAgentTest, NineSoldiersWaitTheTenthStartsTheAttackAtTheNextRefill) {
    Difficulty(EnemyType::Hard);
    Castle("Red", {30, 30});
    HumanoidUnit* far = Soldier("Blue", {4, 4});
    HumanoidUnit* near = Soldier("Blue", {8, 8});
    std::vector<HumanoidUnit*> red;
    for (int k = 0; k < 9; ++k)
        red.push_back(
            Soldier("Red", {26.f + static_cast<float>(k % 3), 24.f + static_cast<float>(k / 3)}));
    EnemyAgent* agent = Agent(EnemyColor::Red, {Stage(40, "barracks")});
    Frames(5, 0.1f);
    EXPECT_TRUE(agent->ActiveArmy.empty());
    EXPECT_EQ(agent->ArmyAmount, 10);
    red.push_back(Soldier("Red", {29, 24}));
    Frames(3, 0.1f);
    ASSERT_EQ(agent->ActiveArmy.size(), 10u);
    // The whole army goes for the commander's unit nearest to the castle.
    for (HumanoidUnit* h : red) EXPECT_EQ(h->Target.get(), near);
    // A nearer one appears: the next check re-aims every member at it.
    HumanoidUnit* nearer = Soldier("Blue", {20, 20});
    Frames(2, 0.1f);
    for (HumanoidUnit* h : red) EXPECT_EQ(h->Target.get(), nearer);
    EXPECT_NE(far, nullptr);
}

TEST_F(EnemyAgentTest, TheArmyCapIsInclusive) {
    for (int living : {20, 21}) {
        SCOPED_TRACE(living);
        TearDown();
        SetUp();
        Difficulty(EnemyType::Easy);
        Castle("Red", {20, 20});
        Barrack("Red", {8, 30});
        // The soldiers stand apart from the castle and the barrack; workers count as units.
        for (int k = 0; k < living; ++k)
            Soldier("Red", {2.f + static_cast<float>(k % 10), 2.f + static_cast<float>(k / 10)});
        EnemyAgent* agent = Agent(EnemyColor::Red, {Stage(40, "tower", {"warrior"})});
        Frames(3, 0.1f);
        EXPECT_EQ(agent->activeUnitsInGround(), living);
        EXPECT_EQ(agent->IsTraining, living <= 20);
        EXPECT_EQ(agent->m_TrainingActions.size(), living <= 20 ? 0u : 1u);
    }
}

TEST_F(EnemyAgentTest, TheQueueHoldsNoMoreOrdersThanTheArmyCap) {
    for (EnemyType type : {EnemyType::Easy, EnemyType::Hard}) {
        SCOPED_TRACE(static_cast<int>(type));
        TearDown();
        SetUp();
        Difficulty(type);
        BarrackUnit* b = Barrack("Red", {8, 30});
        EnemyAgent* agent = Agent(EnemyColor::Red, {Stage(40, "tower")});
        const int cap = EnemyAgent::ArmyCap(type);
        for (int k = 0; k < cap + 5; ++k)
            agent->AddTrainingAction(ActionCatalog::Training("warrior", "Red"), b);
        EXPECT_EQ(agent->m_TrainingActions.size(), static_cast<size_t>(cap));
        EXPECT_EQ(agent->m_TrainingBarracks.size(), static_cast<size_t>(cap));
        agent->AddTrainingAction(ActionCatalog::Training("warrior", "Red"), nullptr);
        EXPECT_EQ(agent->m_TrainingActions.size(), static_cast<size_t>(cap));
    }
}

TEST_F(EnemyAgentTest, TrainingTakesTheSharedTimeRuleTimesTheDifficultysFactor) {
    // A shaman, of base time 20: Hard with two barracks 16 x 0.5, Easy with one 20 x 1.5.
    struct Case {
        EnemyType type;
        int barracks;
        float seconds;
    };
    const Case cases[] = {{EnemyType::Hard, 2, 8.f}, {EnemyType::Easy, 1, 30.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        TearDown();
        SetUp();
        Difficulty(c.type);
        Castle("Red", {20, 20});
        for (int k = 0; k < c.barracks; ++k)
            Barrack("Red", {8.f + 20.f * static_cast<float>(k), 32});
        EnemyAgent* agent = Agent(EnemyColor::Red, {Stage(40, "tower")});
        Frames(1, 0.1f);
        EXPECT_EQ(agent->FindBarracksCount(), c.barracks);
        BarrackUnit* b = nullptr;
        ASSERT_TRUE(agent->SelectTrainingBarrack(b));
        TrainingActionSOPtr shaman = ActionCatalog::Training("shaman", "Red");
        ASSERT_EQ(shaman->TrainingTime(), 20.f);
        const int before = Count("RedShaman(Clone)");
        agent->AddTrainingAction(shaman, b);
        const float took = RunUntil([&] { return Count("RedShaman(Clone)") > before; }, 120.f);
        EXPECT_NEAR(took, c.seconds, 0.15f);
        EXPECT_EQ(Count("RedShaman(Clone)"), before + 1);
        EXPECT_FALSE(agent->IsTraining);
    }
}

TEST_F(EnemyAgentTest, TheBarrackWithTheMostOpenGroundTrainsTheStagesUnits) {
    Difficulty(EnemyType::Medium);
    Castle("Red", {20, 20});
    BarrackUnit* crowded = Barrack("Red", {8, 30});
    BarrackUnit* open = Barrack("Red", {30, 8});
    // Three obstacle cells within two cells of the first barrack's cell.
    Node* at = nullptr;
    Frames(1, 0.1f);
    at = tilemap->FindNode(crowded->transform().position());
    ASSERT_TRUE(at);
    for (IntVec3 d : {IntVec3{-2, 2, 0}, IntVec3{2, 2, 0}, IntVec3{-2, 1, 0}})
        obstacle->SetTile({at->ButtomX + d.x, at->ButtomY + d.y, 0}, MakeTile("tiles/grass"));
    tilemap->UpdateNodesOverMap();
    EnemyAgent* agent = Agent(EnemyColor::Red, {Stage(40, "tower", {"warrior", "archer"})});
    BarrackUnit* chosen = nullptr;
    ASSERT_TRUE(agent->SelectTrainingBarrack(chosen));
    EXPECT_EQ(chosen, open);
    Frames(1, 0.1f);
    // One order may be under way already; its barrack stays queued until it is done.
    EXPECT_EQ(agent->m_TrainingActions.size() + (agent->IsTraining ? 1u : 0u), 2u);
    ASSERT_EQ(agent->m_TrainingBarracks.size(), 2u);
    for (const Ref<StructureUnit>& b : agent->m_TrainingBarracks) EXPECT_EQ(b.get(), open);

    // Ground cleared round the first and the second crowded instead: the first wins.
    obstacle->ClearAllTiles();
    at = tilemap->FindNode(open->transform().position());
    ASSERT_TRUE(at);
    for (IntVec3 d : {IntVec3{-2, 2, 0}, IntVec3{2, 2, 0}, IntVec3{-2, 1, 0}})
        obstacle->SetTile({at->ButtomX + d.x, at->ButtomY + d.y, 0}, MakeTile("tiles/grass"));
    tilemap->UpdateNodesOverMap();
    ASSERT_TRUE(agent->SelectTrainingBarrack(chosen));
    EXPECT_EQ(chosen, crowded);

    // A barrack off the grid has no ground around it at all.
    BarrackUnit* outside = Barrack("Red", {-30, -30});
    crowded->IsDead = true;
    ASSERT_TRUE(agent->SelectTrainingBarrack(chosen));
    EXPECT_EQ(chosen, open);
    EXPECT_NE(outside, nullptr);

    // No living, finished barrack: false and none.
    open->IsDead = true;
    outside->IsDead = true;
    EXPECT_FALSE(agent->SelectTrainingBarrack(chosen));
    EXPECT_EQ(chosen, nullptr);
}

// Orders a0 at b0, a1 at b1, a2 at b1. b0 falls while a0 waits: a0 comes out of b1 and a1,
// whose place a0 took, is dropped; a2 follows at b1. The queues end empty together.
TEST_F(EnemyAgentTest, ABarrackLostWhileAnOrderWaitsKeepsTheQueuesInStep) {
    Difficulty(EnemyType::Hard);
    Castle("Red", {20, 20});
    BarrackUnit* b0 = Barrack("Red", {8, 30});
    BarrackUnit* b1 = Barrack("Red", {30, 8});
    EnemyAgent* agent = Agent(EnemyColor::Red, {Stage(40, "tower")});
    Frames(1, 0.1f);
    agent->AddTrainingAction(ActionCatalog::Training("warrior", "Red"), b0);
    agent->AddTrainingAction(ActionCatalog::Training("archer", "Red"), b1);
    agent->AddTrainingAction(ActionCatalog::Training("lancer", "Red"), b1);
    Frames(1, 0.1f);
    ASSERT_TRUE(agent->IsTraining);
    Destroy(b0->sceneObject());
    RunUntil([&] { return !agent->IsQueueVaild() && !agent->IsTraining; }, 200.f);
    EXPECT_TRUE(agent->m_TrainingActions.empty());
    EXPECT_TRUE(agent->m_TrainingBarracks.empty());
    EXPECT_EQ(Count("RedWarrior(Clone)"), 1);
    EXPECT_EQ(Count("RedArcher(Clone)"), 0);
    EXPECT_EQ(Count("RedLancer(Clone)"), 1);
    // Every new unit came out next to b1.
    for (const char* name : {"RedWarrior(Clone)", "RedLancer(Clone)"})
        for (HumanoidUnit* h : Engine::Get().FindAllOfType<HumanoidUnit>())
            if (h->sceneObject()->name() == name) {
                EXPECT_LT(Vector3::Distance(h->transform().position(), b1->transform().position()),
                          4.f);
            }

    // Every barrack gone: the orders left are dropped, nothing is trained, nothing is stuck.
    agent->AddTrainingAction(ActionCatalog::Training("warrior", "Red"), b1);
    agent->AddTrainingAction(ActionCatalog::Training("warrior", "Red"), b1);
    Frames(2, 0.1f);
    ASSERT_TRUE(agent->IsTraining);
    Destroy(b1->sceneObject());
    RunUntil([&] { return !agent->IsTraining; }, 60.f);
    EXPECT_FALSE(agent->IsTraining);
    EXPECT_FALSE(agent->IsQueueVaild());
    EXPECT_TRUE(agent->m_TrainingActions.empty());
    EXPECT_EQ(Count("RedWarrior(Clone)"), 1);
}

TEST_F(EnemyAgentTest, SitesGoWithinSixCellsOfTheCastleAndTheWorkersBuildThem) {
    Difficulty(EnemyType::Hard);
    CastleUnit* castle = Castle("Red", {20, 20});
    auto* worker =
        Make(UnitCatalog::Template("worker", "Red"), {16, 16})->GetComponent<WorkerUnit>();
    auto* second =
        Make(UnitCatalog::Template("worker", "Red"), {24, 14})->GetComponent<WorkerUnit>();
    EnemyAgent* agent = Agent(EnemyColor::Red, {Stage(40, "barracks")});
    Frames(1, 0.1f);
    ASSERT_EQ(agent->Workers.size(), 2u);
    StructureUnit* site = agent->currentStageStructure.get();
    ASSERT_TRUE(site);
    EXPECT_TRUE(site->HasTag("RedUnit"));
    const Vector3 d = site->transform().position() - castle->transform().position();
    EXPECT_LE(std::abs(d.x), 6.f);
    EXPECT_LE(std::abs(d.y), 6.f);
    EXPECT_FALSE(agent->m_PlacementGrid.empty());
    EXPECT_LE(agent->m_PlacementGrid.size(), 169u);
    // The workers are sent 1.2 s later and build the site to completion.
    Frames(10, 0.1f);
    EXPECT_EQ(worker->Target.get(), nullptr);
    EXPECT_EQ(second->Target.get(), nullptr);
    Frames(4, 0.1f);
    for (WorkerUnit* w : {worker, second}) {
        EXPECT_EQ(w->Target.get(), site);
        EXPECT_EQ(w->currentTask, WorkerTask::Building);
    }
    // Still walking: the site's progress starts only when a worker has arrived.
    EXPECT_FALSE(site->HasAssignedWorker());
    EXPECT_EQ(site->ProcessValue, 0.f);
    // Two workers finish a site in some 30 s, well inside the stage's 60 s.
    RunUntil([&] { return site->IsCompleted; }, 55.f);
    EXPECT_TRUE(site->IsCompleted);
    // The grid was built before the site went down; its footprint was relearnt after it.
    int blocked = 0;
    for (const IntVec3& cell : PlacementProcess::Footprint(*agent->EnemyAIStages[0]->BuildingAction,
                                                           site->transform().position()))
        if (Node* n = tilemap->FindNode(
                Vector3(static_cast<float>(cell.x) + 0.5f, static_cast<float>(cell.y) + 0.5f, 0.f)))
            blocked += n->IsWalkable ? 0 : 1;
    EXPECT_GT(blocked, 0);
}

TEST_F(EnemyAgentTest, NoFreePointNearTheCastlePlacesNothingLogsNothingAndStillQueuesUnits) {
    Difficulty(EnemyType::Hard);
    // Obstacles everywhere within ten cells of the castle.
    for (int x = 10; x <= 30; ++x)
        for (int y = 10; y <= 30; ++y) obstacle->SetTile({x, y}, MakeTile("tiles/grass"));
    Castle("Red", {20, 20});
    BarrackUnit* barrack = Barrack("Red", {34, 34});
    EnemyAgent* agent = Agent(EnemyColor::Red, {Stage(40, "barracks", {"warrior", "archer"})});
    const size_t lines = Debug::Lines().size();
    Frames(1, 0.1f);
    EXPECT_TRUE(Sites("RedUnit").empty());
    EXPECT_FALSE(agent->currentStageStructure);
    EXPECT_TRUE(agent->m_PlacementGrid.empty());
    EXPECT_EQ(Debug::Lines().size(), lines);
    EXPECT_EQ(agent->m_TrainingActions.size() + (agent->IsTraining ? 1u : 0u), 2u);
    for (const Ref<StructureUnit>& b : agent->m_TrainingBarracks) EXPECT_EQ(b.get(), barrack);
}

TEST_F(EnemyAgentTest, NoSiteIsPlacedPastTheMapsEdge) {
    Difficulty(EnemyType::Hard);
    // The castle at the corner: most of the square around it has no ground.
    CastleUnit* castle = Castle("Red", {2, 2});
    EnemyAgent* agent = Agent(EnemyColor::Red, {Stage(40, "barracks")});
    Frames(1, 0.1f);
    ASSERT_FALSE(agent->m_PlacementGrid.empty());
    const BuildingActionSO& action = *agent->EnemyAIStages[0]->BuildingAction;
    for (const Vector3& p : agent->m_PlacementGrid)
        for (const IntVec3& cell : PlacementProcess::Footprint(action, p))
            EXPECT_TRUE(ground->HasTile(cell)) << cell.x << "," << cell.y;
    EXPECT_NE(castle, nullptr);
}

TEST_F(EnemyAgentTest, WithoutACastleOrAPlanTheAgentDoesNothingAndNeverFails) {
    Difficulty(EnemyType::Hard, EnemyType::Hard);
    settings->enemyTypes[3] = EnemyType::Hard;
    // A stage without a building still queues its units.
    Castle("Purple", {30, 8});
    BarrackUnit* purpleBarrack = Barrack("Purple", {34, 20});
    auto buildingless = Stage(40, "barracks", {"warrior", "archer"}, "Purple");
    buildingless->BuildingAction = nullptr;
    EnemyAgent* noBuilding = Agent(EnemyColor::Purple, {buildingless});
    EnemyAgent* homeless = Agent(EnemyColor::Red, {Stage(40, "barracks")});
    Castle("Yellow", {20, 20});
    EnemyAgent* planless = Agent(EnemyColor::Yellow, {});
    Frames(1, 0.1f);
    EXPECT_TRUE(Debug::Contains("Not Found Castle."));
    EXPECT_EQ(homeless->EnemyAIFindTarget(), nullptr);
    Soldier("Blue", {5, 5});
    Frames(700, 0.1f);
    EXPECT_TRUE(Sites("RedUnit").empty());
    EXPECT_TRUE(Sites("YellowUnit").empty());
    EXPECT_FALSE(planless->currentStage);
    EXPECT_NE(planless->EnemyAIFindTarget(), nullptr);
    EXPECT_TRUE(Sites("PurpleUnit").empty());
    EXPECT_FALSE(noBuilding->currentStageStructure);
    EXPECT_GE(Count("PurpleWarrior(Clone)"), 1);
    EXPECT_NE(purpleBarrack, nullptr);
}

}  // namespace
