// PathFinding against the step-by-step oracle on many small random maps: the same route, node
// for node, and the same number of expanded nodes; plus route checks that do not lean on either
// (every step adjacent and walkable, a reached goal at the cheapest cost).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <queue>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "PathFinding/Node.h"
#include "PathFinding/PathFinding.h"
#include "platform/Math.h"
#include "support/PathFindingOracle.h"

namespace {

struct RandomMap {
    cf::CellBounds bounds;
    std::vector<std::uint8_t> walkable;  // column-major, like the grid

    std::size_t Index(cf::IntVec3 c) const {
        return static_cast<std::size_t>(c.x - bounds.xMin()) * bounds.size.y +
               static_cast<std::size_t>(c.y - bounds.yMin());
    }
    bool CanWalk(cf::IntVec3 c) const { return bounds.Contains(c) && walkable[Index(c)] != 0; }
};

RandomMap MakeMap(std::mt19937& rng) {
    std::uniform_int_distribution<int> size(1, 16);
    std::uniform_int_distribution<int> offset(-12, 12);
    const double densities[] = {0.0, 0.1, 0.25, 0.35, 0.45, 0.6};
    RandomMap map;
    map.bounds = {{offset(rng), offset(rng), 0}, {size(rng), size(rng), 1}};
    const double density = densities[std::uniform_int_distribution<int>(0, 5)(rng)];
    std::bernoulli_distribution blocked(density);
    map.walkable.resize(static_cast<std::size_t>(map.bounds.size.x) * map.bounds.size.y);
    for (auto& w : map.walkable) w = blocked(rng) ? 0 : 1;
    // Some maps get long walls with one gap each, for detours and goals cut off from the start.
    if (std::bernoulli_distribution(0.3)(rng)) {
        for (int x = map.bounds.xMin() + 2; x < map.bounds.xMax(); x += 4) {
            const int gap = std::uniform_int_distribution<int>(map.bounds.yMin() - 1,
                                                               map.bounds.yMax() - 1)(rng);
            for (int y = map.bounds.yMin(); y < map.bounds.yMax(); ++y) {
                map.walkable[map.Index({x, y, 0})] = y == gap ? 1 : 0;
            }
        }
    }
    return map;
}

// A point somewhere in or a little around the map.
cf::Vector3 RandomPoint(std::mt19937& rng, const cf::CellBounds& b) {
    std::uniform_real_distribution<float> x(static_cast<float>(b.xMin()) - 1.5f,
                                            static_cast<float>(b.xMax()) + 1.5f);
    std::uniform_real_distribution<float> y(static_cast<float>(b.yMin()) - 1.5f,
                                            static_cast<float>(b.yMax()) + 1.5f);
    if (std::bernoulli_distribution(0.1)(rng)) return {x(rng), y(rng), 0};
    // Mostly inside; now and then exactly on a cell corner.
    std::uniform_int_distribution<int> cx(b.xMin(), b.xMax() - 1);
    std::uniform_int_distribution<int> cy(b.yMin(), b.yMax() - 1);
    const bool corner = std::bernoulli_distribution(0.2)(rng);
    std::uniform_real_distribution<float> frac(0.0f, 0.999f);
    return {static_cast<float>(cx(rng)) + (corner ? 0.0f : frac(rng)),
            static_cast<float>(cy(rng)) + (corner ? 0.0f : frac(rng)), 0};
}

// Cheapest cost from start to every cell under the same moves; the start may be blocked.
std::vector<int> CheapestCosts(const PathFinding& grid, cf::IntVec3 start) {
    const auto view = grid.Grid();
    const int w = view.Width();
    const int h = view.Height();
    const cf::IntVec3 origin{view[0][0].ButtomX, view[0][0].ButtomY, 0};
    std::vector<int> cost(static_cast<std::size_t>(w) * h, std::numeric_limits<int>::max());
    using Item = std::pair<int, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    const int s = (start.x - origin.x) * h + (start.y - origin.y);
    cost[static_cast<std::size_t>(s)] = 0;
    queue.push({0, s});
    while (!queue.empty()) {
        const auto [d, i] = queue.top();
        queue.pop();
        if (d != cost[static_cast<std::size_t>(i)]) continue;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                const int c = i / h + dx;
                const int r = i % h + dy;
                if ((dx == 0 && dy == 0) || c < 0 || c >= w || r < 0 || r >= h) continue;
                if (!view[c][r].IsWalkable) continue;
                const int next = c * h + r;
                const int nd = d + (dx != 0 && dy != 0 ? 14 : 10);
                if (nd < cost[static_cast<std::size_t>(next)]) {
                    cost[static_cast<std::size_t>(next)] = nd;
                    queue.push({nd, next});
                }
            }
        }
    }
    return cost;
}

using Cells = std::vector<std::pair<int, int>>;
Cells ToCells(const std::vector<Node*>& path) {
    Cells cells;
    for (const Node* n : path) cells.emplace_back(n->ButtomX, n->ButtomY);
    return cells;
}

struct Totals {
    int queries = 0;
    int reached = 0;
    int unreachable = 0;
    int outside = 0;
    long long repeatedExpansions = 0;
    long long pocketsLeftOut = 0;
};

// Random walkability changes applied alike to both grids, through each way the game has.
void ChangeWalkability(std::mt19937& rng, RandomMap& map, PathFinding& ours,
                       PathFindingOracle& oracle) {
    const cf::CellBounds& b = map.bounds;
    std::uniform_int_distribution<int> x(b.xMin() - 3, b.xMax() + 1);
    std::uniform_int_distribution<int> y(b.yMin() - 3, b.yMax() + 1);
    std::uniform_int_distribution<int> extent(0, 6);
    for (auto& w : map.walkable) {
        if (std::bernoulli_distribution(0.15)(rng)) w ^= 1;
    }
    switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
        case 0: {
            const cf::IntVec3 start{x(rng), y(rng), 0};
            const int width = extent(rng);
            const int height = extent(rng);
            ours.UpdateNodesInArea(start, width, height);
            oracle.UpdateNodesInArea(start, width, height);
            break;
        }
        case 1:
            ours.UpdateNodesOverMap();
            oracle.UpdateNodesOverMap();
            break;
        default: {
            const cf::Vector3 p = RandomPoint(rng, b);
            Node* a = ours.FindNode(p);
            Node* o = oracle.FindNode(p);
            ASSERT_EQ(a == nullptr, o == nullptr);
            if (a != nullptr) a->IsWalkable = o->IsWalkable = !a->IsWalkable;
            break;
        }
    }
    for (const Node& n : ours.Grid()) {
        const Node* o = oracle.FindNode({n.CenterX, n.CenterY, 0});
        ASSERT_NE(o, nullptr);
        ASSERT_EQ(n.IsWalkable, o->IsWalkable) << n.GetNodePosition();
    }
}

// Streamed only when an assertion fails.
struct Where {
    cf::Vector3 from, to;
    friend std::ostream& operator<<(std::ostream& out, const Where& w) {
        return out << "from (" << w.from.x << "," << w.from.y << ") to (" << w.to.x << "," << w.to.y
                   << ")";
    }
};

void CheckQuery(PathFinding& ours, PathFindingOracle& oracle, cf::Vector3 from, cf::Vector3 to,
                Totals& totals) {
    const Where where{from, to};
    ++totals.queries;
    const std::vector<Node*> path = ours.FindPath(from, to);
    const int expansions = ours.LastExpansions();
    totals.pocketsLeftOut += ours.LastPocketsLeftOut();
    const std::vector<Node*> expected = oracle.FindPath(from, to);
    ASSERT_EQ(ToCells(path), ToCells(expected)) << where;
    ASSERT_EQ(expansions, oracle.LastExpansions()) << where;
    totals.repeatedExpansions += oracle.LastRepeatedExpansions();
    ASSERT_EQ(ours.OpenListCount(), 0);
    ASSERT_EQ(ours.CloseListCount(), 0);

    const bool reachable = ours.CanReachDestination(from, to);
    ASSERT_EQ(reachable, oracle.CanReachDestination(from, to)) << where;
    ASSERT_EQ(ours.LastExpansions(), oracle.LastExpansions()) << where;

    Node* s = ours.FindNode(from);
    Node* g = ours.FindNode(to);
    if (s == nullptr || g == nullptr) {
        ++totals.outside;
        ASSERT_TRUE(path.empty());
        ASSERT_FALSE(reachable);
        return;
    }
    const Node* previous = s;
    int cost = 0;
    for (const Node* n : path) {
        ASSERT_EQ(ours.FindNode({n->CenterX, n->CenterY, 0}), n) << where;
        ASSERT_TRUE(n->IsWalkable) << where;
        const int dx = std::abs(n->ButtomX - previous->ButtomX);
        const int dy = std::abs(n->ButtomY - previous->ButtomY);
        ASSERT_TRUE(dx <= 1 && dy <= 1 && dx + dy > 0) << where;
        cost += dx + dy == 2 ? 14 : 10;
        previous = n;
    }
    const std::vector<int> cheapest = CheapestCosts(ours, {s->ButtomX, s->ButtomY, 0});
    const auto view = ours.Grid();
    const int goalCost = cheapest[static_cast<std::size_t>(g - &view[0][0])];
    const bool expectReachable = goalCost != std::numeric_limits<int>::max();
    ASSERT_EQ(reachable, expectReachable) << where;
    if (reachable) {
        ++totals.reached;
        ASSERT_EQ(s == g ? s : previous, g) << where;
        ASSERT_EQ(cost, goalCost) << where;
    } else {
        ++totals.unreachable;
        ASSERT_NE(previous, g) << where;
    }
}

// Small maps on which a search that ranks an improved node by its latest entry, instead of its
// first, parts from the list search for some start and goal. Random maps of test size hit such
// a case only now and then, so these are queried for every pair of cells.
const std::vector<std::vector<std::string>> kTieMaps{
    {"...#.", ".###.", ".##..", "..##.", "....#"},
    {"....#", ".####", ".....", "#....", "....."},
    {"...#", "...#", "...#", ".##.", "....", "#.##", "#..."},
};

TEST(PathFindingPropertyTest, MatchesStepByStepSearchForEveryPairOnTieMaps) {
    Totals totals;
    for (const auto& picture : kTieMaps) {
        RandomMap map;
        const int w = static_cast<int>(picture.front().size());
        const int h = static_cast<int>(picture.size());
        map.bounds = {{-1, -2, 0}, {w, h, 1}};
        map.walkable.resize(static_cast<std::size_t>(w) * h);
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) {
                map.walkable[static_cast<std::size_t>(x) * h + y] =
                    picture[static_cast<std::size_t>(h - 1 - y)][static_cast<std::size_t>(x)] ==
                    '.';
            }
        }
        auto ask = [&map](cf::IntVec3 c) { return map.CanWalk(c); };
        PathFinding ours(map.bounds, {1, 1, 0}, ask);
        PathFindingOracle oracle(map.bounds, {1, 1, 0}, ask);
        for (const Node& from : ours.Grid()) {
            for (const Node& to : ours.Grid()) {
                CheckQuery(ours, oracle, {from.CenterX, from.CenterY, 0},
                           {to.CenterX, to.CenterY, 0}, totals);
                if (HasFatalFailure()) return;
            }
        }
    }
    EXPECT_GT(totals.reached, 0);
    EXPECT_GT(totals.unreachable, 0);
}

TEST(PathFindingPropertyTest, MatchesStepByStepSearchOnRandomMaps) {
    Totals totals;
    for (const std::uint32_t seed : {1u, 2u, 20240611u}) {
        std::mt19937 rng(seed);
        for (int m = 0; m < 60; ++m) {
            RandomMap map = MakeMap(rng);
            auto ask = [&map](cf::IntVec3 c) { return map.CanWalk(c); };
            const cf::Vector3 cellSize{1, 1, 0};
            PathFinding ours(map.bounds, cellSize, ask);
            PathFindingOracle oracle(map.bounds, cellSize, ask);
            for (int q = 0; q < 18; ++q) {
                if (q > 0 && std::bernoulli_distribution(0.15)(rng)) {
                    ChangeWalkability(rng, map, ours, oracle);
                    if (HasFatalFailure()) return;
                }
                const cf::Vector3 from = RandomPoint(rng, map.bounds);
                const cf::Vector3 to =
                    std::bernoulli_distribution(0.05)(rng) ? from : RandomPoint(rng, map.bounds);
                CheckQuery(ours, oracle, from, to, totals);
                if (HasFatalFailure()) {
                    ADD_FAILURE() << "seed " << seed << " map " << m << " query " << q;
                    return;
                }
            }
        }
    }
    // The run must have covered each kind of answer, and nodes improved while open (the case
    // where list and heap could part ways).
    EXPECT_GE(totals.queries, 3000);
    EXPECT_GT(totals.reached, 500);
    EXPECT_GT(totals.unreachable, 300);
    EXPECT_GT(totals.outside, 50);
    EXPECT_GT(totals.repeatedExpansions, 100);
}

// A wide field split by a long wall open at one end puts far more open nodes under one f than
// small maps do: buckets sorted whole (past the size sorted by rank) and storage that grows,
// and long runs of ties. Pairs across the wall and at random, against the list search.
TEST(PathFindingPropertyTest, MatchesStepByStepSearchBehindLongWalls) {
    Totals totals;
    std::mt19937 rng(4096);
    for (const double density : {0.0, 0.04, 0.12}) {
        RandomMap map;
        map.bounds = {{-3, 5, 0}, {56, 44, 1}};
        std::bernoulli_distribution blocked(density);
        map.walkable.resize(static_cast<std::size_t>(56) * 44);
        for (auto& w : map.walkable) w = blocked(rng) ? 0 : 1;
        for (int y = 5; y < 46; ++y) map.walkable[map.Index({20, y, 0})] = 0;
        auto ask = [&map](cf::IntVec3 c) { return map.CanWalk(c); };
        PathFinding ours(map.bounds, {1, 1, 0}, ask);
        PathFindingOracle oracle(map.bounds, {1, 1, 0}, ask);
        const std::vector<std::pair<cf::Vector3, cf::Vector3>> across{
            {{-2.5f, 5.5f, 0}, {52.5f, 48.5f, 0}},
            {{-2.5f, 25.5f, 0}, {52.5f, 27.5f, 0}},
            {{10.5f, 25.5f, 0}, {30.5f, 10.5f, 0}},
            {{30.5f, 10.5f, 0}, {20.5f, 25.5f, 0}}};  // a goal in the wall
        for (const auto& [from, to] : across) {
            CheckQuery(ours, oracle, from, to, totals);
            if (HasFatalFailure()) return;
        }
        for (int q = 0; q < 12; ++q) {
            CheckQuery(ours, oracle, RandomPoint(rng, map.bounds), RandomPoint(rng, map.bounds),
                       totals);
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_GT(totals.reached, 20);
    EXPECT_GT(totals.unreachable, 2);
}

// A grid too large for a node's index to share an open-set entry with its h and its order of
// entry finds the node from that order instead. Three rows half a million cells long, walkable
// only in a window at the far end: searches there answer as on a grid of the window alone.
TEST(PathFindingPropertyTest, VeryLargeGridsAnswerAsSmallOnes) {
    constexpr int kLength = 1 << 19;
    constexpr int kWindow = 36;
    constexpr int kWindowX = kLength - kWindow - 2;
    std::mt19937 rng(19);
    std::bernoulli_distribution blocked(0.22);
    std::vector<std::uint8_t> window(static_cast<std::size_t>(kWindow) * 3);
    for (auto& w : window) w = blocked(rng) ? 0 : 1;
    // A walled-in cell, for a goal cut off from every start.
    for (int y = 0; y < 3; ++y) {
        window[static_cast<std::size_t>(kWindow - 2) * 3 + y] = 0;
        window[static_cast<std::size_t>(kWindow - 1) * 3 + y] = y == 1 ? 1 : 0;
    }
    const auto ask = [&window](cf::IntVec3 c) {
        const int x = c.x - kWindowX;
        return x >= 0 && x < kWindow && c.y >= 0 && c.y < 3 &&
               window[static_cast<std::size_t>(x) * 3 + c.y] != 0;
    };
    PathFinding large({{0, 0, 0}, {kLength, 3, 1}}, {1, 1, 0}, ask);
    const cf::CellBounds small{{kWindowX, 0, 0}, {kWindow, 3, 1}};
    PathFinding ours(small, {1, 1, 0}, ask);
    PathFindingOracle oracle(small, {1, 1, 0}, ask);
    std::uniform_int_distribution<int> x(kWindowX, kWindowX + kWindow - 1);
    std::uniform_int_distribution<int> y(0, 2);
    int reached = 0;
    int cutOff = 0;
    for (int q = 0; q < 60; ++q) {
        const cf::Vector3 from{static_cast<float>(x(rng)) + 0.5f, static_cast<float>(y(rng)) + 0.5f,
                               0};
        const cf::Vector3 to = q % 6 == 0 ? cf::Vector3{kWindowX + kWindow - 0.5f, 1.5f, 0}
                                          : cf::Vector3{static_cast<float>(x(rng)) + 0.5f,
                                                        static_cast<float>(y(rng)) + 0.5f, 0};
        const Cells route = ToCells(large.FindPath(from, to));
        const int expansions = large.LastExpansions();
        ASSERT_EQ(route, ToCells(oracle.FindPath(from, to))) << Where{from, to};
        ASSERT_EQ(expansions, oracle.LastExpansions()) << Where{from, to};
        ASSERT_EQ(route, ToCells(ours.FindPath(from, to))) << Where{from, to};
        const bool reachable = large.CanReachDestination(from, to);
        ASSERT_EQ(reachable, oracle.CanReachDestination(from, to)) << Where{from, to};
        (reachable ? reached : cutOff) += 1;
    }
    EXPECT_GT(reached, 10);
    EXPECT_GT(cutOff, 5);
}

// Cells reachable from a cell by a plain flood over the grid's walkable nodes (the start counted
// even when blocked).
std::vector<char> FloodFrom(const PathFinding& grid, int column, int row, int* size) {
    const auto view = grid.Grid();
    const int w = view.Width();
    const int h = view.Height();
    std::vector<char> seen(static_cast<std::size_t>(w) * h, 0);
    std::vector<std::pair<int, int>> queue{{column, row}};
    seen[static_cast<std::size_t>(column) * h + row] = 1;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                const int c = queue[i].first + dx;
                const int r = queue[i].second + dy;
                if (c < 0 || c >= w || r < 0 || r >= h || !view[c][r].IsWalkable) continue;
                char& s = seen[static_cast<std::size_t>(c) * h + r];
                if (s) continue;
                s = 1;
                queue.emplace_back(c, r);
            }
        }
    }
    *size = static_cast<int>(queue.size());
    return seen;
}

// Reachability after many refreshes of every kind, asked of grids that take their answers cell
// by cell and of grids that take them an area at a time: the same as a flood, a cut-off goal
// reporting its start's whole region as expanded, and routes and counts as the list search's.
TEST(PathFindingPropertyTest, ReachabilityFollowsEveryRefresh) {
    for (const bool byArea : {false, true}) {
        std::mt19937 rng(byArea ? 77u : 78u);
        for (int m = 0; m < 25; ++m) {
            RandomMap map = MakeMap(rng);
            // Larger maps than the route checks use, for regions worth labelling.
            map.bounds.size = {std::uniform_int_distribution<int>(8, 40)(rng),
                               std::uniform_int_distribution<int>(8, 40)(rng), 1};
            map.walkable.assign(static_cast<std::size_t>(map.bounds.size.x) * map.bounds.size.y, 1);
            auto ask = [&map](cf::IntVec3 c) { return map.CanWalk(c); };
            int areaCalls = 0;
            PathFinding::AreaWalkability askArea;
            if (byArea) {
                askArea = [&map, &areaCalls](cf::CellBounds area, std::vector<std::uint8_t>& out) {
                    ++areaCalls;
                    out.clear();
                    for (int y = area.yMin(); y < area.yMax(); ++y) {
                        for (int x = area.xMin(); x < area.xMax(); ++x) {
                            out.push_back(map.CanWalk({x, y, 0}) ? 1 : 0);
                        }
                    }
                };
            }
            PathFinding ours(map.bounds, {1, 1, 0}, ask, askArea);
            PathFindingOracle oracle(map.bounds, {1, 1, 0}, ask);
            for (int round = 0; round < 12; ++round) {
                // Walls with gaps that open and close, and scattered single cells.
                const int wallX = std::uniform_int_distribution<int>(0, map.bounds.size.x - 1)(rng);
                const int gap = std::uniform_int_distribution<int>(-1, map.bounds.size.y - 1)(rng);
                for (int y = 0; y < map.bounds.size.y; ++y) {
                    map.walkable[static_cast<std::size_t>(wallX) * map.bounds.size.y + y] =
                        y == gap ? 1 : 0;
                }
                for (int k = 0; k < 2 && !HasFatalFailure(); ++k) {
                    ChangeWalkability(rng, map, ours, oracle);
                }
                if (HasFatalFailure()) return;
                const auto view = ours.Grid();
                std::uniform_int_distribution<int> c(0, view.Width() - 1);
                std::uniform_int_distribution<int> r(0, view.Height() - 1);
                for (int q = 0; q < 6; ++q) {
                    const int fc = c(rng);
                    const int fr = r(rng);
                    int size = 0;
                    const std::vector<char> region = FloodFrom(ours, fc, fr, &size);
                    const Node& from = view[fc][fr];
                    for (int k = 0; k < 4; ++k) {
                        const int tc = c(rng);
                        const int tr = r(rng);
                        const Node& to = view[tc][tr];
                        const cf::Vector3 a{from.CenterX, from.CenterY, 0};
                        const cf::Vector3 b{to.CenterX, to.CenterY, 0};
                        const bool expected =
                            &from == &to ||
                            (to.IsWalkable &&
                             region[static_cast<std::size_t>(tc) * view.Height() + tr]);
                        ASSERT_EQ(ours.CanReachDestination(a, b), expected)
                            << Where{a, b} << " map " << m << " round " << round;
                        if (!expected) {
                            ASSERT_EQ(ours.LastExpansions(), size) << Where{a, b};
                        }
                        ASSERT_EQ(ToCells(ours.FindPath(a, b)), ToCells(oracle.FindPath(a, b)))
                            << Where{a, b} << " map " << m << " round " << round;
                        ASSERT_EQ(ours.LastExpansions(), oracle.LastExpansions()) << Where{a, b};
                    }
                }
            }
            if (byArea) {
                EXPECT_GT(areaCalls, 0);
            }
        }
    }
}

// The per-search stamps start over after some tens of thousands of searches (from the
// 32,768th on, two-byte stamps taking two a search): the answers do not change across that. Cells
// the first search met and none since are met again around the start-over, where their old stamps
// would mislead a grid that forgot to clear them.
TEST(PathFindingPropertyTest, AnswersStayTheSameOverManySearches) {
    RandomMap map;
    map.bounds = {{0, 0, 0}, {6, 6, 1}};
    map.walkable.assign(36, 1);
    for (int y = 0; y < 5; ++y) map.walkable[map.Index({3, y, 0})] = 0;  // a wall, open at the top
    auto ask = [&map](cf::IntVec3 c) { return map.CanWalk(c); };
    PathFinding ours(map.bounds, {1, 1, 0}, ask);
    PathFindingOracle oracle(map.bounds, {1, 1, 0}, ask);
    const std::pair<cf::Vector3, cf::Vector3> left{{0.5f, 0.5f, 0}, {1.5f, 0.5f, 0}};
    const std::pair<cf::Vector3, cf::Vector3> across{{0.5f, 0.5f, 0}, {5.5f, 0.5f, 0}};
    const Cells leftRoute = ToCells(oracle.FindPath(left.first, left.second));
    const Cells acrossRoute = ToCells(oracle.FindPath(across.first, across.second));
    constexpr int kStartOver = 32767;
    for (int i = 0; i < kStartOver + 8000; ++i) {
        const bool far = i == 0 || (i >= kStartOver && i < kStartOver + 56) || i % 7 == 0;
        const auto& q = far ? across : left;
        ASSERT_EQ(ToCells(ours.FindPath(q.first, q.second)), far ? acrossRoute : leftRoute)
            << "search " << i;
        if (i == 0) {
            // Until the start-over only the left corner is searched.
            for (int k = 1; k < kStartOver; ++k) ours.FindPath(left.first, left.second);
            i = kStartOver - 1;
        }
    }
}

// Mazes: corridors of one width between walls of another, carved as a random tree of chambers
// with a few extra openings for loops, some chambers sealed off, some corridor cells blocked and
// some wall cells opened (diagonal leaks past the walls' corners). Cut-off searches on them leave
// dead ends out, which must not change a route or a count.
RandomMap MakeMaze(std::mt19937& rng, int corridor, int wall) {
    const int pitch = corridor + wall;
    const int across = std::uniform_int_distribution<int>(7, 12)(rng);
    const int up = std::uniform_int_distribution<int>(7, 12)(rng);
    RandomMap map;
    map.bounds = {{-5, 3, 0}, {wall + across * pitch, wall + up * pitch, 1}};
    map.walkable.assign(static_cast<std::size_t>(map.bounds.size.x) * map.bounds.size.y, 0);
    const auto open = [&](int x0, int y0, int w, int h) {
        for (int x = x0; x < x0 + w; ++x) {
            for (int y = y0; y < y0 + h; ++y) {
                map.walkable[map.Index({map.bounds.xMin() + x, map.bounds.yMin() + y, 0})] = 1;
            }
        }
    };
    const auto chamber = [&](int i, int j) {
        open(wall + i * pitch, wall + j * pitch, corridor, corridor);
    };
    // Opens the wall between chamber (i, j) and its neighbour in direction d (0 right, 1 up).
    const auto passage = [&](int i, int j, int d) {
        if (d == 0) {
            open(wall + i * pitch + corridor, wall + j * pitch, wall, corridor);
        } else {
            open(wall + i * pitch, wall + j * pitch + corridor, corridor, wall);
        }
    };
    std::vector<char> seen(static_cast<std::size_t>(across) * up, 0);
    std::bernoulli_distribution sealed(0.04);
    for (auto& c : seen) c = sealed(rng) ? 2 : 0;
    for (int i = 0; i < across; ++i) {
        for (int j = 0; j < up; ++j) chamber(i, j);
    }
    std::vector<std::pair<int, int>> stack{{0, 0}};
    seen[0] = 1;
    while (!stack.empty()) {
        const auto [i, j] = stack.back();
        std::vector<int> ways;
        const int di[] = {1, -1, 0, 0};
        const int dj[] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
            const int ni = i + di[k];
            const int nj = j + dj[k];
            if (ni >= 0 && ni < across && nj >= 0 && nj < up &&
                seen[static_cast<std::size_t>(ni * up + nj)] == 0) {
                ways.push_back(k);
            }
        }
        if (ways.empty()) {
            stack.pop_back();
            continue;
        }
        const int k = ways[std::uniform_int_distribution<std::size_t>(0, ways.size() - 1)(rng)];
        const int ni = i + di[k];
        const int nj = j + dj[k];
        if (k == 0) passage(i, j, 0);
        if (k == 1) passage(ni, nj, 0);
        if (k == 2) passage(i, j, 1);
        if (k == 3) passage(ni, nj, 1);
        seen[static_cast<std::size_t>(ni * up + nj)] = 1;
        stack.emplace_back(ni, nj);
    }
    // A few loops, between chambers that are both open to the tree.
    std::bernoulli_distribution loop(0.03);
    for (int i = 0; i + 1 < across; ++i) {
        for (int j = 0; j + 1 < up; ++j) {
            if (seen[static_cast<std::size_t>(i * up + j)] != 1) continue;
            if (loop(rng) && seen[static_cast<std::size_t>((i + 1) * up + j)] == 1)
                passage(i, j, 0);
            if (loop(rng) && seen[static_cast<std::size_t>(i * up + j + 1)] == 1) passage(i, j, 1);
        }
    }
    std::bernoulli_distribution flip(0.006);
    for (auto& w : map.walkable) {
        if (flip(rng)) w ^= 1;
    }
    return map;
}

TEST(PathFindingPropertyTest, CutOffSearchesInMazesLeaveDeadEndsOutWithTheSameAnswers) {
    Totals totals;
    std::mt19937 rng(7001);
    const std::pair<int, int> shapes[] = {{4, 4}, {3, 1}, {1, 1}, {2, 3}, {5, 2},
                                          {6, 1}, {8, 2}, {4, 2}, {9, 1}, {2, 2}};
    for (const auto& [corridor, wall] : shapes) {
        RandomMap map = MakeMaze(rng, corridor, wall);
        auto ask = [&map](cf::IntVec3 c) { return map.CanWalk(c); };
        PathFinding ours(map.bounds, {1, 1, 0}, ask);
        PathFindingOracle oracle(map.bounds, {1, 1, 0}, ask);
        std::vector<cf::IntVec3> walkable;
        std::vector<cf::IntVec3> blocked;
        const auto sortCells = [&] {
            walkable.clear();
            blocked.clear();
            for (const Node& n : ours.Grid()) {
                (n.IsWalkable ? walkable : blocked).push_back({n.ButtomX, n.ButtomY, 0});
            }
        };
        sortCells();
        const auto pick = [&rng](const std::vector<cf::IntVec3>& cells) {
            const cf::IntVec3 c =
                cells[std::uniform_int_distribution<std::size_t>(0, cells.size() - 1)(rng)];
            return cf::Vector3{static_cast<float>(c.x) + 0.5f, static_cast<float>(c.y) + 0.5f, 0};
        };
        for (int q = 0; q < 40; ++q) {
            // Now and then a cell changes, as when something is built or cleared: the passages
            // must follow.
            if (q % 13 == 12) {
                const cf::IntVec3 c = walkable[std::uniform_int_distribution<std::size_t>(
                    0, walkable.size() - 1)(rng)];
                map.walkable[map.Index(c)] = 0;
                const cf::IntVec3 d =
                    blocked[std::uniform_int_distribution<std::size_t>(0, blocked.size() - 1)(rng)];
                map.walkable[map.Index(d)] = 1;
                for (const cf::IntVec3 e : {c, d}) {
                    ours.UpdateNodesInArea(e, 1, 1);
                    oracle.UpdateNodesInArea(e, 1, 1);
                }
                sortCells();
            }
            const cf::Vector3 from = pick(walkable);
            const bool cutOff = std::bernoulli_distribution(0.8)(rng);
            const cf::Vector3 to = cutOff ? pick(blocked) : pick(walkable);
            CheckQuery(ours, oracle, from, to, totals);
            if (HasFatalFailure()) {
                ADD_FAILURE() << "maze " << corridor << "/" << wall << " query " << q;
                return;
            }
        }
    }
    EXPECT_GT(totals.unreachable, 250);
    EXPECT_GT(totals.reached, 40);
    // The mazes must have made the searches leave dead ends out, or the test shows nothing.
    EXPECT_GT(totals.pocketsLeftOut, 200);
}

// A room with a dead-end corridor, four cells wide, off its left side; a wall splits the room
// from the goal's side but for an opening at the top, so a search to the goal fills much of the
// room, corridor included, before it gets round. Which corridors are left out of that search:
struct CorridorCase {
    const char* name;
    bool loop;           // the corridor's far end joins the room again
    bool goalLeft;       // the goal lies beyond the corridor's end, so its nearest cell is there
    int pocketsLeftOut;  // on a search once the passages are found
};

TEST(PathFindingPropertyTest, DeadEndCorridorIsLeftOutOnlyWhenNothingThereCanMatter) {
    const CorridorCase cases[] = {
        {"dead end, goal to the right", false, false, 1},
        {"corridor that loops back", true, false, 0},
        {"dead end holding the nearest cell", false, true, 0},
    };
    for (const CorridorCase& c : cases) {
        SCOPED_TRACE(c.name);
        RandomMap map;
        map.bounds = {{0, 0, 0}, {64, 40, 1}};
        map.walkable.assign(64 * 40, 0);
        const auto open = [&](int x0, int x1, int y0, int y1) {
            for (int x = x0; x <= x1; ++x) {
                for (int y = y0; y <= y1; ++y) map.walkable[map.Index({x, y, 0})] = 1;
            }
        };
        open(10, 29, 0, 39);  // the room
        open(31, 62, 0, 39);  // the goal's side, through the opening in the wall at x = 30
        open(30, 30, 36, 39);
        open(1, 9, 4, 7);  // the corridor
        if (c.loop) {
            open(1, 2, 4, 20);
            open(1, 9, 19, 20);
        }
        auto ask = [&map](cf::IntVec3 cell) { return map.CanWalk(cell); };
        PathFinding ours(map.bounds, {1, 1, 0}, ask);
        PathFindingOracle oracle(map.bounds, {1, 1, 0}, ask);
        const cf::Vector3 from{25.5f, 2.5f, 0};
        const cf::Vector3 to =
            c.goalLeft ? cf::Vector3{0.5f, 5.5f, 0} : cf::Vector3{63.5f, 0.5f, 0};
        Totals totals;
        // The passages are found once the cut-off searches since the labels have done as much
        // work as the grid has cells: four searches round the wall do.
        for (int i = 0; i < 4; ++i) {
            CheckQuery(ours, oracle, from, {63.5f, 0.5f, 0}, totals);
            ASSERT_FALSE(HasFatalFailure());
        }
        totals.pocketsLeftOut = 0;
        CheckQuery(ours, oracle, from, to, totals);
        EXPECT_EQ(totals.unreachable, 5);
        EXPECT_EQ(totals.pocketsLeftOut, c.pocketsLeftOut);
    }
}

}  // namespace
