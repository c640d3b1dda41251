// Building placement as the commander and the enemy agent use it: the footprint painted under a
// held pointer, confirm and cancel through the cost panel's buttons, and the nearby free cell
// a trained unit is put on.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Actions/ActionCatalog.h"
#include "Manager/GameManager.h"
#include "Manager/TilemapManager.h"
#include "Scenes/MatchHud.h"
#include "UI/PlaceBuildingUI.h"
#include "Unit/StructureCatalog.h"
#include "Unit/StructureUnit.h"
#include "ZarnUtils/PlacementProcess.h"
#include "ZarnUtils/ZarnUtils.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/SceneObject.h"
#include "platform/Tile.h"
#include "platform/Tilemap.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "support/UnitFixture.h"

using namespace cf;

namespace {

// Ground over cells (-4, -4) to (15, 15); the building area over (-2, -2) to (11, 11); three
// empty obstacle layers (the third is water) and an empty placement overlay. The camera shows
// cells from about (-8, -4) to (20, 12) on a 1920 x 1080 screen; the HUD covers the bottom.
class PlacementTest : public UnitFixture {
protected:
    // Tests that loop over variants call SetUp and TearDown from their own body, on top of the
    // calls the test framework makes, so this has to work when it runs again on the same fixture
    // object.
    void SetUp() override {
        UnitFixture::SetUp();
        // The vector outlives one SetUp. Without this a second run would append to the old
        // pointers, and obstacles[2] would still name a layer of the earlier scene.
        obstacles.clear();
        std::string error;
        ASSERT_TRUE(UnitCatalog::LoadAll(&error)) << error;
        ASSERT_TRUE(StructureCatalog::LoadAll(&error)) << error;
        // The actions look structures up through StructureCatalog::Template, so the structures
        // have to be loaded first.
        ASSERT_TRUE(ActionCatalog::LoadAll(&StructureCatalog::Template, &error)) << error;
        Screen::SetSize(1920, 1080);
        SceneObject* cam = SceneObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        camera = cam->AddComponent<Camera>();
        // Half the height of the view: 16 cells over 1080 pixels make 67.5 pixels a cell, so 1920
        // pixels show about 28.4 cells, 14.2 to either side of x = 6.
        camera->orthographicSize = 8.f;
        cam->transform().SetPosition({6.f, 4.f, -10.f});

        SceneObject* grid = SceneObject::Create("Grid");
        grid->AddComponent<Grid>();
        auto layer = [grid](const char* name) {
            SceneObject* g = SceneObject::Create(name);
            g->transform().SetParent(&grid->transform(), false);
            return g->AddComponent<Tilemap>();
        };
        ground = layer("Ground");
        area = layer("BuildingArea");
        overlay = layer("Placement");
        for (int k = 0; k < 3; ++k) obstacles.push_back(layer("Obstacle"));
        Fill(ground, -4, -4, 15, 15);
        // Smaller than the ground on all four sides, which leaves cells such as (13, 13) with
        // ground but no building area. The test of the enemy's placement depends on that band.
        Fill(area, -2, -2, 11, 11);
        tilemap = TilemapManager::Get();
        tilemap->WalkableTilemap = ground;
        tilemap->PlacementTilemap = overlay;
        tilemap->BuildingAreaTilemap = area;
        for (Tilemap* t : obstacles) tilemap->UnreachableTilemap.emplace_back(t);

        canvas = Canvas::Create("HUD");
        Scenes::BuildMatchHud(*canvas, *manager);
        panel = manager->PlaceBuildingUI.get();
        ASSERT_TRUE(panel && panel->confirmButton && panel->cancleButton);
        barracks = ActionCatalog::Building("barracks", "Blue");
        castle = ActionCatalog::Building("castle", "Blue");
        ASSERT_TRUE(barracks && castle);
        Frames(2);
        // High enough that cost does not get in the way. A test about cost has to lower the
        // amounts after SetUp, or this line overwrites them.
        SetAmounts(100000, 100000, 100000);
    }
    void TearDown() override {
        ActionCatalog::Clear();
        StructureCatalog::Clear();
        UnitFixture::TearDown();
    }

    // Both corners are included: -4 to 15 is 20 cells a side, so the ground gets 400 cells, all
    // sharing one tile.
    static void Fill(Tilemap* map, int x0, int y0, int x1, int y1) {
        TilePtr t = MakeTile("tiles/grass");
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y) map->SetTile({x, y}, t);
    }
    void SetAmounts(int wood, int gold, int crystal) {
        manager->WoodAmount = wood;
        manager->GoldAmount = gold;
        manager->CrystalAmount = crystal;
    }
    // Input is injected in pixels while the tests think in cells. The camera's own centre, world
    // (6, 4), comes out at (960, 540).
    Vector2 ScreenOf(Vector2 world) const {
        Vector3 s = camera->WorldToScreenPoint({world.x, world.y, 0});
        return {s.x, s.y};
    }
    // Presses at `from`, drags to `to` over a few frames and lets go there.
    void Drag(Vector2 from, Vector2 to, bool finger) {
        // A drag takes six frames: one for the press, four for the moves and one for the release.
        // The press gets a frame of its own so that it is handled before the pointer has moved.
        const Vector2 a = ScreenOf(from), b = ScreenOf(to);
        if (finger)
            Input::InjectTouch(1, FingerPhase::Began, a);
        else {
            Input::InjectMouseMove(a);
            Input::InjectMouseButton(0, true, a);
        }
        Frames(1);
        for (int k = 1; k <= 4; ++k) {
            // The last step, k = 4, puts the pointer on `b` itself, so the release happens without
            // a further jump.
            const Vector2 p = a + (b - a) * (static_cast<float>(k) / 4.f);
            if (finger)
                Input::InjectTouch(1, FingerPhase::Moved, p);
            else
                Input::InjectMouseMove(p);
            Frames(1);
        }
        if (finger)
            Input::InjectTouch(1, FingerPhase::Ended, b);
        else
            Input::InjectMouseButton(0, false, b);
        Frames(1);
    }
    // Objects already marked for destruction are left out, because tests count the sites straight
    // after a confirm, with no frame in between to remove them.
    std::vector<StructureUnit*> Sites() const {
        std::vector<StructureUnit*> out;
        for (StructureUnit* s : Engine::Get().FindAllOfType<StructureUnit>())
            if (s->IsUnderConstruction() && !s->sceneObject()->IsPendingDestroy()) out.push_back(s);
        return out;
    }
    // Fetched anew on each call, since a new action replaces the process and a confirm or cancel
    // ends it. Null while nothing is being placed; don't keep the pointer across those steps.
    PlacementProcess* placement() const { return manager->m_PlacementProcess.get(); }
    // The window from -6 to 19 reaches past the ground on every side, so paint that strayed off
    // the map is counted too. Colours are compared for equality, so a slightly different shade
    // counts as neither.
    int Painted(Color c) const {
        int n = 0;
        for (int x = -6; x < 20; ++x)
            for (int y = -6; y < 20; ++y)
                if (overlay->HasTile({x, y}) && overlay->GetColor({x, y}) == c) ++n;
        return n;
    }
    // Fires the button's click handlers directly, with no pointer event and no frame. What a test
    // checks right after it is the immediate effect of the confirm.
    void Confirm() { panel->confirmButton->onClick.Invoke(); }

    Camera* camera = nullptr;
    Tilemap* ground = nullptr;
    Tilemap* area = nullptr;
    Tilemap* overlay = nullptr;
    // In the order they were handed to the tilemap manager. Tests pick a layer by index: 0 for a
    // cliff, 2 for water.
    std::vector<Tilemap*> obstacles;
    TilemapManager* tilemap = nullptr;
    Canvas* canvas = nullptr;
    PlaceBuildingUI* panel = nullptr;
    BuildingActionSOPtr barracks, castle;
};

const Color kGreen{0, 1, 0, 1};
const Color kRed{1, 0, 0, 1};

}  // namespace

// The first column is x - 1 cut toward zero and the first row is y cut the same way. So 4.7 gives
// 3.7 and then 3, while -1.5 gives -2.5 and then -2, where rounding down would give -3.
TEST_F(PlacementTest, TheFootprintTruncatesTowardZero) {
    // Barracks: 3 x 3 from one cell left of the point.
    struct Case {
        Vector3 at;
        IntVec3 first;
    } cases[] = {{{4.7f, 3.2f, 0}, {3, 3, 0}},
                 {{0.5f, 0.5f, 0}, {0, 0, 0}},  // -0.5 cuts to 0, not -1
                 {{-1.5f, -0.5f, 0}, {-2, 0, 0}}};
    for (const Case& c : cases) {
        std::vector<IntVec3> cells = PlacementProcess::Footprint(*barracks, c.at);
        ASSERT_EQ(cells.size(), 9u);
        EXPECT_EQ(cells[0], c.first) << c.at.x << "," << c.at.y;
        EXPECT_EQ(cells[1], (IntVec3{c.first.x + 1, c.first.y, 0}));
        EXPECT_EQ(cells[3], (IntVec3{c.first.x, c.first.y + 1, 0})) << "stored row by row";
        EXPECT_EQ(cells[8], (IntVec3{c.first.x + 2, c.first.y + 2, 0}));
    }
}

TEST_F(PlacementTest, ConfirmBeforeAnyPressTestsTheFootprintAtTheOrigin) {
    // Free cells at the origin: the barracks goes there. Water under one of them: nothing at
    // all, although nothing has been painted yet.
    for (bool water : {false, true}) {
        SetUp();
        // At the origin the footprint covers columns -1 to 1 and rows 0 to 2, so this is its top
        // right cell.
        if (water) obstacles[2]->SetTile({1, 2}, MakeTile("tiles/water"));
        manager->StartBuildingProcess(barracks);
        ASSERT_TRUE(placement());
        // With no cells highlighted yet, the confirm below cannot rely on earlier painting; it has
        // to test the cells itself.
        EXPECT_FALSE(placement()->highlightedArea()->size()) << "not painted before a frame";
        Confirm();
        std::vector<StructureUnit*> sites = Sites();
        if (water) {
            EXPECT_TRUE(sites.empty());
            EXPECT_EQ(manager->WoodAmount, 100000);
            EXPECT_EQ(manager->GoldAmount, 100000);
            EXPECT_TRUE(placement()) << "the placement stays";
        } else {
            ASSERT_EQ(sites.size(), 1u);
            EXPECT_EQ(sites[0]->transform().position(), (Vector3{0, 0, 0}));
            EXPECT_EQ(sites[0]->BuildingOrder()->BuildingAction(), barracks);
            EXPECT_FALSE(sites[0]->IsCompleted);
            EXPECT_EQ(manager->WoodAmount, 100000 - barracks->WoodCost());
            EXPECT_EQ(manager->GoldAmount, 100000 - barracks->GoldCost());
            EXPECT_FALSE(placement());
            EXPECT_FALSE(panel->sceneObject()->activeFlag());
            EXPECT_EQ(PlaysOf(11), 1);
        }
        TearDown();
    }
}

TEST_F(PlacementTest, TheFootprintFollowsAHeldPointerAndStaysWhereItWasLeft) {
    // Mouse and touch must give the same result, so both run through identical checks, each on a
    // fresh scene.
    for (bool finger : {false, true}) {
        SetUp();
        manager->StartBuildingProcess(barracks);
        Frames(1);
        Drag({2.5f, 2.5f}, {6.3f, 5.6f}, finger);
        SceneObject* outline = placement()->outline();
        ASSERT_TRUE(outline);
        // The outline sits on the cell under the pointer, (6.3, 5.6) cut to (6, 5), while the
        // footprint starts one column to its left, at (5, 5).
        EXPECT_EQ(outline->transform().position(), (Vector3{6, 5, 0})) << finger;
        // Frames with no pointer held: a placement that kept following the pointer's last state,
        // or fell back to its start, would show up here.
        Frames(3);
        EXPECT_EQ(outline->transform().position(), (Vector3{6, 5, 0})) << "released: it stays";
        // Painted where it stays: 3 x 3 green from (5, 5).
        EXPECT_EQ(Painted(kGreen), 9) << finger;
        EXPECT_TRUE(overlay->HasTile({5, 5}) && overlay->HasTile({7, 7}));
        EXPECT_FALSE(overlay->HasTile({1, 2})) << "the old footprint is gone";
        // The next press moves it again.
        Drag({6.3f, 5.6f}, {3.2f, 4.9f}, finger);
        Frames(1);
        EXPECT_EQ(outline->transform().position(), (Vector3{3, 4, 0})) << finger;
        TearDown();
    }
}

TEST_F(PlacementTest, OneRedCellBlocksTheConfirmAndNothingIsPaid) {
    manager->StartBuildingProcess(barracks);
    Frames(1);
    Drag({2.5f, 2.5f}, {5.5f, 5.5f}, false);
    // The footprint covers columns 4 to 6 and rows 5 to 7, so this is its top right cell. The tile
    // arrives after the release, so the next frame has to test the cells again although the
    // outline has not moved.
    obstacles[0]->SetTile({6, 7}, MakeTile("tiles/cliff"));
    Frames(1);
    EXPECT_EQ(Painted(kGreen), 8);
    EXPECT_EQ(Painted(kRed), 1);
    EXPECT_EQ(overlay->GetColor({6, 7}), kRed);
    EXPECT_FALSE(placement()->IsPlacementValid());
    Confirm();
    EXPECT_TRUE(Sites().empty());
    EXPECT_EQ(manager->WoodAmount, 100000);
    EXPECT_TRUE(placement());
    EXPECT_TRUE(panel->sceneObject()->activeFlag());
    // Cleared: the same spot goes through.
    obstacles[0]->ClearTile({6, 7});
    // No frame has run since the tile was cleared, so the cell is still painted red. The confirm
    // succeeds because it tests the tilemaps afresh instead of trusting the paint.
    Confirm();
    EXPECT_EQ(Sites().size(), 1u);
    EXPECT_FALSE(overlay->HasTile({5, 5})) << "the paint goes with the placement";
}

TEST_F(PlacementTest, OneShortOfTheCostDoesNothingAndTheExactCostLeavesZero) {
    // Read before the loop, whose SetUp loads the catalogs again and replaces `barracks`.
    const int cost = barracks->WoodCost();
    // A free building would make the first case start from -1 wood and prove nothing about the
    // limit.
    ASSERT_GT(cost, 0);
    for (int wood : {cost - 1, cost}) {
        SetUp();
        SetAmounts(wood, 100000, 100000);
        manager->StartBuildingProcess(barracks);
        Frames(1);
        Confirm();
        if (wood < cost) {
            EXPECT_TRUE(Sites().empty());
            EXPECT_EQ(manager->WoodAmount, wood);
            // Gold was plentiful, so this shows that a shortage of one resource does not lead to
            // the others being taken.
            EXPECT_EQ(manager->GoldAmount, 100000);
            EXPECT_TRUE(placement());
        } else {
            EXPECT_EQ(Sites().size(), 1u);
            EXPECT_EQ(manager->WoodAmount, 0);
        }
        TearDown();
    }
}

TEST_F(PlacementTest, ASecondActionReplacesTheFirstPlacement) {
    manager->StartBuildingProcess(barracks);
    Frames(1);
    Drag({2.5f, 2.5f}, {2.5f, 6.5f}, false);
    // A Ref turns false once its object is destroyed, which a plain pointer could not show.
    Ref<SceneObject> first = placement()->outline();
    // The outline is at (2, 6), so the footprint starts at (1, 6). This makes sure there was paint
    // to remove before the switch.
    ASSERT_TRUE(overlay->HasTile({1, 6}));
    manager->StartBuildingProcess(castle);
    Frames(1);
    EXPECT_FALSE(first) << "the first outline is destroyed";
    EXPECT_FALSE(overlay->HasTile({1, 6})) << "and its tiles removed";
    EXPECT_EQ(placement()->BuildingAction(), castle);
    EXPECT_EQ(SceneObject::Find("Placement Outline"), placement()->outline());
    // The old panel hooks went with it: one confirm places one castle and pays once.
    Drag({4.5f, 4.5f}, {5.5f, 5.5f}, false);
    // If the barracks' handlers were still attached, this one click would run both confirms,
    // giving a second site or a second payment.
    Confirm();
    std::vector<StructureUnit*> sites = Sites();
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_EQ(sites[0]->BuildingOrder()->BuildingAction(), castle);
    EXPECT_EQ(manager->WoodAmount, 100000 - castle->WoodCost());
}

TEST_F(PlacementTest, ALateConfirmAndCancelDoNothingAndCancelPlaysItsSound) {
    Confirm();  // no placement
    EXPECT_TRUE(Sites().empty());
    manager->StartBuildingProcess(barracks);
    Frames(1);
    Ref<SceneObject> outline = placement()->outline();
    panel->cancleButton->onClick.Invoke();
    // Gives the destroyed outline a frame to go away before the Ref is checked.
    Frames(1);
    EXPECT_FALSE(placement());
    EXPECT_FALSE(outline);
    EXPECT_FALSE(panel->sceneObject()->activeFlag());
    EXPECT_EQ(PlaysOf(28), 1);
    EXPECT_EQ(Painted(kGreen) + Painted(kRed), 0);
    Confirm();
    EXPECT_TRUE(Sites().empty());
    EXPECT_EQ(manager->WoodAmount, 100000);
}

TEST_F(PlacementTest, TheGridLearnsTheSiteOneFrameAndOnePhysicsStepLater) {
    manager->StartBuildingProcess(barracks);
    Frames(1);
    Drag({2.5f, 2.5f}, {5.5f, 5.5f}, false);
    // Looks at the middle of the cell, hence the 0.5. False means either a blocked node or none at
    // all, so the check before the confirm is needed to show that the node exists.
    auto walkable = [this](int x, int y) {
        Node* n = tilemap->FindNode({x + 0.5f, y + 0.5f, 0});
        return n && n->IsWalkable;
    };
    ASSERT_TRUE(walkable(5, 6));
    Confirm();
    EXPECT_TRUE(walkable(5, 6)) << "not before its colliders are in";
    Frames(3);
    EXPECT_FALSE(walkable(5, 6));
    // The footprint ends at column 6, so column 8 must stay open: the refresh may block the site
    // but not its surroundings.
    EXPECT_TRUE(walkable(8, 6));
}

TEST_F(PlacementTest, TheEnemysTestIgnoresTheBuildingAreaButNotObstacles) {
    // Built on the stack, apart from the manager's own placement, and it has no outline to move or
    // paint.
    PlacementProcess test(barracks, tilemap, true);
    EXPECT_FALSE(test.outline());
    EXPECT_FALSE(tilemap->CanPlaceBuinding({13, 13})) << "outside the area";
    // Covers columns 12 to 14 and rows 13 to 15: wholly outside the building area, which ends at
    // 11, but still on the ground, which ends at 15.
    EXPECT_TRUE(test.CanPlaceBuilding(Vector3{13.5f, 13.f, 0}));
    EXPECT_EQ(Painted(kGreen) + Painted(kRed), 0) << "nothing painted";
    obstacles[2]->SetTile({14, 15}, MakeTile("tiles/water"));
    EXPECT_FALSE(test.CanPlaceBuilding(Vector3{13.5f, 13.f, 0}));
    MakeUnit<Unit>("RedUnit", {7.5f, 7.5f});
    Frames(1);
    EXPECT_TRUE(test.CanPlaceBuilding(Vector3{3.5f, 3.f, 0}));
    // The footprint covers columns 6 to 8 and rows 7 to 9, and the unit stands in cell (7, 7). The
    // spot tested just before, columns 2 to 4, is clear of it.
    EXPECT_FALSE(test.CanPlaceBuilding(Vector3{7.5f, 7.f, 0})) << "a unit stands there";
}

// Offsets from -2 to 2 are added before rounding. For the column, 5.5 + 2 = 7.5 rounds to 8; for
// the row, 4.5 - 2 = 2.5 rounds to 2.
TEST_F(PlacementTest, MoveToVaildPositionRoundsHalvesToEvenAndPicksOnlyFreeCells) {
    // Around (5.5, 4.5) the rounded columns are 4, 4, 6, 6, 8 and the rows 2, 4, 4, 6, 6; the
    // only ground left is (8, 2), which floor or round-half-up would never reach.
    for (int x = -4; x <= 15; ++x)
        for (int y = -4; y <= 15; ++y) ground->ClearTile({x, y});
    ground->SetTile({8, 2}, MakeTile("tiles/grass"));
    ground->SetTile({7, 2}, MakeTile("tiles/grass"));  // floor's pick: must not come out
    ground->SetTile({8, 3}, MakeTile("tiles/grass"));  // half-up's pick
    // The pick is random, so one call could miss a wrong candidate; repeating it makes that
    // unlikely.
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(ZarnUtils::MoveToVaildPosition({5.5f, 4.5f}), (Vector2{8, 2}));
    // Nothing free at all.
    EXPECT_EQ(ZarnUtils::MoveToVaildPosition({-20.f, -20.f}), (Vector2{0, 0}));
    // Several free: each is drawn.
    Fill(ground, 0, 0, 6, 6);
    std::set<std::pair<int, int>> seen;
    for (int k = 0; k < 400; ++k) {
        Vector2 c = ZarnUtils::MoveToVaildPosition({3.f, 3.f});
        seen.insert({static_cast<int>(c.x), static_cast<int>(c.y)});
        EXPECT_TRUE(std::abs(c.x - 3.f) <= 2.f && std::abs(c.y - 3.f) <= 2.f);
        EXPECT_FALSE(c.x == 3.f && c.y == 3.f) << "never the centre";
    }
    // The 5 x 5 block around (3, 3) without its centre. If the cells are equally likely, 400 draws
    // miss one of them about once in a million runs.
    EXPECT_EQ(seen.size(), 24u);
}

TEST_F(PlacementTest, ANewerConfirmStopsTheOlderRefresh) {
    auto walkable = [this](int x, int y) {
        Node* n = tilemap->FindNode({x + 0.5f, y + 0.5f, 0});
        return n && n->IsWalkable;
    };
    manager->StartBuildingProcess(barracks);
    Frames(1);
    Drag({2.5f, 2.5f}, {6.5f, 6.5f}, false);
    Confirm();
    // A second site in the same frame, at the origin: only its refresh runs.
    manager->StartBuildingProcess(barracks);
    // Without a drag this placement is still at the origin, covering columns -1 to 1 and rows 0 to
    // 2. The first site covers columns 5 to 7 and rows 6 to 8, so the two don't overlap and each
    // can be probed at its middle cell.
    Confirm();
    ASSERT_EQ(Sites().size(), 2u);
    Frames(3);
    EXPECT_FALSE(walkable(0, 1));
    EXPECT_TRUE(walkable(6, 7)) << "the older refresh was stopped before it ran";
}

TEST_F(PlacementTest, TheOutlineMovedWithoutAPointerIsPaintedAndConfirmedThere) {
    manager->StartBuildingProcess(barracks);
    Frames(1);
    // Water under one cell of the first spot: red there, and a confirm places nothing.
    obstacles[2]->SetTile({9, 2}, MakeTile("tiles/water"));
    // The outline snaps to (9, 2) and the footprint covers columns 8 to 10 and rows 2 to 4, so the
    // water lies under the middle of its bottom row.
    placement()->MoveOutline({9.8f, 2.1f, 0});
    EXPECT_EQ(placement()->outline()->transform().position(), (Vector3{9, 2, 0})) << "snapped";
    Frames(1);
    EXPECT_EQ(Painted(kRed), 1);
    EXPECT_EQ(Painted(kGreen), 8);
    EXPECT_FALSE(placement()->IsPlacementValid());
    Confirm();
    EXPECT_TRUE(Sites().empty());
    ASSERT_TRUE(placement());

    placement()->MoveOutline({4.2f, 6.9f, 0});
    Frames(1);
    EXPECT_EQ(Painted(kGreen), 9);
    EXPECT_FALSE(overlay->HasTile({9, 2})) << "the old footprint is gone";
    EXPECT_TRUE(placement()->IsPlacementValid());
    Confirm();
    std::vector<StructureUnit*> sites = Sites();
    ASSERT_EQ(sites.size(), 1u);
    // The site takes the outline's snapped cell, not the raw point (4.2, 6.9) that was passed in.
    EXPECT_EQ(sites[0]->transform().position(), (Vector3{4, 6, 0}));
    EXPECT_EQ(manager->WoodAmount, 100000 - barracks->WoodCost());
}
