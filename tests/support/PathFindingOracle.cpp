/*
 * Searches a grid of nodes for a path in eight directions, A*-style. FindPath and
 * CanReachDestination turn both positions into nodes, then repeat one cycle until the goal is
 * picked or the open list is empty: pick the cheapest open node, close it, visit its neighbours.
 * Costs and parent links live in the grid's own nodes, so both searches end in ResetNode, which
 * clears them for the next one. Walkability is a stored copy of the callback's answers and goes
 * stale until one of the update methods asks again.
 */
#include "support/PathFindingOracle.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

// A negative size is clamped to 0, which leaves an empty grid where every lookup gives nullptr.
// The columns must exist before InitiaizeGrid runs, because it appends rows to m_Grid[c] by index.
PathFindingOracle::PathFindingOracle(cf::CellBounds cellBounds, cf::Vector3 cellSize,
                                     std::function<bool(cf::IntVec3)> canWalkAtTile)
    : m_CanWalkAtTile(std::move(canWalkAtTile)),
      m_Width(std::max(cellBounds.size.x, 0)),
      m_Height(std::max(cellBounds.size.y, 0)),
      m_GridOffset(cellBounds.position),
      m_CellSize(cellSize) {
    m_Grid.resize(static_cast<std::size_t>(m_Width));
    InitiaizeGrid(m_GridOffset);
}

void PathFindingOracle::InitiaizeGrid(cf::IntVec3 offset) {
    for (int c = 0; c < m_Width; ++c) {
        for (int r = 0; r < m_Height; ++r) {
            const cf::IntVec3 cell{offset.x + c, offset.y + r, 0};
            m_Grid[static_cast<std::size_t>(c)].emplace_back(cell, m_CellSize,
                                                             m_CanWalkAtTile(cell));
        }
    }
}

// The result points into m_Grid, so it holds as long as the columns are not resized. With a grid
// offset of -5, cell x -5 is column 0. A position outside the bounds gives nullptr, which callers
// must check.
Node* PathFindingOracle::FindNode(cf::Vector3 position) {
    const cf::IntVec3 cell = cf::IntVec3::FloorToCell(position);
    const int column = cell.x - m_GridOffset.x;
    const int row = cell.y - m_GridOffset.y;
    if (column < 0 || column >= m_Width || row < 0 || row >= m_Height) return nullptr;
    return &m_Grid[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
}

// When the goal cannot be reached, the path leads to the node with the smallest estimated distance
// to it. The result leaves out the start node, so it is empty when start and goal share a cell,
// when no reached node is nearer than the start, or when either position is off the grid.
std::vector<Node*> PathFindingOracle::FindPath(cf::Vector3 start, cf::Vector3 end) {
    m_LastExpansions = 0;
    m_LastRepeatedExpansions = 0;
    Node* s = FindNode(start);
    Node* g = FindNode(end);
    if (s == nullptr || g == nullptr) {
        ResetNode();
        return {};
    }
    OpenList.push_back(s);
    Node* best = s;
    int bestDistance = FindDistanceBetweenTwoNodes(*s, *g);
    while (!OpenList.empty()) {
        Node* current = FindLowestFCostNode();
        if (current == g) {
            best = g;
            break;
        }
        CloseCurrent(current);
        VisitNeighbors(current, g, &best, &bestDistance);
    }
    // Must come before ResetNode, which clears the parent links this walk follows.
    std::vector<Node*> path = RetracePath(s, best);
    ResetNode();
    return path;
}

// The same search without a fallback node. The start is not tested for walkability, but an
// unwalkable goal is not offered as a neighbour, so the answer is then false unless both positions
// share a cell.
bool PathFindingOracle::CanReachDestination(cf::Vector3 start, cf::Vector3 end) {
    m_LastExpansions = 0;
    m_LastRepeatedExpansions = 0;
    Node* s = FindNode(start);
    Node* g = FindNode(end);
    if (s == nullptr || g == nullptr) {
        ResetNode();
        return false;
    }
    OpenList.push_back(s);
    while (!OpenList.empty()) {
        Node* current = FindLowestFCostNode();
        if (current == g) {
            ResetNode();
            return true;
        }
        CloseCurrent(current);
        VisitNeighbors(current, g, nullptr, nullptr);
    }
    ResetNode();
    return false;
}

// Erases one entry, so other copies of the same pointer stay in the open list. When such a copy is
// picked later, the insert fails and it counts as a repeated expansion. The node must be in the
// open list.
void PathFindingOracle::CloseCurrent(Node* current) {
    OpenList.erase(std::find(OpenList.begin(), OpenList.end(), current));
    if (CloseList.insert(current).second) {
        ++m_LastExpansions;
    } else {
        ++m_LastRepeatedExpansions;
    }
}

void PathFindingOracle::VisitNeighbors(Node* current, Node* goal, Node** best, int* bestDistance) {
    for (Node* n : FindNodeNeighbors(current)) {
        if (CloseList.contains(n)) continue;
        const int newCost = current->gCost + FindDistanceBetweenTwoNodes(*current, *n);
        // The old gCost means something only while the node is open; a node met for the first time
        // still holds the reset value 0 and must not be compared.
        if (InOpenList(n) && newCost >= n->gCost) continue;
        n->parent = current;
        n->gCost = newCost;
        n->hCost = FindDistanceBetweenTwoNodes(*n, *goal);
        n->fCost = n->gCost + n->hCost;
        // Strictly smaller, so among equally near nodes the first one found stays the fallback.
        if (best != nullptr && n->hCost < *bestDistance) {
            *bestDistance = n->hCost;
            *best = n;
        }
        OpenList.push_back(n);
    }
}

bool PathFindingOracle::InOpenList(Node* node) const {
    return std::find(OpenList.begin(), OpenList.end(), node) != OpenList.end();
}

// Cells outside the grid are skipped, so the area may overhang the edges. A width or height of 0
// or less changes nothing.
void PathFindingOracle::UpdateNodesInArea(cf::IntVec3 start, int width, int height) {
    for (int i = 0; i < width; ++i) {
        for (int j = 0; j < height; ++j) {
            const int column = start.x + i - m_GridOffset.x;
            const int row = start.y + j - m_GridOffset.y;
            if (column < 0 || column >= m_Width || row < 0 || row >= m_Height) continue;
            Node& node = m_Grid[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
            node.IsWalkable = m_CanWalkAtTile(cf::IntVec3{node.ButtomX, node.ButtomY, 0});
        }
    }
}

void PathFindingOracle::UpdateNodesOverMap() {
    for (auto& column : m_Grid) {
        for (Node& node : column) {
            node.IsWalkable = m_CanWalkAtTile(cf::IntVec3{node.ButtomX, node.ButtomY, 0});
        }
    }
}

// Clearing the nodes of both lists is enough, since a search writes costs and parents just to
// nodes it puts in the open list, and they leave that list for the closed set.
void PathFindingOracle::ResetNode() {
    for (Node* node : OpenList) {
        node->gCost = node->hCost = node->fCost = 0;
        node->parent = nullptr;
    }
    for (Node* node : CloseList) {
        node->gCost = node->hCost = node->fCost = 0;
        node->parent = nullptr;
    }
    OpenList = {};
    CloseList = {};
}

// Ties on fCost go to the smaller hCost, and full ties to the earliest entry, so list order
// affects which path comes out. The list must not be empty.
Node* PathFindingOracle::FindLowestFCostNode() {
    Node* lowest = OpenList.front();
    for (Node* node : OpenList) {
        if (node->fCost < lowest->fCost ||
            (node->fCost == lowest->fCost && node->hCost < lowest->hCost)) {
            lowest = node;
        }
    }
    return lowest;
}

std::vector<Node*> PathFindingOracle::RetracePath(Node* start, Node* end) {
    std::vector<Node*> path;
    for (Node* current = end; current != start; current = current->parent) {
        path.push_back(current);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

// The order, dx first and then dy from -1 to 1, decides the order of entries in the open list and
// so how ties end. Diagonal steps are allowed even between two blocked cells.
std::vector<Node*> PathFindingOracle::FindNodeNeighbors(Node* node) {
    std::vector<Node*> neighbors;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx == 0 && dy == 0) continue;
            const int column = node->ButtomX + dx - m_GridOffset.x;
            const int row = node->ButtomY + dy - m_GridOffset.y;
            if (column < 0 || column >= m_Width || row < 0 || row >= m_Height) continue;
            Node* n = &m_Grid[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
            if (n->IsWalkable) neighbors.push_back(n);
        }
    }
    return neighbors;
}

// A diagonal step costs 14 and a straight one 10. For dx 3 and dy 1 that is 14 * 1 + 10 * 2 = 34.
int PathFindingOracle::FindDistanceBetweenTwoNodes(const Node& a, const Node& b) {
    const int dx = std::abs(a.ButtomX - b.ButtomX);
    const int dy = std::abs(a.ButtomY - b.ButtomY);
    return 14 * std::min(dx, dy) + 10 * (std::max(dx, dy) - std::min(dx, dy));
}
