// One cell of the path-finding grid. Nodes are created once with the grid and live as long as
// it does, so other code may keep pointers to them (a unit walks a path as a list of nodes).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/Math.h"

class PathFinding;

// A node's walkability, read as a bool. Writing it straight (tests do; the game asks the grid
// to update instead) is counted, so that a grid keeping its own copy of the walkability knows
// when to take it again without comparing every node on every search.
class WalkableFlag {
public:
    WalkableFlag(bool walkable = false) : m_Walkable(walkable) {}
    WalkableFlag(const WalkableFlag&) = default;
    WalkableFlag& operator=(bool walkable) {
        m_Walkable = walkable;
        s_Writes.fetch_add(1, std::memory_order_relaxed);
        return *this;
    }
    WalkableFlag& operator=(const WalkableFlag& other) { return *this = other.m_Walkable; }
    operator bool() const { return m_Walkable; }

    // Straight writes to any node so far.
    static std::uint64_t Writes() { return s_Writes.load(std::memory_order_relaxed); }

private:
    friend class PathFinding;
    // The grid's own updates, which keep its copy themselves.
    void SetByGrid(bool walkable) { m_Walkable = walkable; }

    bool m_Walkable;
    static inline std::atomic<std::uint64_t> s_Writes{0};
};

class Node {
public:
    int ButtomX = 0;
    int ButtomY = 0;
    WalkableFlag IsWalkable = false;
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
