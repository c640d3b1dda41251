/*
 * Answers questions about a unit from its C++ class, its components or its tag. A dynamic_cast of
 * a null pointer gives null, so the class tests need no check of their own.
 */
#include "Unit/UnitKind.h"

#include "Unit/MonkUnit.h"
#include "Unit/StructureUnit.h"
#include "Unit/TowerUnit.h"
#include "Unit/TreeUnit.h"
#include "Unit/Unit.h"
#include "Unit/WorkerUnit.h"

bool UnitKind::IsStructure(const Unit* unit) {
    return dynamic_cast<const StructureUnit*>(unit) != nullptr;
}

bool UnitKind::IsOnTower(const Unit* unit) {
    // Calls through the pointer, so null has to be ruled out first.
    return unit && unit->GetComponent<TowerUnit>();
}

bool UnitKind::IsReachedByEdge(const Unit* unit) {
    return IsStructure(unit) || IsOnTower(unit);
}

bool UnitKind::IsTree(const Unit* unit) {
    return dynamic_cast<const TreeUnit*>(unit) != nullptr;
}

bool UnitKind::IsWorker(const Unit* unit) {
    return dynamic_cast<const WorkerUnit*>(unit) != nullptr;
}

bool UnitKind::IsMonk(const Unit* unit) {
    return dynamic_cast<const MonkUnit*>(unit) != nullptr;
}

// The comparison is exact, including case.
bool UnitKind::IsResourceTag(const std::string& tag) {
    return tag == "Tree" || tag == "Sheep" || tag == "GoldMine";
}
