#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "PathFinding/Node.h"
#include "PathFinding/PathFinding.h"
#include "platform/Math.h"

namespace {

using Cell = std::pair<int, int>;
using Cells = std::vector<Cell>;

// A map drawn as text, top row first (highest y). '.', 'S' and 'G' are walkable; '#', 'B' and
// 'X' are blocked. The start is 'S' (or 'B' when blocked), the goal 'G' (or 'X' when blocked);
// without a goal mark the goal is the start. Walkability is asked through a callback that logs
// every cell it is asked about.
struct Level {
    cf::CellBounds bounds;
    std::vector<std::string> rows;
    std::vector<cf::IntVec3> asked;
    Cell start{0, 0};
    Cell goal{0, 0};
    PathFinding grid;

    explicit Level(std::vector<std::string> picture, cf::IntVec3 offset = {0, 0, 0})
        : bounds{offset,
                 {static_cast<int>(picture.front().size()), static_cast<int>(picture.size()), 1}},
          rows(std::move(picture)),
          grid(bounds, {1, 1, 0}, [this](cf::IntVec3 c) { return Ask(c); }) {
        bool hasGoal = false;
        for (int y = bounds.yMin(); y < bounds.yMax(); ++y) {
            for (int x = bounds.xMin(); x < bounds.xMax(); ++x) {
                const char ch = At(x, y);
                if (ch == 'S' || ch == 'B') start = {x, y};
                if (ch == 'G' || ch == 'X') {
                    goal = {x, y};
                    hasGoal = true;
                }
            }
        }
        if (!hasGoal) goal = start;
        asked.clear();
    }
    Level(const Level&) = delete;

    char& At(int x, int y) {
        return rows[static_cast<std::size_t>(bounds.yMax() - 1 - y)]
                   [static_cast<std::size_t>(x - bounds.xMin())];
    }
    bool Ask(cf::IntVec3 c) {
        asked.push_back(c);
        if (!bounds.Contains(c)) return false;
        const char ch = At(c.x, c.y);
        return ch == '.' || ch == 'S' || ch == 'G';
    }
    std::vector<Node*> Path() { return grid.FindPath(Centre(start), Centre(goal)); }
    static cf::Vector3 Centre(Cell c) {
        return {static_cast<float>(c.first) + 0.5f, static_cast<float>(c.second) + 0.5f, 0};
    }
};

Cells ToCells(const std::vector<Node*>& path) {
    Cells cells;
    for (const Node* n : path) cells.emplace_back(n->ButtomX, n->ButtomY);
    return cells;
}

void ExpectClean(PathFinding& grid) {
    EXPECT_EQ(grid.OpenListCount(), 0);
    EXPECT_EQ(grid.CloseListCount(), 0);
    for (const Node& n : grid.Grid()) {
        ASSERT_EQ(n.gCost, 0) << n.GetNodePosition();
        ASSERT_EQ(n.hCost, 0) << n.GetNodePosition();
        ASSERT_EQ(n.fCost, 0) << n.GetNodePosition();
        ASSERT_EQ(n.parent, nullptr) << n.GetNodePosition();
    }
}

TEST(NodeTest, ConstructorPlacesCentreByCellSizeAndLabelsCell) {
    const Node n({-3, 7, 0}, {2.0f, 0.5f, 1.0f}, true);
    EXPECT_EQ(n.ButtomX, -3);
    EXPECT_EQ(n.ButtomY, 7);
    EXPECT_TRUE(n.IsWalkable);
    EXPECT_FLOAT_EQ(n.CenterX, -2.0f);
    EXPECT_FLOAT_EQ(n.CenterY, 7.25f);
    EXPECT_EQ(n.GetPosition(), cf::Vector2(-2.0f, 7.25f));
    EXPECT_EQ(n.GetNodePosition(), "(-3,7)");
    EXPECT_EQ(n.gCost + n.hCost + n.fCost, 0);
    EXPECT_EQ(n.parent, nullptr);
    EXPECT_FALSE(Node({0, 0, 0}, {1, 1, 0}, false).IsWalkable);
}

TEST(PathFindingGridTest, BuildsOneNodePerCellColumnByColumn) {
    Level level({"..#",  //
                 "#.."},
                {-2, -1, 0});
    PathFinding fresh(level.bounds, {1, 1, 0}, [&level](cf::IntVec3 c) { return level.Ask(c); });
    const std::vector<cf::IntVec3> order{{-2, -1, 0}, {-2, 0, 0}, {-1, -1, 0},
                                         {-1, 0, 0},  {0, -1, 0}, {0, 0, 0}};
    EXPECT_EQ(level.asked, order);

    auto grid = fresh.Grid();
    ASSERT_EQ(grid.Width(), 3);
    ASSERT_EQ(grid.Height(), 2);
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 2; ++r) {
            const Node& n = grid[c][r];
            EXPECT_EQ(n.ButtomX, c - 2);
            EXPECT_EQ(n.ButtomY, r - 1);
            EXPECT_FLOAT_EQ(n.CenterX, static_cast<float>(c - 2) + 0.5f);
            EXPECT_EQ(n.IsWalkable, level.At(c - 2, r - 1) == '.') << n.GetNodePosition();
            EXPECT_EQ(fresh.FindNode({n.CenterX, n.CenterY, 0}), &n);
        }
    }
}

TEST(PathFindingGridTest, EmptyBoundsGiveAnEmptyGrid) {
    for (const cf::IntVec3 size : {cf::IntVec3{0, 5, 1}, cf::IntVec3{-2, -2, 1}}) {
        PathFinding grid({{0, 0, 0}, size}, {1, 1, 0}, [](cf::IntVec3) { return true; });
        EXPECT_EQ(grid.Grid().begin(), grid.Grid().end());
        EXPECT_EQ(grid.FindNode({0.5f, 0.5f, 0}), nullptr);
        EXPECT_TRUE(grid.FindPath({0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}).empty());
    }
}

TEST(PathFindingGridTest, EmptyCallbackMakesEveryCellBlocked) {
    PathFinding grid({{0, 0, 0}, {2, 2, 1}}, {1, 1, 0}, {});
    for (const Node& n : grid.Grid()) EXPECT_FALSE(n.IsWalkable);
    grid.UpdateNodesOverMap();
    EXPECT_TRUE(grid.FindPath({0.5f, 0.5f, 0}, {1.5f, 1.5f, 0}).empty());
}

// Grid with a negative offset: cells x in [-2, 4), y in [-3, 2).
TEST(PathFindingGridTest, FindNodeFloorsWorldPointsIntoCells) {
    Level level({"......", "......", "......", "......", "......"}, {-2, -3, 0});
    struct Case {
        float x, y;
        bool found;
        Cell cell;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {3.0f, 0.0f, true, {3, 0}},
        {-0.5f, -0.5f, true, {-1, -1}},
        {-2.0f, -3.0f, true, {-2, -3}},
        {3.999f, 1.999f, true, {3, 1}},
        {-0.0f, 0.25f, true, {0, 0}},
        {4.0f, 0.0f, false, {}},
        {0.0f, 2.0f, false, {}},
        {-2.001f, 0.0f, false, {}},
        {0.0f, -3.25f, false, {}},
        {1e30f, 0.0f, false, {}},
        {-1e30f, -1e30f, false, {}},
        {nan, 0.0f, false, {}},
        {0.0f, std::numeric_limits<float>::infinity(), false, {}},
    };
    for (const Case& c : cases) {
        const Node* n = level.grid.FindNode({c.x, c.y, 0});
        ASSERT_EQ(n != nullptr, c.found) << c.x << "," << c.y;
        if (n != nullptr) {
            EXPECT_EQ(Cell(n->ButtomX, n->ButtomY), c.cell) << c.x << "," << c.y;
        }
    }
}

struct PathCase {
    const char* name;
    std::vector<std::string> picture;
    Cells path;
    int expansions;
};

// Expected routes are worked out by hand from the costs (10 straight, 14 diagonal) and the
// tie rules; each picture has a symmetric or near-equal alternative that a wrong rule would pick.
const PathCase kPathCases[] = {
    {"SameCellIsEmpty", {"...", ".S.", "..."}, {}, 0},
    {"SameBlockedCellIsEmpty", {"...", ".B.", "..."}, {}, 0},
    {"DiagonalBetweenTwoBlockedCells", {"#G", "S#"}, {{1, 1}}, 1},
    {"StraightLineInTheOpen", {".....", "S...G", "....."}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, 4},
    // f ties: from S, (1,0) and (1,1) both have f 24; (1,1) has the lower h and goes first,
    // so the goal is reached through it. Going by insertion alone would go through (1,0).
    {"EqualFGoesToLowerH", {"..G", "S.."}, {{1, 1}, {2, 1}}, 2},
    // f and h ties: (1,0) and (1,2) are alike; (1,0) was put in the open set first.
    {"EqualFAndHGoesToEarlierEntry", {"...", "S#G", "..."}, {{1, 0}, {2, 1}}, 2},
    // Blocked goal: (2,0) and (2,2) are both 10 from it; (2,0) is found first and keeps it.
    // Every reachable cell is expanded.
    {"BlockedGoalEndsAtFirstNearestCell", {"...", "S#X", "..."}, {{1, 0}, {2, 0}}, 7},
    // Enclosed goal: the ring around it is explored whole; (0,2) is the first ring cell at
    // distance 20 and wins over (2,0), (2,4), (4,2).
    {"EnclosedGoalEndsAtNearestReachableCell",
     {".....", ".###.", ".#G#.", ".###.", "S...."},
     {{0, 1}, {0, 2}},
     16},
    // Nothing explored comes nearer than the start: no step.
    {"NoCloserCellMeansNoStep", {"S#G"}, {}, 1},
    // A blocked start still lets the unit step off it.
    {"BlockedStartStillLeaves", {"B..G"}, {{1, 0}, {2, 0}, {3, 0}}, 3},
    // (4,1) is opened from (3,2), then improved from (4,2) while (0,3) has been opened in
    // between; both then stand at f 68, h 34. An improved node keeps its first place, so (4,1)
    // goes first and the route runs right, though the route on the left costs 68 too.
    {"ImprovedNodeKeepsItsFirstPlace",
     {"...B.", ".###.", ".##..", "..##.", ".G..#"},
     {{4, 3}, {4, 2}, {4, 1}, {3, 0}, {2, 0}, {1, 0}},
     10},
    // Around a wall: 10 + 14 + 10 beats going round the corner cell (0,0).
    {"AroundAWall", {"S#.", ".#.", "..G"}, {{0, 1}, {1, 0}, {2, 0}}, 3},
};

class PathFindingPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(PathFindingPathTest, FindsTheExpectedRoute) {
    const PathCase& c = GetParam();
    Level level(c.picture);
    const std::vector<Node*> path = level.Path();
    EXPECT_EQ(ToCells(path), c.path);
    EXPECT_EQ(level.grid.LastExpansions(), c.expansions);
    for (const Node* n : path) EXPECT_EQ(level.grid.FindNode({n->CenterX, n->CenterY, 0}), n);
    ExpectClean(level.grid);
}

INSTANTIATE_TEST_SUITE_P(Cases, PathFindingPathTest, testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PathFindingSearchTest, PointOutsideTheGridGivesNoPathAndLeavesGridClean) {
    Level level({"S..", "...", "..G"}, {-1, -1, 0});
    const cf::Vector3 inside = Level::Centre(level.start);
    const cf::Vector3 goal = Level::Centre(level.goal);
    const std::pair<cf::Vector3, cf::Vector3> cases[] = {
        {{-1.5f, 0.5f, 0}, goal}, {inside, {2.0f, 0.5f, 0}}, {{5, 5, 0}, {-5, -5, 0}}};
    for (const auto& [from, to] : cases) {
        EXPECT_TRUE(level.grid.FindPath(from, to).empty());
        EXPECT_FALSE(level.grid.CanReachDestination(from, to));
        EXPECT_EQ(level.grid.LastExpansions(), 0);
        ExpectClean(level.grid);
    }
    EXPECT_EQ(ToCells(level.grid.FindPath(inside, goal)), (Cells{{0, 0}, {1, -1}}));
}

TEST(PathFindingSearchTest, CanReachDestinationAnswersAndLeavesNoTrace) {
    const std::vector<std::string> enclosed{".....", ".###.", ".#G#.", ".###.", "S...."};
    Level level(enclosed);
    Level untouched(enclosed);
    const cf::Vector3 from = Level::Centre(level.start);
    EXPECT_FALSE(level.grid.CanReachDestination(from, Level::Centre(level.goal)));
    EXPECT_EQ(level.grid.LastExpansions(), 16);
    ExpectClean(level.grid);
    const std::vector<Node*> after = level.Path();
    EXPECT_EQ(ToCells(after), ToCells(untouched.Path()));
    EXPECT_EQ(level.grid.LastExpansions(), untouched.grid.LastExpansions());

    EXPECT_TRUE(level.grid.CanReachDestination(from, Level::Centre({4, 4})));
    EXPECT_TRUE(level.grid.CanReachDestination(from, from));
    EXPECT_FALSE(level.grid.CanReachDestination(from, Level::Centre({1, 1})));
    ExpectClean(level.grid);
}

TEST(PathFindingSearchTest, RepeatedSearchesGiveTheSameAnswer) {
    Level level({"..#...", ".#..#.", "S#.#.G", "...#.."});
    const Cells first = ToCells(level.Path());
    const int expansions = level.grid.LastExpansions();
    ASSERT_FALSE(first.empty());
    // A different search in between must leave nothing behind for the next one.
    level.grid.FindPath(Level::Centre({5, 0}), Level::Centre({0, 3}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ToCells(level.Path()), first);
        EXPECT_EQ(level.grid.LastExpansions(), expansions);
    }
    ExpectClean(level.grid);
}

// A search may leave a blocked start; the cell stays blocked for every search after it.
TEST(PathFindingSearchTest, BlockedStartStaysBlockedForTheNextSearch) {
    Level level({".....", "..B.G"});
    const cf::Vector3 goal = Level::Centre({4, 0});
    EXPECT_EQ(ToCells(level.grid.FindPath(Level::Centre({2, 0}), goal)), (Cells{{3, 0}, {4, 0}}));
    for (int i = 0; i < 2; ++i) {
        // Around the blocked cell, never through it.
        EXPECT_EQ(ToCells(level.grid.FindPath(Level::Centre({0, 0}), Level::Centre({3, 0}))).size(),
                  3u);
        const Cells around = ToCells(level.grid.FindPath(Level::Centre({0, 0}), goal));
        ASSERT_EQ(around.size(), 4u);
        EXPECT_EQ(around.back(), (Cell{4, 0}));
        EXPECT_EQ(std::count(around.begin(), around.end(), Cell{2, 0}), 0);
    }
}

TEST(PathFindingSearchTest, DirectWalkabilityWriteRoutesTheNextSearch) {
    Level level({"...", "S.G", "..."});
    ASSERT_EQ(ToCells(level.Path()), (Cells{{1, 1}, {2, 1}}));
    level.grid.FindNode(Level::Centre({1, 1}))->IsWalkable = false;
    EXPECT_EQ(ToCells(level.Path()), (Cells{{1, 0}, {2, 1}}));
}

// After a search has labelled the regions, a straight write that joins or parts them decides
// the next search, wherever the written cell lies.
TEST(PathFindingSearchTest, DirectWalkabilityWriteJoinsOrPartsRegions) {
    struct Case {
        std::vector<std::string> picture;
        bool reachedBefore;
        Cell written;
        bool walkable;
        bool reachedAfter;
        int expansionsAfter;  // -1: not checked
    };
    const Case cases[] = {
        {{"S.#...", "..#G..", "..#..."}, false, {2, 0}, true, true, -1},
        {{"S.#...", "...G..", "..#..."}, true, {2, 1}, false, false, 6},
        {{"S.#...", "..#G..", "..#..."}, false, {0, 0}, false, false, 5},
    };
    for (const Case& c : cases) {
        Level level(c.picture);
        const std::vector<Node*> before = level.Path();
        const bool reachedBefore = !before.empty() && before.back()->ButtomX == level.goal.first &&
                                   before.back()->ButtomY == level.goal.second;
        ASSERT_EQ(reachedBefore, c.reachedBefore) << c.picture[1];
        level.grid.FindNode(Level::Centre(c.written))->IsWalkable = c.walkable;
        const std::vector<Node*> after = level.Path();
        ASSERT_FALSE(after.empty()) << c.picture[1];
        const bool reached =
            after.back()->ButtomX == level.goal.first && after.back()->ButtomY == level.goal.second;
        EXPECT_EQ(reached, c.reachedAfter) << c.picture[1];
        if (c.expansionsAfter >= 0) {
            EXPECT_EQ(level.grid.LastExpansions(), c.expansionsAfter) << c.picture[1];
        }
        EXPECT_EQ(
            level.grid.CanReachDestination(Level::Centre(level.start), Level::Centre(level.goal)),
            c.reachedAfter)
            << c.picture[1];
    }
}

TEST(PathFindingUpdateTest, AreaUpdateAsksOnlyInsideCellsInOrder) {
    // Cells x in [-2, 2), y in [-2, 2); every cell starts walkable.
    Level level({"....", "....", "....", "...."}, {-2, -2, 0});
    for (std::string& row : level.rows) row = "####";
    level.grid.UpdateNodesInArea({-3, -3, 0}, 3, 3);
    const std::vector<cf::IntVec3> order{{-2, -2, 0}, {-2, -1, 0}, {-1, -2, 0}, {-1, -1, 0}};
    EXPECT_EQ(level.asked, order);
    for (const Node& n : level.grid.Grid()) {
        const bool updated = n.ButtomX < 0 && n.ButtomY < 0;
        EXPECT_EQ(n.IsWalkable, !updated) << n.GetNodePosition();
    }
}

TEST(PathFindingUpdateTest, AreaUpdateOutsideOrEmptyAsksNothing) {
    Level level({"....", "...."}, {-2, -2, 0});
    struct Case {
        cf::IntVec3 start;
        int width, height;
    };
    const Case cases[] = {
        {{-2, -2, 0}, 0, 5},
        {{-2, -2, 0}, 5, -1},
        {{2, -2, 0}, 3, 3},
        {{-5, -2, 0}, 3, 2},
        {{-2, 0, 0}, 4, 4},
        {{INT_MAX - 1, 0, 0}, 10, 10},
        {{INT_MIN, INT_MIN, 0}, 1, 1},
        {{INT_MAX, INT_MAX, 0}, INT_MAX, INT_MAX},
    };
    for (const Case& c : cases) {
        level.grid.UpdateNodesInArea(c.start, c.width, c.height);
        EXPECT_TRUE(level.asked.empty()) << c.start.x << "," << c.start.y;
    }
    // An area far larger than the grid covers it all, once per cell.
    level.grid.UpdateNodesInArea({INT_MIN / 2, INT_MIN / 2, 0}, INT_MAX, INT_MAX);
    EXPECT_EQ(level.asked.size(), 8u);
}

TEST(PathFindingUpdateTest, MapUpdateReasksEveryCellColumnByColumn) {
    Level level({"..", ".."}, {3, 3, 0});
    level.At(3, 4) = '#';
    level.At(4, 3) = '#';
    level.grid.UpdateNodesOverMap();
    const std::vector<cf::IntVec3> order{{3, 3, 0}, {3, 4, 0}, {4, 3, 0}, {4, 4, 0}};
    EXPECT_EQ(level.asked, order);
    auto grid = level.grid.Grid();
    EXPECT_TRUE(grid[0][0].IsWalkable);
    EXPECT_FALSE(grid[0][1].IsWalkable);
    EXPECT_FALSE(grid[1][0].IsWalkable);
    EXPECT_TRUE(grid[1][1].IsWalkable);
    // The walls now cut the corner only diagonally, which a route may still pass.
    EXPECT_EQ(ToCells(level.grid.FindPath({3.5f, 3.5f, 0}, {4.5f, 4.5f, 0})), (Cells{{4, 4}}));
}

}  // namespace
