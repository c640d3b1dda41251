#include "PathFinding/PathFinding.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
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
    m_Cost.assign(bordered, 0);
    m_Link.assign(bordered, Link{-1, 0});
    ChooseEntryLayout();
    // ColumnOf's inverse, rounded up: inverse = (2^shift + e) / stride with 0 <= e < stride, so
    // index * inverse / 2^shift is index / stride plus index * e / (stride * 2^shift), below
    // 1 / stride as index * e < 2^shift: never enough to reach the next whole number. The
    // product stays below 2^63 for any index below 2^31.
    m_ColumnShift = static_cast<int>(std::bit_width(bordered)) +
                    static_cast<int>(std::bit_width(static_cast<std::uint64_t>(m_Stride)));
    m_StrideInverse =
        ((std::uint64_t{1} << m_ColumnShift) + static_cast<std::uint64_t>(m_Stride) - 1) /
        static_cast<std::uint64_t>(m_Stride);
    m_Stamp.assign(bordered, kBlocked);
    m_Generation = 1;
    m_FloodStamp.assign(bordered, 0);
    m_FloodQueue.assign(count, 0);
    m_Region.assign(bordered, -1);
    m_Walkable.assign(bordered, std::uint8_t{0});
    for (std::size_t i = 0; i < count; ++i) SetWalkable(i, m_Grid[i].IsWalkable);
    m_SeenWrites = WalkableFlag::Writes();
}

void PathFinding::ChooseEntryLayout() {
    const auto bordered = static_cast<std::uint64_t>(m_Width + 2) * m_Stride;
    // A first-entry order is below the cell count plus one (a blocked start), so below the
    // bordered count as well: the same bits hold it and a bordered index.
    const int indexBits = std::max(1, static_cast<int>(std::bit_width(bordered - 1)));
    // Above any h: no two cells lie further apart than the bordered grid's corners.
    const auto across = static_cast<std::uint64_t>(std::max(m_Width, m_Height) + 2);
    const auto hBits = static_cast<int>(std::bit_width(14 * across));
    m_NodeInEntry = 2 * indexBits + hBits <= 64;
    if (m_NodeInEntry) {
        m_HShift = 2 * indexBits;
        m_SeqShift = indexBits;
        m_SeqMask = (std::uint64_t{1} << indexBits) - 1;
        m_NodeMask = m_SeqMask;
    } else {
        m_HShift = 32;
        m_SeqShift = 0;
        m_SeqMask = UINT32_MAX;
        m_SeqNode.assign(static_cast<std::size_t>(bordered), 0);
    }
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
// themselves and left on its back. A node whose cost improves always sits in a higher bucket
// (its f was above the lowest and falls to no less than it), which is not yet sorted: it is
// moved out by swapping with that bucket's last entry.
PathFinding::SearchResult PathFinding::Search(std::int32_t start, std::int32_t goal,
                                              bool reachOnly) {
    m_LastExpansions = 0;
    m_LastPocketsLeftOut = 0;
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
    // Dead ends are left out only of a cut-off search, whose expansions are reported whole
    // anyway, and only in a region large enough to be worth it. Finding the passages costs
    // about as much as a few long searches, so it waits until the cut-off searches since the
    // labels have expanded as many nodes as the grid has cells: a map that keeps changing
    // between such searches is searched whole, one that stays gets the passages soon.
    std::int32_t startNode = -1;
    if (finalDistance >= 0 && !m_EndsOverflow && regionSize >= kPassageMinRegion &&
        m_Walkable[static_cast<std::size_t>(start)] != 0) {
        if (m_PassagesStale && m_CutOffWork >= static_cast<long long>(m_Grid.size())) {
            FindPassages();
        }
        startNode =
            m_PassagesStale || m_Gates.empty() ? -1 : m_TreeNode[static_cast<std::size_t>(start)];
        if (startNode >= 0 && ++m_SearchSerial == 0) {
            std::fill(m_SideSeen.begin(), m_SideSeen.end(), 0u);
            m_SearchSerial = 1;
        }
    }
    const bool leaveOut = startNode >= 0;
    const std::uint64_t* const rimBits = m_RimBits.data();

    // The start keeps zero costs. Filing it under f = its distance to the goal instead of 0
    // keeps the f of its neighbours within the ring's reach; it is alone in the open set, so
    // its place orders nothing. A blocked start gets its stamp back afterwards.
    m_LowestF = startDistance;
    const std::uint16_t startStamp = m_Stamp[static_cast<std::size_t>(start)];
    m_Cost[static_cast<std::size_t>(start)] = 0;
    m_Link[static_cast<std::size_t>(start)] = Link{-1, 0};
    m_Stamp[static_cast<std::size_t>(start)] = static_cast<std::uint16_t>(m_Generation);
    NoteSeq(m_NextSeq, start);
    const int startSlot = startDistance & (kRing - 1);
    m_OpenList[static_cast<std::size_t>(startSlot)].Push(Entry(0, m_NextSeq++, start));
    m_OpenMask = 1u << startSlot;

    // Kept in locals: the loop writes through pointers the compiler cannot tell from members.
    std::uint16_t* const stamps = m_Stamp.data();
    std::int32_t* const costs = m_Cost.data();
    Link* const links = m_Link.data();
    const std::array<std::int32_t, 8> offset = m_Offset;
    constexpr std::array<int, 8> kCost = {14, 10, 14, 10, 10, 14, 10, 14};
    const auto openStamp = static_cast<std::uint16_t>(m_Generation);
    const auto closedStamp = static_cast<std::uint16_t>(m_Generation + 1);
    while (true) {
        const std::int32_t current = TakeLowestFCostNode();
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
        if (leaveOut) {
            // An entry of a pocket's rim closed since it was filed, or the first of a rim.
            if (stamps[current] == closedStamp) continue;
            if (((rimBits[current >> 6] >> (current & 63)) & 1) != 0 &&
                LeavePocketOut(m_Rim[static_cast<std::size_t>(current)], openStamp, closedStamp,
                               startNode)) {
                continue;
            }
        }
        stamps[current] = closedStamp;
        ++m_CloseListCount;
        ++m_LastExpansions;

        // Which neighbours the step improves (untouched, or open at a higher cost), all eight
        // tested before any is written and without a branch: closed and blocked cells hold
        // stamps above the open one.
        const int currentCost = costs[current];
        std::uint32_t improved = 0;
        for (int k = 0; k < 8; ++k) {
            const std::int32_t n = current + offset[static_cast<std::size_t>(k)];
            const std::uint16_t stamp = stamps[n];
            const int newCost = currentCost + kCost[static_cast<std::size_t>(k)];
            const bool better = (stamp < openStamp) | ((stamp == openStamp) & (newCost < costs[n]));
            improved |= static_cast<std::uint32_t>(better) << k;
        }
        if (improved == 0) continue;
        const int column = ColumnOf(current);
        const int row = current - column * m_Stride;
        const std::uint32_t lowestBefore =
            m_OpenList[static_cast<std::size_t>(m_LowestF & (kRing - 1))].size;
        // In the fixed neighbour order.
        do {
            const int k = std::countr_zero(improved);
            improved &= improved - 1;
            const std::int32_t n = current + offset[static_cast<std::size_t>(k)];
            const int newCost = currentCost + kCost[static_cast<std::size_t>(k)];
            const int hCost =
                Distance(column + kStep[k][0] - goalColumn, row + kStep[k][1] - goalRow);
            std::uint32_t seq;
            if (stamps[n] == openStamp) {
                seq = TakeOutOfOpenList(n, costs[n] + hCost);
            } else {
                stamps[n] = openStamp;
                seq = m_NextSeq++;
                NoteSeq(seq, n);
            }
            costs[n] = newCost;
            const int fCost = newCost + hCost;
            assert(fCost >= m_LowestF && fCost - m_LowestF < kRing);
            const int slot = fCost & (kRing - 1);
            OpenBucket& bucket = m_OpenList[static_cast<std::size_t>(slot)];
            links[n] = Link{current, static_cast<std::int32_t>(bucket.size)};
            bucket.Push(Entry(hCost, seq, n));
            m_OpenMask |= 1u << slot;
            if (hCost < bestDistance) {
                bestDistance = hCost;
                result.best = n;
            }
        } while (improved != 0);
        if (m_OpenList[static_cast<std::size_t>(m_LowestF & (kRing - 1))].size > lowestBefore + 1) {
            SortLowestBucketTail(lowestBefore);
        }
    }
    if (startStamp == kBlocked) stamps[start] = kBlocked;
    // Cut short: report what the whole search would have expanded, the entire region.
    if (finalDistance >= 0) {
        m_CutOffWork += m_LastExpansions;
        m_LastExpansions = regionSize;
    }
    return result;
}

bool PathFinding::GoalCutOff(std::int32_t start, std::int32_t goal, int startDistance,
                             int* regionSize, int* finalDistance) {
    if (m_RegionsStale) LabelRegions();
    StartRegions regions = RegionsFrom(start);
    // A goal the labels put in reach needs nothing more: the search proves it either way.
    if (InRegions(regions, goal)) return false;
    m_Ends.clear();
    m_EndsOverflow = false;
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
        const std::size_t size = FloodLabel(seed, label, m_Region, [&](std::int32_t n) {
            return m_Walkable[static_cast<std::size_t>(n)] != 0;
        });
        m_RegionSize.push_back(static_cast<std::int32_t>(size));
    }
    m_RegionsStale = false;
    m_PassagesStale = true;
    m_CutOffWork = 0;
}

void PathFinding::NoteEnd(std::int32_t cell, int distance, int* nearest) {
    if (distance > *nearest) return;
    if (distance < *nearest) {
        *nearest = distance;
        m_Ends.clear();
        m_EndsOverflow = false;
    }
    if (m_Ends.size() < kMaxEnds) {
        m_Ends.push_back(cell);
    } else {
        m_EndsOverflow = true;
    }
}

int PathFinding::NearestInRegions(const StartRegions& regions, std::int32_t start,
                                  std::int32_t goal, long long budget) {
    // Columns and rows of the grid proper, from 0.
    const int goalColumn = goal / m_Stride - 1;
    const int goalRow = goal % m_Stride - 1;
    int nearest = INT_MAX;
    auto look = [&](int column, int row) {
        const std::int32_t cell = (column + 1) * m_Stride + row + 1;
        if (cell == start || !regions.Has(m_Region[static_cast<std::size_t>(cell)])) return;
        NoteEnd(cell, Distance(column - goalColumn, row - goalRow), &nearest);
    };
    // Every cell of ring k lies at least 10 k from the goal; the rings up to the nearest
    // distance itself, for every cell at it.
    for (int k = 1; 10LL * k <= nearest; ++k) {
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
        if (cell != start)
            NoteEnd(cell, Distance(column - goalColumn, row - goalRow), &region.nearest);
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
    for (auto& bucket : m_OpenList) bucket.size = 0;
    m_OpenMask = 0;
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

int PathFinding::OpenListCount() const {
    std::size_t entries = 0;
    for (const auto& bucket : m_OpenList) entries += bucket.size;
    return static_cast<int>(entries);
}

void PathFinding::OpenBucket::Grow() {
    const std::uint32_t grown = capacity < 32 ? 64 : 2 * capacity;
    auto larger = std::make_unique<OpenEntry[]>(grown);
    std::copy(entries.get(), entries.get() + size, larger.get());
    entries = std::move(larger);
    capacity = grown;
}

// Sorts a bucket when it becomes the lowest; its lowest entry is then at its back. A bucket
// marked in use may have lost its entries to improvements since.
std::int32_t PathFinding::TakeLowestFCostNode() {
    OpenBucket* bucket = &m_OpenList[static_cast<std::size_t>(m_LowestF & (kRing - 1))];
    while (bucket->size == 0) {
        const int slot = m_LowestF & (kRing - 1);
        m_OpenMask &= ~(1u << slot);
        if (m_OpenMask == 0) return -1;
        m_LowestF += std::countr_zero(std::rotr(m_OpenMask, slot));
        bucket = &m_OpenList[static_cast<std::size_t>(m_LowestF & (kRing - 1))];
        SortBucket(*bucket);
    }
    return EntryNode(bucket->entries[--bucket->size]);
}

// Small buckets (most of them) by rank, which takes no branch on the entries: each entry holds
// its node's own first-entry order, so no two are equal and the ranks fill the bucket.
void PathFinding::SortBucket(OpenBucket& bucket) {
    OpenEntry* const entries = bucket.entries.get();
    const std::uint32_t n = bucket.size;
    if (n > kRankSortLimit) {
        std::sort(entries, entries + n, std::greater<>());
        return;
    }
    std::array<OpenEntry, kRankSortLimit> copy;
    std::copy(entries, entries + n, copy.begin());
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t rank = 0;
        for (std::uint32_t j = 0; j < n; ++j) rank += copy[j] > copy[i] ? 1 : 0;
        entries[rank] = copy[i];
    }
}

std::uint32_t PathFinding::TakeOutOfOpenList(std::int32_t node, int fCost) {
    assert(fCost > m_LowestF && fCost - m_LowestF < kRing);
    OpenBucket& bucket = m_OpenList[static_cast<std::size_t>(fCost & (kRing - 1))];
    const auto pos = static_cast<std::uint32_t>(m_Link[static_cast<std::size_t>(node)].pos);
    assert(pos < bucket.size && EntryNode(bucket.entries[pos]) == node);
    const std::uint32_t seq = EntrySeq(bucket.entries[pos]);
    const OpenEntry last = bucket.entries[--bucket.size];
    bucket.entries[pos] = last;
    m_Link[static_cast<std::size_t>(EntryNode(last))].pos = static_cast<std::int32_t>(pos);
    return seq;
}

void PathFinding::SortLowestBucketTail(std::uint32_t from) {
    // At most eight: insertion sort, highest first.
    OpenBucket& bucket = m_OpenList[static_cast<std::size_t>(m_LowestF & (kRing - 1))];
    OpenEntry* const entries = bucket.entries.get();
    for (std::uint32_t i = from + 1; i < bucket.size; ++i) {
        const OpenEntry e = entries[i];
        std::uint32_t j = i;
        for (; j > from && entries[j - 1] < e; --j) entries[j] = entries[j - 1];
        entries[j] = e;
    }
}

std::vector<Node*> PathFinding::RetracePath(std::int32_t start, std::int32_t end) {
    std::size_t length = 0;
    for (std::int32_t i = end; i != start; i = m_Link[static_cast<std::size_t>(i)].parent) {
        ++length;
    }
    std::vector<Node*> path(length);
    for (std::int32_t i = end; i != start; i = m_Link[static_cast<std::size_t>(i)].parent) {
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
