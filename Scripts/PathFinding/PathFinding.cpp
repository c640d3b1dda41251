#include "PathFinding/PathFinding.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <utility>

PathFinding::PathFinding(cf::CellBounds cellBounds, cf::Vector3 cellSize,
                         std::function<bool(cf::IntVec3)> canWalkAtTile)
    : PathFinding(cellBounds, cellSize, std::move(canWalkAtTile), nullptr) {}

PathFinding::PathFinding(cf::CellBounds cellBounds, cf::Vector3 cellSize,
                         std::function<bool(cf::IntVec3)> canWalkAtTile,
                         AreaWalkability canWalkInArea)
    : m_CanWalkAtTile(std::move(canWalkAtTile)),
      m_CanWalkInArea(m_CanWalkAtTile ? std::move(canWalkInArea) : nullptr),
      m_Width(std::max(cellBounds.size.x, 0)),
      m_Height(std::max(cellBounds.size.y, 0)),
      m_Stride(m_Height + 2),
      m_GridOffset(cellBounds.position),
      m_CellSize(cellSize) {
    const std::size_t count = static_cast<std::size_t>(m_Width) * m_Height;
    m_Grid.reserve(count);
    InitiaizeGrid(m_GridOffset);
    for (std::size_t k = 0; k < m_Offset.size(); ++k) {
        m_Offset[k] = kStep[k][0] * m_Stride + kStep[k][1];
    }
    // The border stays blocked, unlabelled and never flooded.
    const std::size_t bordered = static_cast<std::size_t>(m_Width + 2) * m_Stride;
    m_Scratch.assign(bordered, Scratch{0, -1, 0});
    m_Stamp.assign(bordered, kBlocked);
    m_Generation = 1;
    m_FloodStamp.assign(bordered, 0);
    m_FloodQueue.assign(count, 0);
    m_Region.assign(bordered, -1);
    m_Walkable.assign(bordered, std::uint8_t{0});
    for (std::size_t i = 0; i < count; ++i) SetWalkable(i, m_Grid[i].IsWalkable);
    m_SeenWrites = WalkableFlag::Writes();
}

PathFinding::GridView<Node> PathFinding::Grid() {
    return {m_Grid.data(), m_Width, m_Height};
}

PathFinding::GridView<const Node> PathFinding::Grid() const {
    return {m_Grid.data(), m_Width, m_Height};
}

void PathFinding::InitiaizeGrid(cf::IntVec3 offset) {
    m_Grid.clear();
    if (AskOwnerForArea({offset, {m_Width, m_Height, 1}})) {
        for (int c = 0; c < m_Width; ++c) {
            for (int r = 0; r < m_Height; ++r) {
                const bool walkable = m_AreaAnswers[static_cast<std::size_t>(r) * m_Width + c] != 0;
                m_Grid.emplace_back(cf::IntVec3{offset.x + c, offset.y + r, 0}, m_CellSize,
                                    walkable);
            }
        }
        return;
    }
    for (int c = 0; c < m_Width; ++c) {
        for (int r = 0; r < m_Height; ++r) {
            const cf::IntVec3 cell{offset.x + c, offset.y + r, 0};
            const bool walkable = m_CanWalkAtTile ? m_CanWalkAtTile(cell) : false;
            m_Grid.emplace_back(cell, m_CellSize, walkable);
        }
    }
}

bool PathFinding::AskOwnerForArea(cf::CellBounds area) {
    if (!m_CanWalkInArea) return false;
    m_CanWalkInArea(area, m_AreaAnswers);
    // An answer of the wrong size is not trusted: the cells are asked one by one instead.
    return m_AreaAnswers.size() == static_cast<std::size_t>(area.size.x) * area.size.y;
}

bool PathFinding::AskArea(int column0, int column1, int row0, int row1) {
    if (column0 >= column1 || row0 >= row1) return false;
    bool changed = false;
    const int width = column1 - column0;
    if (AskOwnerForArea(
            {{m_GridOffset.x + column0, m_GridOffset.y + row0, 0}, {width, row1 - row0, 1}})) {
        for (int r = row0; r < row1; ++r) {
            const std::uint8_t* answers =
                m_AreaAnswers.data() + static_cast<std::size_t>(r - row0) * width;
            for (int c = column0; c < column1; ++c) {
                const std::size_t i = static_cast<std::size_t>(c) * m_Height + r;
                const bool walkable = answers[c - column0] != 0;
                changed = changed || m_Grid[i].IsWalkable != walkable;
                SetWalkable(i, walkable);
            }
        }
        return changed;
    }
    for (int c = column0; c < column1; ++c) {
        for (int r = row0; r < row1; ++r) {
            const std::size_t i = static_cast<std::size_t>(c) * m_Height + r;
            const bool walkable = AskWalkable(m_Grid[i]);
            changed = changed || m_Grid[i].IsWalkable != walkable;
            SetWalkable(i, walkable);
        }
    }
    return changed;
}

bool PathFinding::AskWalkable(const Node& node) const {
    return m_CanWalkAtTile ? m_CanWalkAtTile(cf::IntVec3{node.ButtomX, node.ButtomY, 0}) : false;
}

std::int32_t PathFinding::CellToIndex(cf::Vector3 position) const {
    // In double so that far-off or NaN points answer "outside" instead of overflowing an int.
    const double column = std::floor(static_cast<double>(position.x)) - m_GridOffset.x;
    const double row = std::floor(static_cast<double>(position.y)) - m_GridOffset.y;
    if (!(column >= 0 && column < m_Width) || !(row >= 0 && row < m_Height)) return -1;
    return static_cast<std::int32_t>(column) * m_Height + static_cast<std::int32_t>(row);
}

Node* PathFinding::FindNode(cf::Vector3 position) {
    const std::int32_t index = CellToIndex(position);
    return index < 0 ? nullptr : &m_Grid[static_cast<std::size_t>(index)];
}

std::vector<Node*> PathFinding::FindPath(cf::Vector3 start, cf::Vector3 end) {
    const std::int32_t s = CellToIndex(start);
    const std::int32_t g = CellToIndex(end);
    if (s < 0 || g < 0) {
        m_LastExpansions = 0;
        ResetNode();
        return {};
    }
    FollowStraightWrites();
    const SearchResult result = Search(Bordered(s), Bordered(g), false);
    std::vector<Node*> path = RetracePath(Bordered(s), result.best);
    ResetNode();
    return path;
}

bool PathFinding::CanReachDestination(cf::Vector3 start, cf::Vector3 end) {
    const std::int32_t s = CellToIndex(start);
    const std::int32_t g = CellToIndex(end);
    if (s < 0 || g < 0) {
        m_LastExpansions = 0;
        ResetNode();
        return false;
    }
    FollowStraightWrites();
    const bool reached = Search(Bordered(s), Bordered(g), true).reached;
    ResetNode();
    return reached;
}

void PathFinding::UpdateNodesInArea(cf::IntVec3 start, int width, int height) {
    // Clip the area to the grid first: the same cells in the same order as walking the whole
    // area and skipping the outside ones, without overflowing on far-off areas.
    const long long iBegin = std::max(0LL, static_cast<long long>(m_GridOffset.x) - start.x);
    const long long iEnd =
        std::min<long long>(width, static_cast<long long>(m_GridOffset.x) + m_Width - start.x);
    const long long jBegin = std::max(0LL, static_cast<long long>(m_GridOffset.y) - start.y);
    const long long jEnd =
        std::min<long long>(height, static_cast<long long>(m_GridOffset.y) + m_Height - start.y);
    if (iBegin >= iEnd || jBegin >= jEnd) return;
    const auto column = [&](long long i) { return static_cast<int>(start.x + i - m_GridOffset.x); };
    const auto row = [&](long long j) { return static_cast<int>(start.y + j - m_GridOffset.y); };
    if (AskArea(column(iBegin), column(iEnd), row(jBegin), row(jEnd))) m_RegionsStale = true;
}

void PathFinding::UpdateNodesOverMap() {
    if (AskArea(0, m_Width, 0, m_Height)) m_RegionsStale = true;
}

void PathFinding::FollowStraightWrites() {
    const std::uint64_t writes = WalkableFlag::Writes();
    if (writes == m_SeenWrites) return;
    // Writes to any grid's nodes count; taking the copy again is right either way.
    for (std::size_t i = 0; i < m_Grid.size(); ++i) SetWalkable(i, m_Grid[i].IsWalkable);
    m_RegionsStale = true;
    m_SeenWrites = writes;
}

// A list that re-appends a node on every improvement and takes the earliest entry among those of
// lowest (f, h) takes the same nodes in the same order as an open set that holds each node once,
// keyed by (f, h, first entry): all entries of a node carry its current costs; the earliest of
// them is the node's first, since entries leave only when the node is taken, and a taken node
// is closed and never entered again; and taking a later entry of a closed node changes nothing,
// because each of its neighbours is by then closed or open at a cost no higher than through it.
//
// The open set is a ring of buckets by f. The heuristic is consistent with the step costs, so
// the lowest f never falls and a node enters at most 28 above it: 32 buckets cover the open f
// values. A bucket is sorted by (h, first entry) once, when it becomes the lowest, and then
// taken from its back. A node that joins the lowest bucket later has h = h(current) - step cost,
// lower than every node left there, so the nodes one expansion adds to it are sorted among
// themselves and put on its back. A node whose cost improves always sits in a higher bucket
// (its f was above the lowest and falls to no less than it), which is not yet sorted: it is
// moved out by swapping with that bucket's last entry.
PathFinding::SearchResult PathFinding::Search(std::int32_t start, std::int32_t goal,
                                              bool reachOnly) {
    m_LastExpansions = 0;
    const int goalColumn = goal / m_Stride;
    const int goalRow = goal % m_Stride;
    SearchResult result{false, start};
    const int startDistance = Distance(start / m_Stride - goalColumn, start % m_Stride - goalRow);
    int bestDistance = startDistance;
    // Set when the goal is cut off: the lowest h any explored node will reach.
    int finalDistance = -1;
    int regionSize = 0;
    if (start != goal && GoalCutOff(start, goal, startDistance, &regionSize, &finalDistance)) {
        if (reachOnly) {
            m_LastExpansions = regionSize;
            return result;
        }
    }

    // The start keeps zero costs. Filing it under f = its distance to the goal instead of 0
    // keeps the f of its neighbours within the ring's reach; it is alone in the open set, so
    // its place orders nothing. A blocked start gets its stamp back afterwards.
    m_LowestF = startDistance;
    const std::uint16_t startStamp = m_Stamp[static_cast<std::size_t>(start)];
    m_Scratch[static_cast<std::size_t>(start)] = Scratch{0, -1, 0};
    m_Stamp[static_cast<std::size_t>(start)] = static_cast<std::uint16_t>(m_Generation);
    AddToOpenList(start, startDistance, Key(0, m_NextSeq++));

    // Kept in locals: the loop writes through pointers the compiler cannot tell from members.
    std::uint16_t* const stamps = m_Stamp.data();
    Scratch* const scratch = m_Scratch.data();
    const std::array<std::int32_t, 8> offset = m_Offset;
    const auto openStamp = static_cast<std::uint16_t>(m_Generation);
    const auto closedStamp = static_cast<std::uint16_t>(m_Generation + 1);
    std::array<OpenEntry, 8> joining{};
    while (true) {
        const std::int32_t current = FindLowestFCostNode();
        if (current < 0) break;
        if (current == goal) {
            result.reached = true;
            result.best = goal;
            break;
        }
        // Cut off from the goal, the search would go on to expand the whole region, but the
        // answer is settled once the node that will end up best is taken: no later node comes
        // nearer, and a taken node's chain of parents never changes again.
        if (finalDistance >= 0 && current == result.best && bestDistance == finalDistance) break;
        RemoveLowestFCostNode();
        stamps[current] = closedStamp;
        ++m_CloseListCount;
        ++m_LastExpansions;

        const int currentCost = scratch[current].g;
        const int column = current / m_Stride;
        const int row = current - column * m_Stride;
        int joiningCount = 0;
        const auto visit = [&]<int K>(std::integral_constant<int, K>) {
            const std::int32_t n = current + offset[K];
            std::uint16_t& stamp = stamps[n];
            if (stamp > openStamp) return;  // closed or blocked
            const bool open = stamp == openStamp;
            Scratch& state = scratch[n];
            constexpr int dx = kStep[K][0];
            constexpr int dy = kStep[K][1];
            const int newCost = currentCost + (dx != 0 && dy != 0 ? 14 : 10);
            if (open && newCost >= state.g) return;
            const int hCost = Distance(column + dx - goalColumn, row + dy - goalRow);
            std::uint32_t seq;
            if (open) {
                seq = TakeOutOfOpenList(n, state.g + hCost);
            } else {
                stamp = openStamp;
                seq = m_NextSeq++;
            }
            state.g = newCost;
            state.parent = current;
            const int fCost = newCost + hCost;
            if (fCost == m_LowestF) {
                joining[static_cast<std::size_t>(joiningCount++)] = OpenEntry{Key(hCost, seq), n};
            } else {
                AddToOpenList(n, fCost, Key(hCost, seq));
            }
            if (hCost < bestDistance) {
                bestDistance = hCost;
                result.best = n;
            }
        };
        // In the fixed neighbour order, unrolled.
        [&]<int... K>(std::integer_sequence<int, K...>) {
            (visit(std::integral_constant<int, K>{}), ...);
        }
        (std::make_integer_sequence<int, 8>{});
        if (joiningCount > 0) JoinLowestBucket(joining.data(), joiningCount);
    }
    if (startStamp == kBlocked) stamps[start] = kBlocked;
    // Cut short: report what the whole search would have expanded, the entire region.
    if (finalDistance >= 0) m_LastExpansions = regionSize;
    return result;
}

bool PathFinding::GoalCutOff(std::int32_t start, std::int32_t goal, int startDistance,
                             int* regionSize, int* finalDistance) {
    if (m_RegionsStale) LabelRegions();
    StartRegions regions = RegionsFrom(start);
    // A goal the labels put in reach needs nothing more: the search proves it either way.
    if (InRegions(regions, goal)) return false;
    long long size = m_Walkable[static_cast<std::size_t>(start)] != 0 ? 0 : 1;
    for (int i = 0; i < regions.count; ++i) {
        size += m_RegionSize[static_cast<std::size_t>(regions.labels[static_cast<std::size_t>(i)])];
    }
    int nearest = NearestInRegions(regions, start, goal, 4 * size + 64);
    if (nearest < 0) nearest = FloodRegion(start, goal).nearest;
    *regionSize = static_cast<int>(size);
    *finalDistance = std::min(nearest, startDistance);
    return true;
}

PathFinding::StartRegions PathFinding::RegionsFrom(std::int32_t start) const {
    StartRegions regions{{}, 0};
    if (m_Walkable[static_cast<std::size_t>(start)] != 0) {
        const std::int32_t label = m_Region[static_cast<std::size_t>(start)];
        if (label >= 0) regions.labels[static_cast<std::size_t>(regions.count++)] = label;
        return regions;
    }
    FindNodeNeighbors(start, [&](std::int32_t n, int) {
        const std::int32_t label = m_Region[static_cast<std::size_t>(n)];
        if (label < 0) return;
        if (!regions.Has(label)) regions.labels[static_cast<std::size_t>(regions.count++)] = label;
    });
    return regions;
}

bool PathFinding::InRegions(const StartRegions& regions, std::int32_t goal) const {
    const std::int32_t label = m_Region[static_cast<std::size_t>(goal)];
    return label >= 0 && regions.Has(label);
}

// Breadth-first from each unlabelled walkable cell in storage order, over the search's moves.
void PathFinding::LabelRegions() {
    std::fill(m_Region.begin(), m_Region.end(), -1);
    m_RegionSize.clear();
    const auto count = static_cast<std::int32_t>(m_Grid.size());
    for (std::int32_t node = 0; node < count; ++node) {
        const std::int32_t seed = Bordered(node);
        if (m_Region[static_cast<std::size_t>(seed)] >= 0 ||
            m_Walkable[static_cast<std::size_t>(seed)] == 0) {
            continue;
        }
        const auto label = static_cast<std::int32_t>(m_RegionSize.size());
        std::size_t head = 0;
        std::size_t tail = 0;
        m_FloodQueue[tail++] = seed;
        m_Region[static_cast<std::size_t>(seed)] = label;
        while (head < tail) {
            FindNodeNeighbors(m_FloodQueue[head++], [&](std::int32_t n, int) {
                std::int32_t& region = m_Region[static_cast<std::size_t>(n)];
                if (region >= 0 || m_Walkable[static_cast<std::size_t>(n)] == 0) return;
                region = label;
                m_FloodQueue[tail++] = n;
            });
        }
        m_RegionSize.push_back(static_cast<std::int32_t>(tail));
    }
    m_RegionsStale = false;
}

int PathFinding::NearestInRegions(const StartRegions& regions, std::int32_t start,
                                  std::int32_t goal, long long budget) const {
    // Columns and rows of the grid proper, from 0.
    const int goalColumn = goal / m_Stride - 1;
    const int goalRow = goal % m_Stride - 1;
    int nearest = INT_MAX;
    auto look = [&](int column, int row) {
        const std::int32_t cell = (column + 1) * m_Stride + row + 1;
        if (cell == start || !regions.Has(m_Region[static_cast<std::size_t>(cell)])) return;
        nearest = std::min(nearest, Distance(column - goalColumn, row - goalRow));
    };
    // Every cell of ring k lies at least 10 k from the goal.
    for (int k = 1; 10LL * k < nearest; ++k) {
        const int c0 = goalColumn - k;
        const int c1 = goalColumn + k;
        const int r0 = goalRow - k;
        const int r1 = goalRow + k;
        if (c0 < 0 && c1 >= m_Width && r0 < 0 && r1 >= m_Height) break;
        const int cFrom = std::max(c0, 0);
        const int cTo = std::min(c1, m_Width - 1);
        const int rFrom = std::max(r0 + 1, 0);
        const int rTo = std::min(r1 - 1, m_Height - 1);
        budget -= 2LL * (cTo - cFrom + 1) + 2LL * std::max(0, rTo - rFrom + 1);
        if (budget < 0) return -1;
        for (int c = cFrom; c <= cTo; ++c) {
            if (r0 >= 0) look(c, r0);
            if (r1 < m_Height) look(c, r1);
        }
        for (int r = rFrom; r <= rTo; ++r) {
            if (c0 >= 0) look(c0, r);
            if (c1 < m_Width) look(c1, r);
        }
    }
    return nearest;
}

// Breadth-first over the same moves as the search (the start counts even when blocked).
PathFinding::Region PathFinding::FloodRegion(std::int32_t start, std::int32_t goal) {
    if (++m_FloodGeneration == 0) {
        std::fill(m_FloodStamp.begin(), m_FloodStamp.end(), 0u);
        m_FloodGeneration = 1;
    }
    const int goalColumn = goal / m_Stride;
    const int goalRow = goal % m_Stride;
    Region region{false, 0, INT_MAX};
    std::size_t head = 0;
    std::size_t tail = 0;
    m_FloodQueue[tail++] = start;
    m_FloodStamp[static_cast<std::size_t>(start)] = m_FloodGeneration;
    while (head < tail) {
        const std::int32_t cell = m_FloodQueue[head++];
        const int column = cell / m_Stride;
        const int row = cell - column * m_Stride;
        if (cell != start) {
            region.nearest = std::min(region.nearest, Distance(column - goalColumn, row - goalRow));
        }
        FindNodeNeighbors(cell, [&](std::int32_t n, int) {
            std::uint32_t& stamp = m_FloodStamp[static_cast<std::size_t>(n)];
            if (stamp == m_FloodGeneration) return;
            stamp = m_FloodGeneration;
            if (m_Walkable[static_cast<std::size_t>(n)] == 0) return;
            m_FloodQueue[tail++] = n;
            if (n == goal) region.reachesGoal = true;
        });
        // Reaching the goal is all the caller needs to know then.
        if (region.reachesGoal) return region;
    }
    region.size = static_cast<int>(tail);
    return region;
}

void PathFinding::ResetNode() {
    for (auto& bucket : m_OpenList) bucket.clear();
    m_OpenMask = 0;
    m_OpenCount = 0;
    m_CloseListCount = 0;
    m_NextSeq = 0;
    // Two stamps per search (open, closed); start over before they reach the blocked one.
    m_Generation += 2;
    if (m_Generation + 1 >= kBlocked) {
        for (std::size_t i = 0; i < m_Stamp.size(); ++i) {
            m_Stamp[i] = m_Walkable[i] != 0 ? std::uint16_t{0} : kBlocked;
        }
        m_Generation = 1;
    }
}

// The open node of lowest (f, h, first entry), or -1 when none is left. Sorts a bucket when it
// becomes the lowest; its lowest entry is then at its back.
std::int32_t PathFinding::FindLowestFCostNode() {
    if (m_OpenCount == 0) return -1;
    int slot = m_LowestF & (kRing - 1);
    if (m_OpenList[static_cast<std::size_t>(slot)].empty()) {
        m_LowestF += std::countr_zero(std::rotr(m_OpenMask, slot));
        slot = m_LowestF & (kRing - 1);
        auto& next = m_OpenList[static_cast<std::size_t>(slot)];
        std::sort(next.begin(), next.end(),
                  [](const OpenEntry& a, const OpenEntry& b) { return a.key > b.key; });
    }
    return m_OpenList[static_cast<std::size_t>(slot)].back().node;
}

// Removes the node FindLowestFCostNode has just found.
void PathFinding::RemoveLowestFCostNode() {
    const int slot = m_LowestF & (kRing - 1);
    auto& bucket = m_OpenList[static_cast<std::size_t>(slot)];
    bucket.pop_back();
    --m_OpenCount;
    if (bucket.empty()) m_OpenMask &= ~(1u << slot);
}

// Files a node in a bucket above the lowest; it is sorted when its bucket's turn comes.
void PathFinding::AddToOpenList(std::int32_t node, int fCost, std::uint64_t key) {
    assert(fCost >= m_LowestF && fCost - m_LowestF < kRing);
    const int slot = fCost & (kRing - 1);
    auto& bucket = m_OpenList[static_cast<std::size_t>(slot)];
    m_Scratch[static_cast<std::size_t>(node)].pos = static_cast<std::int32_t>(bucket.size());
    bucket.push_back(OpenEntry{key, node});
    ++m_OpenCount;
    m_OpenMask |= 1u << slot;
}

// Takes an open node out of its (unsorted) bucket; returns the order of its first entry.
std::uint32_t PathFinding::TakeOutOfOpenList(std::int32_t node, int fCost) {
    assert(fCost > m_LowestF && fCost - m_LowestF < kRing);
    const int slot = fCost & (kRing - 1);
    auto& bucket = m_OpenList[static_cast<std::size_t>(slot)];
    const auto pos = static_cast<std::size_t>(m_Scratch[static_cast<std::size_t>(node)].pos);
    assert(bucket[pos].node == node);
    const auto seq = static_cast<std::uint32_t>(bucket[pos].key);
    bucket[pos] = bucket.back();
    m_Scratch[static_cast<std::size_t>(bucket[pos].node)].pos = static_cast<std::int32_t>(pos);
    bucket.pop_back();
    --m_OpenCount;
    if (bucket.empty()) m_OpenMask &= ~(1u << slot);
    return seq;
}

void PathFinding::JoinLowestBucket(OpenEntry* entries, int count) {
    // At most eight: insertion sort, highest first.
    for (int i = 1; i < count; ++i) {
        const OpenEntry e = entries[i];
        int j = i;
        for (; j > 0 && entries[j - 1].key < e.key; --j) entries[j] = entries[j - 1];
        entries[j] = e;
    }
    const int slot = m_LowestF & (kRing - 1);
    auto& bucket = m_OpenList[static_cast<std::size_t>(slot)];
    for (int i = 0; i < count; ++i) bucket.push_back(entries[i]);
    m_OpenCount += count;
    m_OpenMask |= 1u << slot;
}

std::vector<Node*> PathFinding::RetracePath(std::int32_t start, std::int32_t end) {
    std::size_t length = 0;
    for (std::int32_t i = end; i != start; i = m_Scratch[static_cast<std::size_t>(i)].parent) {
        ++length;
    }
    std::vector<Node*> path(length);
    for (std::int32_t i = end; i != start; i = m_Scratch[static_cast<std::size_t>(i)].parent) {
        path[--length] = &m_Grid[static_cast<std::size_t>(Unbordered(i))];
    }
    return path;
}

int PathFinding::Distance(int dx, int dy) {
    dx = std::abs(dx);
    dy = std::abs(dy);
    const int diagonal = std::min(dx, dy);
    return 14 * diagonal + 10 * (std::max(dx, dy) - diagonal);
}
