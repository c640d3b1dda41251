// What kind of thing a unit is, asked in one place: every "is it a building", "is it a tree",
// "is it a resource" of the game goes through these, so the answers cannot drift apart.
//
// All take a unit that may be null (answer: false). The class-based ones are one dynamic_cast
// or one component lookup.
#pragma once

#include <string>

class Unit;

class UnitKind {
public:
    // A building: StructureUnit and its kinds (castle, barrack, gold mine).
    static bool IsStructure(const Unit* unit);
    // A unit standing on a building, marked with TowerUnit: part of the building for orders.
    static bool IsOnTower(const Unit* unit);
    // Attacked like a building, by the edge of its collider: a structure or a unit on a tower.
    static bool IsReachedByEdge(const Unit* unit);
    static bool IsTree(const Unit* unit);
    static bool IsWorker(const Unit* unit);
    static bool IsMonk(const Unit* unit);
    // The tags of the neutral resources, "Tree", "Sheep" and "GoldMine": never combatants, never
    // registered, owned by no side.
    static bool IsResourceTag(const std::string& tag);
};
