// One cell of the path-finding grid. Nodes are created once with the grid and live as long as
// it does, so other code may keep pointers to them (a unit walks a path as a list of nodes).
#pragma once

#include <string>

#include "platform/Math.h"

class Node {
public:
    int ButtomX = 0;
    int ButtomY = 0;
    bool IsWalkable = false;
    float CenterX = 0;
    float CenterY = 0;
    // Search scratch of the plain list search; PathFinding keeps its own and leaves these at 0
    // and no parent.
    int gCost = 0;
    int hCost = 0;
    int fCost = 0;
    Node* parent = nullptr;

    Node(cf::IntVec3 cell, cf::Vector3 cellSize, bool isWalkable);

    cf::Vector2 GetPosition() const;
    // Diagnostic label "(x,y)" of the cell.
    std::string GetNodePosition() const;
};
