#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Manager/TilemapManager.h"
#include "Manager/UnitMarker.h"
#include "platform/BoxCollider.h"
#include "platform/CapsuleCollider.h"
#include "platform/CircleCollider.h"
#include "platform/SceneObject.h"
#include "platform/Grid.h"
#include "platform/PhysicsLayers.h"
#include "platform/Routine.h"
#include "platform/Tilemap.h"
#include "support/EngineFixture.h"

using namespace cf;

namespace {

// Stands in for the game's Unit: only the marker matters to the tile queries.
class FakeUnit : public Component, public UnitMarker {};

// A 10 x 10 map: ground everywhere, three empty obstacle layers, a building area over the
// lower-left 6 x 6 cells, an empty placement overlay.
class MapFixture : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        obstacles.clear();
        grid = SceneObject::Create("Grid");
        grid->AddComponent<Grid>();
        ground = Layer("Ground");
        for (int k = 0; k < 3; ++k) obstacles.push_back(Layer("Obstacle" + std::to_string(k)));
        area = Layer("BuildingArea");
        placement = Layer("Placement");
        Fill(ground, 0, 0, 10, 10);
        Fill(area, 0, 0, 6, 6);
    }

    Tilemap* Layer(const std::string& name) {
        SceneObject* g = SceneObject::Create(name);
        g->transform().SetParent(&grid->transform(), false);
        return g->AddComponent<Tilemap>();
    }
    static void Fill(Tilemap* map, int x0, int y0, int w, int h) {
        TilePtr t = MakeTile("tiles/grass");
        for (int x = x0; x < x0 + w; ++x)
            for (int y = y0; y < y0 + h; ++y) map->SetTile({x, y}, t);
    }

    // The manager as a match scene wires it; it starts (and builds its grid) on the next frame.
    TilemapManager* Manager(int obstacleLayers = 3) {
        TilemapManager* m = TilemapManager::Get();
        m->WalkableTilemap = ground;
        m->PlacementTilemap = placement;
        for (int k = 0; k < obstacleLayers; ++k) m->UnreachableTilemap.emplace_back(obstacles[k]);
        m->BuildingAreaTilemap = area;
        return m;
    }

    static SceneObject* Solid(const std::string& name, Vector2 at, Vector2 size, const char* layer) {
        SceneObject* g = SceneObject::Create(name);
        g->transform().SetPosition({at.x, at.y, 0});
        g->SetLayer(PhysicsLayers::Index(layer));
        g->AddComponent<BoxCollider>()->SetSize(size);
        return g;
    }

    SceneObject* grid = nullptr;
    Tilemap* ground = nullptr;
    std::vector<Tilemap*> obstacles;
    Tilemap* area = nullptr;
    Tilemap* placement = nullptr;
};

bool NodeWalkable(TilemapManager* m, IntVec3 cell) {
    Node* n = m->FindNode({cell.x + 0.5f, cell.y + 0.5f, 0});
    return n && n->IsWalkable;
}

}  // namespace

class TilemapManagerTest : public MapFixture {};

TEST_F(TilemapManagerTest, AnyObstacleTileBeatsTheGround) {
    for (int k = 0; k < 3; ++k) {
        SetUp();
        obstacles[static_cast<size_t>(k)]->SetTile({3, 3}, MakeTile("tiles/cliff"));
        TilemapManager* m = Manager();
        Frames(1);
        EXPECT_FALSE(m->CanWalkAtTile({3, 3})) << "layer " << k;
        EXPECT_FALSE(NodeWalkable(m, {3, 3})) << "layer " << k;
        EXPECT_FALSE(m->CanPlaceBuinding({3, 3})) << "layer " << k;
        EXPECT_TRUE(m->CanWalkAtTile({4, 3})) << "layer " << k;
        EXPECT_TRUE(m->CanPlaceBuinding({4, 3})) << "layer " << k;
    }
}

TEST_F(TilemapManagerTest, WaterIsOnlyTheThirdObstacleLayer) {
    obstacles[0]->SetTile({1, 1}, MakeTile("tiles/cliff"));
    obstacles[1]->SetTile({2, 2}, MakeTile("tiles/rock"));
    obstacles[2]->SetTile({3, 3}, MakeTile("tiles/water"));
    TilemapManager* m = Manager();
    EXPECT_FALSE(m->IsUnderWaterTile({1, 1}));
    EXPECT_FALSE(m->IsUnderWaterTile({2, 2}));
    EXPECT_TRUE(m->IsUnderWaterTile({3, 3}));
    EXPECT_FALSE(m->IsUnderWaterTile({4, 4}));
    // A map with fewer obstacle layers has no water at all.
    m->UnreachableTilemap.resize(2);
    EXPECT_FALSE(m->IsUnderWaterTile({3, 3}));
}

TEST_F(TilemapManagerTest, StructuresAndTreesBlockWalkingUntilRemovedAndRequeried) {
    struct Case {
        const char* layer;
        bool blocks;
    };
    std::vector<Case> cases = {{"Building", true},
                               {"Tree", true},
                               {"Default", false},
                               {"Unit", false},
                               {"Resource", false}};
    for (auto& tc : cases) {
        SetUp();
        // A 2 x 2 footprint over cells (4..5, 4..5).
        SceneObject* house = Solid("house", {5, 5}, {2, 2}, tc.layer);
        TilemapManager* m = Manager();
        Frames(1);
        for (IntVec3 c : {IntVec3{4, 4}, IntVec3{5, 5}}) {
            EXPECT_EQ(m->CanWalkAtTile(c), !tc.blocks) << tc.layer;
            EXPECT_EQ(NodeWalkable(m, c), !tc.blocks) << tc.layer;
        }
        // Touching the footprint's edge is not standing in it.
        EXPECT_TRUE(m->CanWalkAtTile({6, 5})) << tc.layer;
        EXPECT_TRUE(m->CanWalkAtTile({3, 4})) << tc.layer;

        Destroy(house);
        Frames(1);
        EXPECT_EQ(NodeWalkable(m, {4, 4}), !tc.blocks) << tc.layer << ": grid waits for a re-query";
        m->UpdateNodesOverMap();
        EXPECT_TRUE(NodeWalkable(m, {4, 4})) << tc.layer;
        EXPECT_TRUE(m->CanWalkAtTile({5, 5})) << tc.layer;
    }
}

TEST_F(TilemapManagerTest, AUnitsCellIsWalkableButNotPlaceable) {
    SceneObject* worker = SceneObject::Create("worker");
    worker->transform().SetPosition({2.5f, 2.2f, 0});
    worker->SetLayer(PhysicsLayers::Index("Unit"));
    worker->AddComponent<FakeUnit>();
    worker->AddComponent<CapsuleCollider>()->SetSize({0.4f, 0.8f});
    TilemapManager* m = Manager();
    Frames(1);
    EXPECT_TRUE(m->CanWalkAtTile({2, 2}));
    EXPECT_TRUE(NodeWalkable(m, {2, 2}));
    EXPECT_TRUE(m->IsPlaceAreaOverObstacle({2, 2}));
    EXPECT_FALSE(m->CanPlaceBuinding({2, 2}));
    EXPECT_TRUE(m->CanPlaceBuinding({3, 2}));
}

TEST_F(TilemapManagerTest, WhatBlocksPlacement) {
    struct Case {
        const char* name;
        std::function<void()> build;
        bool placeable;
    };
    std::vector<Case> cases = {
        {"free cell in the area", [] {}, true},
        {"tree without a unit component",
         [] {
             SceneObject* t = SceneObject::Create("tree");
             t->SetTag("Tree");
             t->transform().SetPosition({2.5f, 2.5f, 0});
             t->AddComponent<CircleCollider>()->SetRadius(0.3f);
         },
         false},
        {"trigger of a unit",
         [] {
             SceneObject* u = SceneObject::Create("sheep");
             u->transform().SetPosition({2.5f, 2.5f, 0});
             u->AddComponent<FakeUnit>();
             auto* c = u->AddComponent<CircleCollider>();
             c->SetRadius(0.2f);
             c->SetTrigger(true);
         },
         false},
        {"collider of a plain object",
         [] {
             SceneObject* g = SceneObject::Create("rock");
             g->transform().SetPosition({2.5f, 2.5f, 0});
             g->AddComponent<BoxCollider>();
         },
         true},
        {"unit standing in the next cell",
         [] {
             SceneObject* u = SceneObject::Create("unit");
             u->transform().SetPosition({1.5f, 2.5f, 0});
             u->AddComponent<FakeUnit>();
             u->AddComponent<CircleCollider>()->SetRadius(0.5f);
         },
         true},
    };
    for (auto& tc : cases) {
        SetUp();
        tc.build();
        TilemapManager* m = Manager();
        Frames(1);
        EXPECT_EQ(m->CanPlaceBuinding({2, 2}), tc.placeable) << tc.name;
    }
}

TEST_F(TilemapManagerTest, OutsideTheBuildingAreaOrTheMapNothingIsPlaceable) {
    TilemapManager* m = Manager();
    Frames(1);
    EXPECT_TRUE(m->CanPlaceBuinding({5, 5}));
    EXPECT_FALSE(m->CanPlaceBuinding({6, 5}));  // free ground, but no area tile
    EXPECT_TRUE(m->CanWalkAtTile({6, 5}));
    for (IntVec3 c : {IntVec3{-1, 0}, IntVec3{10, 3}, IntVec3{0, -1}}) {
        EXPECT_FALSE(m->CanWalkAtTile(c));
        EXPECT_FALSE(m->CanPlaceBuinding(c));
        EXPECT_EQ(m->FindNode({c.x + 0.5f, c.y + 0.5f, 0}), nullptr);
    }
}

// The walking test's box leaves 0.025 of a cell free at each side, the placement test's 0.05.
TEST_F(TilemapManagerTest, WalkingAndPlacementBoxesDiffer) {
    SceneObject* tree = Solid("tree", {2.515f, 4.5f}, {1, 1}, "Tree");
    tree->SetTag("Tree");
    TilemapManager* m = Manager();
    Frames(1);
    // The tree pokes 0.015 into cell 3: neither box reaches it.
    EXPECT_TRUE(m->CanWalkAtTile({3, 4}));
    tree->transform().SetPosition({2.54f, 4.5f, 0});  // 0.04 into cell 3
    Frames(1);
    EXPECT_FALSE(m->CanWalkAtTile({3, 4}));
    EXPECT_FALSE(m->IsPlaceAreaOverObstacle({3, 4}));
    tree->transform().SetPosition({2.56f, 4.5f, 0});  // 0.06 into cell 3
    Frames(1);
    EXPECT_TRUE(m->IsPlaceAreaOverObstacle({3, 4}));
}

TEST_F(TilemapManagerTest, SetTilePaintsTheOverlayRed) {
    TilemapManager* m = Manager();
    m->SetTile({7, 8});
    ASSERT_TRUE(placement->HasTile({7, 8}));
    EXPECT_EQ(placement->GetTile({7, 8})->sprite, "Image/PlacementTile");
    EXPECT_EQ(placement->GetColor({7, 8}), Color::Red());
    EXPECT_EQ(placement->GetTileFlags({7, 8}), TileFlags::None);
    EXPECT_FALSE(area->HasTile({7, 8}));
}

TEST_F(TilemapManagerTest, ForwardsPathQueriesToTheGridBuiltAtStart) {
    // A wall on x = 5 with a gap at y = 9.
    for (int y = 0; y < 9; ++y) obstacles[0]->SetTile({5, y}, MakeTile("tiles/cliff"));
    TilemapManager* m = Manager();
    EXPECT_EQ(m->pathFinding(), nullptr);
    Frames(1);
    ASSERT_NE(m->pathFinding(), nullptr);
    EXPECT_EQ(m->pathFinding()->Grid().Width(), 10);
    EXPECT_EQ(m->pathFinding()->Grid().Height(), 10);

    Node* n = m->FindNode({3.0f, 7.99f, 0});
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->ButtomX, 3);
    EXPECT_EQ(n->ButtomY, 7);

    std::vector<Node*> path = m->FindPath({1.5f, 1.5f, 0}, {8.5f, 1.5f, 0});
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back()->ButtomX, 8);
    EXPECT_EQ(path.back()->ButtomY, 1);
    bool throughGap = false;
    for (Node* step : path) {
        EXPECT_TRUE(step->IsWalkable);
        if (step->ButtomX == 5) throughGap = step->ButtomY == 9;
    }
    EXPECT_TRUE(throughGap);
    EXPECT_TRUE(m->CanReachDestination({1.5f, 1.5f, 0}, {8.5f, 1.5f, 0}));

    // Close the gap with a building and refresh only its footprint.
    Solid("wall", {5.5f, 9.5f}, {1, 1}, "Building");
    Frames(1);
    EXPECT_TRUE(m->CanReachDestination({1.5f, 1.5f, 0}, {8.5f, 1.5f, 0}));
    m->UpdateNodesInArea({5, 9, 0}, 1, 1);
    EXPECT_FALSE(m->CanReachDestination({1.5f, 1.5f, 0}, {8.5f, 1.5f, 0}));
}

namespace {
// Placement's order of events: the building appears, one frame passes, then the next physics
// step, then its footprint is re-queried.
class Placer : public Component {
public:
    TilemapManager* manager = nullptr;
    Routine Place() {
        SceneObject* b = SceneObject::Create("barracks");
        b->SetLayer(PhysicsLayers::Index("Building"));
        b->transform().SetPosition({2, 2, 0});
        b->AddComponent<BoxCollider>()->SetSize({2, 2});
        co_await NextFrame();
        co_await NextPhysicsStep();
        manager->UpdateNodesInArea({1, 1, 0}, 2, 2);
    }
};
}  // namespace

TEST_F(TilemapManagerTest, FootprintUpdateAfterAPhysicsStepSeesTheNewBuilding) {
    TilemapManager* m = Manager();
    Frames(1);
    EXPECT_TRUE(NodeWalkable(m, {1, 1}));
    auto* placer = SceneObject::Create("placer")->AddComponent<Placer>();
    placer->manager = m;
    placer->StartRoutine(placer->Place());
    Frames(3);
    for (IntVec3 c : {IntVec3{1, 1}, IntVec3{2, 1}, IntVec3{1, 2}, IntVec3{2, 2}})
        EXPECT_FALSE(NodeWalkable(m, c)) << c.x << "," << c.y;
    EXPECT_TRUE(NodeWalkable(m, {3, 3}));
}

TEST_F(TilemapManagerTest, AManagerMadeOnDemandAnswersNo) {
    TilemapManager* m = TilemapManager::Get();
    EXPECT_EQ(TilemapManager::Get(), m);
    Frames(1);
    EXPECT_FALSE(m->CanWalkAtTile({0, 0}));
    EXPECT_FALSE(m->CanPlaceBuinding({0, 0}));
    EXPECT_FALSE(m->IsUnderWaterTile({0, 0}));
    EXPECT_EQ(m->FindNode({0.5f, 0.5f, 0}), nullptr);
    EXPECT_TRUE(m->FindPath({0, 0, 0}, {1, 1, 0}).empty());
    EXPECT_FALSE(m->CanReachDestination({0, 0, 0}, {1, 1, 0}));
    m->UpdateNodesOverMap();
    m->UpdateNodesInArea({0, 0, 0}, 3, 3);
    m->SetTile({0, 0});
}
