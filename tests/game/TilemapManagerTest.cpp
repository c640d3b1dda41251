/*
 * Checks how the map answers whether a cell can be walked on, built on or reached, using small
 * layered tile maps made in code. A test lays out tiles and colliders, hands the layers to the
 * manager and runs a frame, in which the manager builds its node grid; node and path queries need
 * that frame. Cell queries look at the tiles and colliders as they are now, while nodes keep their
 * last answer until the whole map or an area is refreshed. The closing randomized test compares
 * both kinds of answer, and checks reachability against a plain flood fill.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Manager/TilemapManager.h"
#include "Manager/UnitMarker.h"
#include "platform/BoxCollider.h"
#include "platform/CapsuleCollider.h"
#include "platform/CircleCollider.h"
#include "platform/Grid.h"
#include "platform/PhysicsLayers.h"
#include "platform/Routine.h"
#include "platform/SceneObject.h"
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
    // Some tests call this again inside a loop to get a new map for each case, so it must leave
    // nothing of the previous map behind.
    void SetUp() override {
        EngineTest::SetUp();
        // Without this a repeated set-up would append to the old pointers, and obstacles[0..2]
        // would still name the layers of the previous map.
        obstacles.clear();
        grid = SceneObject::Create("Grid");
        grid->AddComponent<Grid>();
        ground = Layer("Ground");
        for (int k = 0; k < 3; ++k) obstacles.push_back(Layer("Obstacle" + std::to_string(k)));
        area = Layer("BuildingArea");
        placement = Layer("Placement");
        Fill(ground, 0, 0, 10, 10);
        // Covers columns and rows 0..5, so (5, 5) is the last cell that can be built on and (6, 5)
        // is plain ground.
        Fill(area, 0, 0, 6, 6);
    }

    // Layers are children of the Grid object and so share its position, rotation and cell size,
    // which the randomized test changes.
    Tilemap* Layer(const std::string& name) {
        SceneObject* g = SceneObject::Create(name);
        g->transform().SetParent(&grid->transform(), false);
        return g->AddComponent<Tilemap>();
    }
    // Fills w columns and h rows starting at (x0, y0); the cells share one tile object.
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
        // The order matters, because the third entry is the water layer. The entries are appended,
        // so this should run once for each set-up.
        for (int k = 0; k < obstacleLayers; ++k) m->UnreachableTilemap.emplace_back(obstacles[k]);
        m->BuildingAreaTilemap = area;
        return m;
    }

    // `at` is the centre of the box: size 2 x 2 at {5, 5} spans 4..6 on both axes and so covers
    // cells 4 and 5. Only the layer is set, not a tag.
    static SceneObject* Solid(const std::string& name, Vector2 at, Vector2 size,
                              const char* layer) {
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

// Reads the stored node and not the live map. Adding 0.5 gives the cell's centre only on an
// unrotated grid of 1 x 1 cells at the origin. A cell without a node counts as not walkable.
bool NodeWalkable(TilemapManager* m, IntVec3 cell) {
    Node* n = m->FindNode({cell.x + 0.5f, cell.y + 0.5f, 0});
    return n && n->IsWalkable;
}

}  // namespace

class TilemapManagerTest : public MapFixture {};

TEST_F(TilemapManagerTest, AnyObstacleTileBeatsTheGround) {
    for (int k = 0; k < 3; ++k) {
        // Each round starts from a new map, so the cliff lies on one obstacle layer at a time.
        SetUp();
        obstacles[static_cast<size_t>(k)]->SetTile({3, 3}, MakeTile("tiles/cliff"));
        TilemapManager* m = Manager();
        Frames(1);
        EXPECT_FALSE(m->CanWalkAtTile({3, 3})) << "layer " << k;
        EXPECT_FALSE(NodeWalkable(m, {3, 3})) << "layer " << k;
        EXPECT_FALSE(m->CanPlaceBuinding({3, 3})) << "layer " << k;
        // The neighbour shows that the obstacle closes its own cell only.
        EXPECT_TRUE(m->CanWalkAtTile({4, 3})) << "layer " << k;
        EXPECT_TRUE(m->CanPlaceBuinding({4, 3})) << "layer " << k;
    }
}

TEST_F(TilemapManagerTest, WaterIsOnlyTheThirdObstacleLayer) {
    obstacles[0]->SetTile({1, 1}, MakeTile("tiles/cliff"));
    obstacles[1]->SetTile({2, 2}, MakeTile("tiles/rock"));
    obstacles[2]->SetTile({3, 3}, MakeTile("tiles/water"));
    TilemapManager* m = Manager();
    // No frame has run yet: the water query reads the tile layer directly and does not need the
    // node grid.
    EXPECT_FALSE(m->IsUnderWaterTile({1, 1}));
    EXPECT_FALSE(m->IsUnderWaterTile({2, 2}));
    EXPECT_TRUE(m->IsUnderWaterTile({3, 3}));
    EXPECT_FALSE(m->IsUnderWaterTile({4, 4}));
    // A map with fewer obstacle layers has no water at all.
    m->UnreachableTilemap.resize(2);
    // The water tile is still in its tilemap, but the manager no longer lists a third layer to
    // look in.
    EXPECT_FALSE(m->IsUnderWaterTile({3, 3}));
}

TEST_F(TilemapManagerTest, StructuresAndTreesBlockWalkingUntilRemovedAndRequeried) {
    // `blocks` tells whether a collider on that physics layer closes the cells it covers to
    // walking.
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
        // The box starts at x = 4, exactly the right border of cell 3, and so leaves that cell
        // free.
        EXPECT_TRUE(m->CanWalkAtTile({3, 4})) << tc.layer;

        Destroy(house);
        Frames(1);
        // The house is gone, but the node still holds the answer from when the grid was built.
        EXPECT_EQ(NodeWalkable(m, {4, 4}), !tc.blocks) << tc.layer << ": grid waits for a re-query";
        // Asks again for the whole map; only now do the nodes under the former house open.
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
    // The capsule spans x 2.3..2.7, so it stays clear of cell (3, 2), which is checked as
    // placeable below.
    worker->AddComponent<CapsuleCollider>()->SetSize({0.4f, 0.8f});
    TilemapManager* m = Manager();
    Frames(1);
    EXPECT_TRUE(m->CanWalkAtTile({2, 2}));
    EXPECT_TRUE(NodeWalkable(m, {2, 2}));
    // The unit is what prevents building here; the ground and the building area would both allow
    // it.
    EXPECT_TRUE(m->IsPlaceAreaOverObstacle({2, 2}));
    EXPECT_FALSE(m->CanPlaceBuinding({2, 2}));
    EXPECT_TRUE(m->CanPlaceBuinding({3, 2}));
}

TEST_F(TilemapManagerTest, WhatBlocksPlacement) {
    // `build` puts the object on the map, and `placeable` is the answer expected for cell (2, 2).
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
             // The tag alone makes this a blocker, as the object has neither a unit component nor
             // the Tree physics layer.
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
             // A trigger does not push anything away, but for placement it counts like a solid
             // collider.
             c->SetTrigger(true);
         },
         false},
        {"collider of a plain object",
         [] {
             SceneObject* g = SceneObject::Create("rock");
             g->transform().SetPosition({2.5f, 2.5f, 0});
             // Neither a unit nor tagged as a tree, so its collider does not matter to placement.
             g->AddComponent<BoxCollider>();
         },
         true},
        {"unit standing in the next cell",
         [] {
             SceneObject* u = SceneObject::Create("unit");
             u->transform().SetPosition({1.5f, 2.5f, 0});
             u->AddComponent<FakeUnit>();
             // The circle reaches exactly to x = 2.0, while the tested box of cell (2, 2) starts
             // at 2.05.
             u->AddComponent<CircleCollider>()->SetRadius(0.5f);
         },
         true},
    };
    for (auto& tc : cases) {
        SetUp();
        // Has to follow SetUp, which starts the new map that the object is placed on.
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
    // One cell beyond the left, right and lower border; the map's columns and rows run from 0 to
    // 9.
    for (IntVec3 c : {IntVec3{-1, 0}, IntVec3{10, 3}, IntVec3{0, -1}}) {
        EXPECT_FALSE(m->CanWalkAtTile(c));
        EXPECT_FALSE(m->CanPlaceBuinding(c));
        // Outside the map the lookup returns null, so callers have to check the result.
        EXPECT_EQ(m->FindNode({c.x + 0.5f, c.y + 0.5f, 0}), nullptr);
    }
}

// The walking test's box leaves 0.025 of a cell free at each side, the placement test's 0.05.
TEST_F(TilemapManagerTest, WalkingAndPlacementBoxesDiffer) {
    SceneObject* tree = Solid("tree", {2.515f, 4.5f}, {1, 1}, "Tree");
    // Placement recognises a tree by its tag and walking by its physics layer, so this test needs
    // both.
    tree->SetTag("Tree");
    TilemapManager* m = Manager();
    Frames(1);
    // The tree pokes 0.015 into cell 3: neither box reaches it.
    EXPECT_TRUE(m->CanWalkAtTile({3, 4}));
    // The right edge is now at 3.04: past the walking box, which starts at 3.025, but short of the
    // placement box at 3.05.
    tree->transform().SetPosition({2.54f, 4.5f, 0});  // 0.04 into cell 3
    // The frame lets the moved collider take effect before the next query.
    Frames(1);
    EXPECT_FALSE(m->CanWalkAtTile({3, 4}));
    EXPECT_FALSE(m->IsPlaceAreaOverObstacle({3, 4}));
    tree->transform().SetPosition({2.56f, 4.5f, 0});  // 0.06 into cell 3
    Frames(1);
    // With its edge at 3.06 the tree reaches the placement box as well.
    EXPECT_TRUE(m->IsPlaceAreaOverObstacle({3, 4}));
}

TEST_F(TilemapManagerTest, SetTilePaintsTheOverlayRed) {
    TilemapManager* m = Manager();
    // Works before the first frame, since painting needs only the overlay layer and not the node
    // grid.
    m->SetTile({7, 8});
    ASSERT_TRUE(placement->HasTile({7, 8}));
    EXPECT_EQ(placement->GetTile({7, 8})->sprite, "Image/PlacementTile");
    EXPECT_EQ(placement->GetColor({7, 8}), Color::Red());
    EXPECT_EQ(placement->GetTileFlags({7, 8}), TileFlags::None);
    // Marking a cell on the overlay must not add it to the area where building is allowed.
    EXPECT_FALSE(area->HasTile({7, 8}));
}

TEST_F(TilemapManagerTest, ForwardsPathQueriesToTheGridBuiltAtStart) {
    // A wall on x = 5 with a gap at y = 9.
    for (int y = 0; y < 9; ++y) obstacles[0]->SetTile({5, y}, MakeTile("tiles/cliff"));
    TilemapManager* m = Manager();
    // The grid does not exist until the manager's first frame.
    EXPECT_EQ(m->pathFinding(), nullptr);
    Frames(1);
    ASSERT_NE(m->pathFinding(), nullptr);
    EXPECT_EQ(m->pathFinding()->Grid().Width(), 10);
    EXPECT_EQ(m->pathFinding()->Grid().Height(), 10);

    // Positions are rounded down to their cell: 3.0 belongs to column 3, and 7.99 is still in row
    // 7.
    Node* n = m->FindNode({3.0f, 7.99f, 0});
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->ButtomX, 3);
    EXPECT_EQ(n->ButtomY, 7);

    std::vector<Node*> path = m->FindPath({1.5f, 1.5f, 0}, {8.5f, 1.5f, 0});
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back()->ButtomX, 8);
    EXPECT_EQ(path.back()->ButtomY, 1);
    // Takes its value from the last step in column 5. Row 9 is the only opening there, so the path
    // has to climb up to it and come back down.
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
    // The building stands in the gap, but the nodes have not been refreshed, so the old route
    // still counts as open.
    EXPECT_TRUE(m->CanReachDestination({1.5f, 1.5f, 0}, {8.5f, 1.5f, 0}));
    // A single cell, column 5 and row 9, is enough to close the wall and must also bring the
    // reachability answer up to date.
    m->UpdateNodesInArea({5, 9, 0}, 1, 1);
    EXPECT_FALSE(m->CanReachDestination({1.5f, 1.5f, 0}, {8.5f, 1.5f, 0}));
}

namespace {
// Placement's order of events: the building appears, one frame passes, then the next physics
// step, then its footprint is re-queried.
class Placer : public Component {
public:
    // Has to be set before the routine starts and must stay valid until its last step, which runs
    // some frames later.
    TilemapManager* manager = nullptr;
    Routine Place() {
        SceneObject* b = SceneObject::Create("barracks");
        b->SetLayer(PhysicsLayers::Index("Building"));
        b->transform().SetPosition({2, 2, 0});
        b->AddComponent<BoxCollider>()->SetSize({2, 2});
        co_await NextFrame();
        // The re-query looks for colliders, so it waits for a physics step that has taken in the
        // new one. Asked too early, the footprint could still look free.
        co_await NextPhysicsStep();
        // The 2 x 2 box is centred on (2, 2) and spans 1..3, so its lowest cell is (1, 1) and it
        // covers two cells each way.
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
    // Enough frames for both waits of the routine and the refresh after them.
    Frames(3);
    for (IntVec3 c : {IntVec3{1, 1}, IntVec3{2, 1}, IntVec3{1, 2}, IntVec3{2, 2}})
        EXPECT_FALSE(NodeWalkable(m, c)) << c.x << "," << c.y;
    EXPECT_TRUE(NodeWalkable(m, {3, 3}));
}

TEST_F(TilemapManagerTest, AManagerMadeOnDemandAnswersNo) {
    // Here Get creates a manager without any layers, and the second call must return the same one.
    TilemapManager* m = TilemapManager::Get();
    EXPECT_EQ(TilemapManager::Get(), m);
    Frames(1);
    EXPECT_FALSE(m->CanWalkAtTile({0, 0}));
    EXPECT_FALSE(m->CanPlaceBuinding({0, 0}));
    EXPECT_FALSE(m->IsUnderWaterTile({0, 0}));
    EXPECT_EQ(m->FindNode({0.5f, 0.5f, 0}), nullptr);
    EXPECT_TRUE(m->FindPath({0, 0, 0}, {1, 1, 0}).empty());
    EXPECT_FALSE(m->CanReachDestination({0, 0, 0}, {1, 1, 0}));
    // These calls have nothing to expect; the point is that they return normally without layers or
    // a grid.
    m->UpdateNodesOverMap();
    m->UpdateNodesInArea({0, 0, 0}, 3, 3);
    m->SetTile({0, 0});
}

namespace {

// Cells reachable from `from` over the grid's walkable nodes (eight neighbours, the start counted
// even when blocked), by a plain flood.
std::vector<Node*> Flood(PathFinding& grid, Node* from) {
    auto view = grid.Grid();
    // Node coordinates need not start at 0, so the lowest ones are subtracted to get column and
    // row in the view.
    const int x0 = view[0][0].ButtomX;
    const int y0 = view[0][0].ButtomY;
    std::vector<char> seen(static_cast<size_t>(view.Width()) * view.Height(), 0);
    // Serves as result and work queue at once: cells are appended while the loop walks over it.
    // The loop uses an index because push_back may move the elements.
    std::vector<Node*> region{from};
    // Nodes lie in one contiguous block, so the distance from its beginning is a unique index into
    // `seen`.
    seen[static_cast<size_t>(from - view.begin())] = 1;
    for (size_t i = 0; i < region.size(); ++i) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const int c = region[i]->ButtomX + dx - x0;
                const int r = region[i]->ButtomY + dy - y0;
                if (c < 0 || c >= view.Width() || r < 0 || r >= view.Height()) continue;
                Node* n = &view[c][r];
                // The start is marked beforehand and so skips the walkable test, which is how a
                // blocked start still gets a region.
                if (seen[static_cast<size_t>(n - view.begin())] || !n->IsWalkable) continue;
                seen[static_cast<size_t>(n - view.begin())] = 1;
                region.push_back(n);
            }
    }
    return region;
}

}  // namespace

// Refreshes answer what CanWalkAtTile answers cell by cell, however the layers are laid out and
// whatever stands on the cells (shapes of every kind, edges exactly on cell borders), and the
// reachability answers follow every refresh: trees felled, buildings going up.
TEST_F(TilemapManagerTest, RefreshesAgreeWithCellByCellAnswersAndReachabilityFollows) {
    struct Layout {
        Vector3 origin;
        Vector3 cellSize;
        float angle;
    };
    // An unrotated unit grid at the origin, one shifted by fractions of a cell, one with oblong
    // cells and one turned by 30 degrees.
    const Layout layouts[] = {{{0, 0, 0}, {1, 1, 0}, 0},
                              {{0.3f, -0.7f, 0}, {1, 1, 0}, 0},
                              {{-2, 1, 0}, {0.5f, 1.25f, 0}, 0},
                              {{1, 0, 0}, {1, 1, 0}, 30}};
    // The fixed seed makes a failure repeatable with the same standard library; the distributions
    // may draw other values in another one.
    std::mt19937 rng(17);
    for (const Layout& layout : layouts) {
        SetUp();
        grid->transform().SetPosition(layout.origin);
        grid->transform().SetEulerAngles({0, 0, layout.angle});
        grid->GetComponent<Grid>()->cellSize = layout.cellSize;
        // Enlarges the 10 x 10 ground to 24 x 20 before the manager builds its grid from it.
        Fill(ground, 0, 0, 24, 20);
        std::bernoulli_distribution obstacle(0.08);
        // About 38 of the 480 cells get a cliff, spread over the three obstacle layers by column.
        for (int x = 0; x < 24; ++x)
            for (int y = 0; y < 20; ++y)
                if (obstacle(rng))
                    obstacles[static_cast<size_t>(x % 3)]->SetTile({x, y}, MakeTile("tiles/cliff"));
        // A hole in the ground: a cell inside the map without a ground tile, whether or not an
        // obstacle lies on it.
        ground->ClearTile({5, 5});

        // Positions on whole and half cells now and then, so shapes end exactly on borders.
        auto position = [&rng] {
            // The range goes one unit past 24 x 20 on each side, so shapes may also hang over the
            // border of the map.
            std::uniform_real_distribution<float> x(-1.f, 25.f), y(-1.f, 21.f);
            Vector2 p{x(rng), y(rng)};
            if (std::bernoulli_distribution(0.4)(rng))
                p = {std::round(p.x * 2) / 2, std::round(p.y * 2) / 2};
            return p;
        };
        std::vector<Ref<SceneObject>> trees;
        auto addTree = [&] {
            SceneObject* t = SceneObject::Create("tree");
            const Vector2 p = position();
            t->transform().SetPosition({p.x, p.y, 0});
            t->SetLayer(PhysicsLayers::Index("Tree"));
            t->SetTag("Tree");
            t->AddComponent<CapsuleCollider>()->SetSize({0.6f, 1.0f});
            // Kept as a Ref so that later rounds can pick trees to fell.
            trees.emplace_back(t);
        };
        auto addBuilding = [&] {
            std::uniform_int_distribution<int> side(1, 3);
            const Vector2 size{static_cast<float>(side(rng)), static_cast<float>(side(rng))};
            Vector2 at = position();
            // Now and then a left or lower edge on the far side of a cell's 0.95 box.
            if (std::bernoulli_distribution(0.3)(rng)) {
                // A 0.95 box spans 0.025..0.975 of its cell, so this puts the building's edge
                // right on the box's far side. With at.x = 4.6 and a width of 2 the centre becomes
                // 4 + 0.975 + 1 = 5.975 and the left edge 4.975.
                at.x = std::floor(at.x) + 0.975f + size.x / 2;
                at.y = std::floor(at.y) + 0.975f + size.y / 2;
            }
            return Solid("house", at, size, "Building");
        };
        for (int i = 0; i < 25; ++i) addTree();
        for (int i = 0; i < 8; ++i) addBuilding();
        for (int i = 0; i < 15; ++i) {
            SceneObject* u = SceneObject::Create("unit");
            const Vector2 p = position();
            u->transform().SetPosition({p.x, p.y, 0});
            // Units are scattered over the map as well, although they must not close a cell to
            // walking.
            u->SetLayer(PhysicsLayers::Index("Unit"));
            u->AddComponent<CircleCollider>()->SetRadius(0.4f);
        }
        TilemapManager* m = Manager();
        Frames(1);
        // Taken after the frame, because the path finder does not exist before it.
        PathFinding& pf = *m->pathFinding();

        // A failed ASSERT leaves only this lambda, so the loop over the rounds checks
        // HasFatalFailure itself.
        auto expectCellByCell = [&](int round) {
            for (const Node& n : pf.Grid())
                ASSERT_EQ(n.IsWalkable, m->CanWalkAtTile({n.ButtomX, n.ButtomY, 0}))
                    << n.GetNodePosition() << " angle " << layout.angle << " round " << round;
        };
        auto expectReachLikeFlood = [&](int round) {
            auto view = pf.Grid();
            std::uniform_int_distribution<int> c(0, view.Width() - 1), r(0, view.Height() - 1);
            // Twelve starts with six targets each; the flood is computed once for each start and
            // reused for its targets.
            for (int q = 0; q < 12; ++q) {
                Node* from = &view[c(rng)][r(rng)];
                const std::vector<Node*> region = Flood(pf, from);
                for (int k = 0; k < 6; ++k) {
                    Node* to = &view[c(rng)][r(rng)];
                    const bool expected =
                        from == to || std::find(region.begin(), region.end(), to) != region.end();
                    const Vector3 a{from->CenterX, from->CenterY, 0},
                        b{to->CenterX, to->CenterY, 0};
                    ASSERT_EQ(m->CanReachDestination(a, b), expected)
                        << from->GetNodePosition() << " to " << to->GetNodePosition() << " round "
                        << round;
                    if (!expected) {
                        // A search that fails must have expanded the start's whole region, each
                        // cell once. The counter is read before FindPath runs a search of its own.
                        EXPECT_EQ(pf.LastExpansions(), static_cast<int>(region.size()));
                    }
                    const std::vector<Node*> path = m->FindPath(a, b);
                    // A path must end at the target. From a cell to itself no such path is
                    // expected, although the cell counts as reachable.
                    ASSERT_EQ(!path.empty() && path.back() == to, expected && from != to);
                }
            }
        };
        expectCellByCell(0);
        expectReachLikeFlood(0);
        // At most 4 trees fall in a round, so six rounds use up 24 of the 25.
        for (int round = 1; round <= 6 && !HasFatalFailure(); ++round) {
            // A few trees fall, then the map is asked again, as after a felled tree.
            for (int i = 0; i < 4 && !trees.empty(); ++i) {
                const size_t k = std::uniform_int_distribution<size_t>(0, trees.size() - 1)(rng);
                Destroy(trees[k].get());
                trees.erase(trees.begin() + static_cast<long>(k));
            }
            // The frame lets the felled trees' colliders disappear before the map is asked again.
            Frames(1);
            m->UpdateNodesOverMap();
            expectCellByCell(round);
            expectReachLikeFlood(round);
            // A building goes up and its footprint alone is asked again, as after a placement.
            SceneObject* house = addBuilding();
            Frames(1);
            const Vector3 at = house->transform().position();
            // The building's position is rounded down and used as a cell. On the unit grid at the
            // origin the 5 x 5 block covers the house, whose sides are at most 3. On the other
            // grids it may lie elsewhere, which the check below allows for.
            const IntVec3 corner{static_cast<int>(std::floor(at.x)) - 2,
                                 static_cast<int>(std::floor(at.y)) - 2, 0};
            // The walkable flags before the refresh, in the same node order as the loop below,
            // which pairs them by index.
            std::vector<bool> before;
            for (const Node& n : pf.Grid()) before.push_back(n.IsWalkable);
            m->UpdateNodesInArea(corner, 5, 5);
            size_t i = 0;
            for (const Node& n : pf.Grid()) {
                const bool inside = n.ButtomX >= corner.x && n.ButtomX < corner.x + 5 &&
                                    n.ButtomY >= corner.y && n.ButtomY < corner.y + 5;
                // Cells inside the block must match a fresh query, and those outside must keep
                // their old value even if the new house covers them. This shows that the refresh
                // stays within its area.
                const bool expected = inside ? m->CanWalkAtTile({n.ButtomX, n.ButtomY, 0})
                                             : static_cast<bool>(before[i]);
                ASSERT_EQ(n.IsWalkable, expected) << n.GetNodePosition() << " round " << round;
                ++i;
            }
            // Reachability has to follow a partial refresh too, so region data kept from before it
            // would fail here.
            expectReachLikeFlood(round);
        }
    }
}
