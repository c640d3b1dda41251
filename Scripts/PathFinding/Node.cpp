/*
 * Builds a path-finding node from its cell, working out the centre once so that GetPosition only
 * returns it.
 */
#include "PathFinding/Node.h"

// The centre is the cell index plus half the size: cell (3, -2) with size 1 gives (3.5, -1.5).
Node::Node(cf::IntVec3 cell, cf::Vector3 cellSize, bool isWalkable)
    : ButtomX(cell.x),
      ButtomY(cell.y),
      IsWalkable(isWalkable),
      CenterX(cellSize.x * 0.5f + static_cast<float>(cell.x)),
      CenterY(cellSize.y * 0.5f + static_cast<float>(cell.y)) {}

cf::Vector2 Node::GetPosition() const {
    return {CenterX, CenterY};
}

std::string Node::GetNodePosition() const {
    // Appended piece by piece: g++ 12 at -O3 warns falsely on "(" + std::string.
    std::string label = "(";
    label += std::to_string(ButtomX);
    label += ',';
    label += std::to_string(ButtomY);
    label += ')';
    return label;
}
