/*
 * Paints cells of a tile layer and checks what it stores, the rectangle it reports and how its
 * cells map to world positions. A helper builds a layer under a grid, which supplies the cell
 * size; the tests then set, replace and clear tiles through the layer alone. Two rules run through
 * them: a cell without a tile holds no colour or flags, and the bounds follow painting at once but
 * do not follow the clearing of single cells. A random run compares the storage with a plain map
 * of cells.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>
#include <vector>

#include "platform/SceneObject.h"
#include "platform/Grid.h"
#include "platform/Tilemap.h"
#include "support/EngineFixture.h"

using namespace cf;

namespace {
// The cell size is set on the parent and read back through the layer, so the parent link below
// matters: a layer without a grid falls back to cells of 1 x 1.
Tilemap* MakeLayer(Vector3 cellSize = {1, 1, 0}, Vector3 gridPosition = {}) {
    SceneObject* grid = SceneObject::Create("Grid");
    grid->AddComponent<Grid>()->cellSize = cellSize;
    grid->transform().SetPosition(gridPosition);
    SceneObject* layer = SceneObject::Create("Layer");
    layer->transform().SetParent(&grid->transform(), false);
    return layer->AddComponent<Tilemap>();
}

// The position is the lowest cell and the size counts cells, both ends included. The z parts are
// not compared.
void ExpectBounds(const CellBounds& b, int x, int y, int w, int h) {
    EXPECT_EQ(b.position.x, x);
    EXPECT_EQ(b.position.y, y);
    EXPECT_EQ(b.size.x, w);
    EXPECT_EQ(b.size.y, h);
}
}  // namespace

class TilemapTest : public EngineTest {};

TEST_F(TilemapTest, SetGetAndClearCells) {
    Tilemap* map = MakeLayer();
    TilePtr grass = MakeTile("tiles/grass");
    TilePtr water = MakeTile("tiles/water");
    EXPECT_FALSE(map->HasTile({0, 0}));
    EXPECT_EQ(map->GetTile({0, 0}), nullptr);

    map->SetTile({2, -3}, grass);
    map->SetTile({-1, 4}, grass);
    EXPECT_TRUE(map->HasTile({2, -3}));
    EXPECT_EQ(map->GetTile({-1, 4}), grass);
    EXPECT_FALSE(map->HasTile({2, -2}));
    EXPECT_EQ(map->tileCount(), 2);

    map->SetTile({2, -3}, water);  // replacing is not adding
    EXPECT_EQ(map->GetTile({2, -3}), water);
    EXPECT_EQ(map->tileCount(), 2);

    map->ClearTile({2, -3});
    // Setting null is the same as clearing: the cell empties and the count drops.
    map->SetTile({-1, 4}, nullptr);
    map->ClearTile({50, 50});  // never set: nothing happens
    EXPECT_FALSE(map->HasTile({2, -3}));
    EXPECT_FALSE(map->HasTile({-1, 4}));
    EXPECT_EQ(map->tileCount(), 0);

    map->SetTile({1, 1}, grass);
    map->ClearAllTiles();
    EXPECT_FALSE(map->HasTile({1, 1}));
    // Clearing everything also resets the bounds, which clearing the cells one by one does not.
    ExpectBounds(map->cellBounds(), 0, 0, 0, 0);
}

TEST_F(TilemapTest, ColourIsLockedUntilTheFlagIsCleared) {
    Tilemap* map = MakeLayer();
    const Color tint{0.5f, 0.5f, 1, 1};
    map->SetTile({3, 3}, MakeTile("Image/PlacementTile", tint));
    EXPECT_EQ(map->GetColor({3, 3}), tint);
    // A tile made without flags locks its colour, so the tint given to the tile wins over later
    // calls.
    EXPECT_EQ(map->GetTileFlags({3, 3}), TileFlags::LockColor);

    map->SetColor({3, 3}, Color::Red());
    // A locked cell ignores the new colour silently; there is no error to catch.
    EXPECT_EQ(map->GetColor({3, 3}), tint);

    map->SetTileFlags({3, 3}, TileFlags::None);
    map->SetColor({3, 3}, Color::Red());
    EXPECT_EQ(map->GetColor({3, 3}), Color::Red());

    // Another tile brings back its own colour and flags.
    map->SetTile({3, 3}, MakeTile("Image/PlacementTile"));
    EXPECT_EQ(map->GetColor({3, 3}), Color::White());
    map->RemoveTileFlags({3, 3}, TileFlags::LockColor);
    map->SetColor({3, 3}, Color::Green());
    EXPECT_EQ(map->GetColor({3, 3}), Color::Green());

    // An unlocked tile takes colours at once; empty cells take nothing.
    map->SetTile({4, 4}, MakeTile("x", Color::White(), TileFlags::None));
    map->SetColor({4, 4}, Color::Red());
    EXPECT_EQ(map->GetColor({4, 4}), Color::Red());
    // Flags set on an empty cell are not kept for a tile to come, and neither is the colour: the
    // cell goes on reading as white with no flags.
    map->SetTileFlags({9, 9}, TileFlags::None);
    map->SetColor({9, 9}, Color::Red());
    EXPECT_EQ(map->GetColor({9, 9}), Color::White());
    EXPECT_EQ(map->GetTileFlags({9, 9}), TileFlags::None);
    EXPECT_FALSE(map->HasTile({9, 9}));
}

TEST_F(TilemapTest, BoundsGrowWithTilesAndShrinkOnlyWhenCompressed) {
    Tilemap* map = MakeLayer();
    TilePtr t = MakeTile("t");
    ExpectBounds(map->cellBounds(), 0, 0, 0, 0);
    map->SetTile({5, 7}, t);
    ExpectBounds(map->cellBounds(), 5, 7, 1, 1);
    map->SetTile({-2, 9}, t);
    // Columns -2 to 5 make 5 + 2 + 1 = 8, and rows 7 to 9 make 3.
    ExpectBounds(map->cellBounds(), -2, 7, 8, 3);

    map->ClearTile({-2, 9});
    ExpectBounds(map->cellBounds(), -2, 7, 8, 3);
    map->CompressBounds();
    ExpectBounds(map->cellBounds(), 5, 7, 1, 1);

    // Bounds set from outside (a map's whole extent) keep their empty edge cells and drop tiles
    // beyond them.
    map->SetTile({20, 20}, t);
    // Covers cells 0 to 9 both ways, so (20, 20) falls outside and leaves the count as well, while
    // (5, 7) stays.
    map->SetCellBounds({{0, 0, 0}, {10, 10, 1}});
    ExpectBounds(map->cellBounds(), 0, 0, 10, 10);
    EXPECT_TRUE(map->HasTile({5, 7}));
    EXPECT_FALSE(map->HasTile({20, 20}));
    EXPECT_EQ(map->tileCount(), 1);

    map->ClearTile({5, 7});
    map->CompressBounds();
    // With no tile left, the bounds go back to an empty rectangle at the origin and do not stay
    // where the last tile was.
    ExpectBounds(map->cellBounds(), 0, 0, 0, 0);
}

// Random painting in every direction against a plain map of cells.
TEST_F(TilemapTest, StorageAgreesWithAReferenceUnderRandomPainting) {
    Tilemap* map = MakeLayer();
    std::vector<TilePtr> tiles = {MakeTile("a"), MakeTile("b"), MakeTile("c")};
    std::map<std::pair<int, int>, TilePtr> ref;
    // The fixed seed repeats the same painting on every run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(-40, 40), pick(0, 3);
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    for (int step = 0; step < 4000; ++step) {
        // Halving y gives rows -20 to 20, a different span from the columns, so mixing up the two
        // axes shows. A pick of 3 clears, the other three paint.
        int x = coord(rng), y = coord(rng) / 2, k = pick(rng);
        if (k == 3) {
            map->ClearTile({x, y});
            ref.erase({x, y});
            continue;
        }
        map->SetTile({x, y}, tiles[static_cast<size_t>(k)]);
        ref[{x, y}] = tiles[static_cast<size_t>(k)];
        // The first tile sets the extent outright; starting from 0 would wrongly count the origin
        // in. Clearing skips these lines, because the layer's bounds do not shrink either.
        minX = any ? std::min(minX, x) : x;
        maxX = any ? std::max(maxX, x) : x;
        minY = any ? std::min(minY, y) : y;
        maxY = any ? std::max(maxY, y) : y;
        any = true;
    }
    // Reads 5 cells past the painted range on each side, where nothing may be found.
    for (int x = -45; x <= 45; ++x)
        for (int y = -25; y <= 25; ++y) {
            auto it = ref.find({x, y});
            TilePtr want = it == ref.end() ? nullptr : it->second;
            ASSERT_EQ(map->GetTile({x, y}), want) << x << "," << y;
            ASSERT_EQ(map->HasTile({x, y}), want != nullptr);
        }
    EXPECT_EQ(map->tileCount(), static_cast<int>(ref.size()));
    ExpectBounds(map->cellBounds(), minX, minY, maxX - minX + 1, maxY - minY + 1);
}

TEST_F(TilemapTest, CellsAndWorldPositions) {
    struct Case {
        const char* name;
        Vector3 cellSize, gridPosition;
        IntVec3 cell;
        Vector3 corner, centre;
    };
    // In "wide cells", cell (3, 4) starts at 3 * 2 = 6 and 4 * 0.5 = 2, and its centre is half a
    // cell further, (7, 2.25). A moved grid adds its position: 10 + 1 = 11 and -5 + 1 = -4.
    std::vector<Case> cases = {
        {"unit cells", {1, 1, 0}, {}, {3, 4}, {3, 4, 0}, {3.5f, 4.5f, 0}},
        {"negative cell", {1, 1, 0}, {}, {-1, -2}, {-1, -2, 0}, {-0.5f, -1.5f, 0}},
        {"wide cells", {2, 0.5f, 0}, {}, {3, 4}, {6, 2, 0}, {7, 2.25f, 0}},
        {"moved grid", {1, 1, 0}, {10, -5, 0}, {1, 1}, {11, -4, 0}, {11.5f, -3.5f, 0}},
    };
    for (auto& tc : cases) {
        // Each case builds its grid and layer after a reset, so the layer pointer is fetched anew
        // and not carried over.
        Engine::Reset();
        Tilemap* map = MakeLayer(tc.cellSize, tc.gridPosition);
        EXPECT_EQ(map->cellSize(), tc.cellSize) << tc.name;
        EXPECT_EQ(map->CellToWorld(tc.cell), tc.corner) << tc.name;
        EXPECT_EQ(map->GetCellCenterWorld(tc.cell), tc.centre) << tc.name;
        EXPECT_EQ(map->WorldToCell(tc.centre), tc.cell) << tc.name;
        // A cell owns its lowest corner, so turning a cell into a position and back gives the same
        // cell.
        EXPECT_EQ(map->WorldToCell(tc.corner), tc.cell) << tc.name << " (lowest corner)";
    }
}

TEST_F(TilemapTest, WorldToCellFloorsOnBorders) {
    Tilemap* map = MakeLayer();
    EXPECT_EQ(map->WorldToCell({3.0f, 0, 0}), (IntVec3{3, 0}));
    EXPECT_EQ(map->WorldToCell({2.999f, 0, 0}), (IntVec3{2, 0}));
    // Rounding towards zero would put both coordinates in cell 0, which would then be twice as
    // wide as the others; flooring gives -1.
    EXPECT_EQ(map->WorldToCell({-0.5f, -0.0001f, 0}), (IntVec3{-1, -1}));
    // Without a grid the layer still has unit cells.
    Tilemap* loose = SceneObject::Create("loose")->AddComponent<Tilemap>();
    EXPECT_EQ(loose->cellSize(), (Vector3{1, 1, 0}));
    EXPECT_EQ(loose->CellToWorld({2, 3}), (Vector3{2, 3, 0}));
}
