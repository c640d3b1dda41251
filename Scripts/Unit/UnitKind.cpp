#include "Unit/UnitKind.h"

#include "Unit/MonkUnit.h"
#include "Unit/TowerUnit.h"
#include "Unit/TreeUnit.h"
#include "Unit/Unit.h"
#include "Unit/WorkerUnit.h"

// Buildings arrive with their own part of the game; until the class is there nothing can be one.
#if __has_include("Unit/StructureUnit.h")
#include "Unit/StructureUnit.h"
#define CF_HAS_STRUCTURE_UNIT 1
#endif

bool UnitKind::IsStructure(const Unit* unit) {
#ifdef CF_HAS_STRUCTURE_UNIT
    return dynamic_cast<const StructureUnit*>(unit) != nullptr;
#else
    (void)unit;
    return false;
#endif
}

bool UnitKind::IsOnTower(const Unit* unit) {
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

bool UnitKind::IsResourceTag(const std::string& tag) {
    return tag == "Tree" || tag == "Sheep";
}
