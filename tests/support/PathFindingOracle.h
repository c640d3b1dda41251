// The path-finding search written out step by step with a plain open list (linear scans, a node
// re-appended on every improvement) and a hash set for the closed nodes. Slow on purpose: it is
// the reference that PathFinding's heap search must match node for node.
#pragma once

#include <cstddef>
#include <functional>
#include <unordered_set>
#include <vector>

#include "PathFinding/Node.h"
#include "platform/Math.h"

class PathFindingOracle {
public:
    PathFindingOracle(cf::CellBounds cellBounds, cf::Vector3 cellSize,
                      std::function<bool(cf::IntVec3)> canWalkAtTile);
    PathFindingOracle(const PathFindingOracle&) = delete;
    PathFindingOracle& operator=(const PathFindingOracle&) = delete;

    // [column][row].
    std::vector<std::vector<Node>>& Grid() { return m_Grid; }

    Node* FindNode(cf::Vector3 position);
    std::vector<Node*> FindPath(cf::Vector3 start, cf::Vector3 end);
    bool CanReachDestination(cf::Vector3 start, cf::Vector3 end);
    void UpdateNodesInArea(cf::IntVec3 start, int width, int height);
    void UpdateNodesOverMap();

    // Nodes moved into the closed set by the last search.
    int LastExpansions() const { return m_LastExpansions; }
    // Extra entries of already closed nodes taken from the open list and expanded again.
    int LastRepeatedExpansions() const { return m_LastRepeatedExpansions; }
    int OpenListCount() const { return static_cast<int>(OpenList.size()); }
    int CloseListCount() const { return static_cast<int>(CloseList.size()); }

private:
    void InitiaizeGrid(cf::IntVec3 offset);
    void ResetNode();
    Node* FindLowestFCostNode();
    void CloseCurrent(Node* current);
    void VisitNeighbors(Node* current, Node* goal, Node** best, int* bestDistance);
    std::vector<Node*> RetracePath(Node* start, Node* end);
    std::vector<Node*> FindNodeNeighbors(Node* node);
    static int FindDistanceBetweenTwoNodes(const Node& a, const Node& b);
    bool InOpenList(Node* node) const;

    std::vector<std::vector<Node>> m_Grid;
    std::function<bool(cf::IntVec3)> m_CanWalkAtTile;
    int m_Width = 0;
    int m_Height = 0;
    cf::IntVec3 m_GridOffset;
    cf::Vector3 m_CellSize;
    std::vector<Node*> OpenList;
    std::unordered_set<Node*> CloseList;

    int m_LastExpansions = 0;
    int m_LastRepeatedExpansions = 0;
};
