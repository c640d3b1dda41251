#include "Unit/UnitKind.h"

#include "Unit/MonkUnit.h"
#include "Unit/StructureUnit.h"
#include "Unit/TowerUnit.h"
#include "Unit/Unit.h"

// Trees and workers arrive with the economy; until a class is there nothing can be
// one. When it lands, its include replaces the guard here, in this one file.
#if __has_include("Unit/TreeUnit.h")
#include "Unit/TreeUnit.h"
#define CF_HAS_TREE_UNIT 1
#endif
#if __has_include("Unit/WorkerUnit.h")
#include "Unit/WorkerUnit.h"
#define CF_HAS_WORKER_UNIT 1
#endif

bool UnitKind::IsStructure(const Unit* unit) {
    return dynamic_cast<const StructureUnit*>(unit) != nullptr;
}

bool UnitKind::IsOnTower(const Unit* unit) {
    return unit && unit->GetComponent<TowerUnit>();
}

bool UnitKind::IsReachedByEdge(const Unit* unit) {
    return IsStructure(unit) || IsOnTower(unit);
}

bool UnitKind::IsTree(const Unit* unit) {
#ifdef CF_HAS_TREE_UNIT
    return dynamic_cast<const TreeUnit*>(unit) != nullptr;
#else
    (void)unit;
    return false;
#endif
}

bool UnitKind::IsWorker(const Unit* unit) {
#ifdef CF_HAS_WORKER_UNIT
    return dynamic_cast<const WorkerUnit*>(unit) != nullptr;
#else
    (void)unit;
    return false;
#endif
}

bool UnitKind::IsMonk(const Unit* unit) {
    return dynamic_cast<const MonkUnit*>(unit) != nullptr;
}

bool UnitKind::IsResourceTag(const std::string& tag) {
    return tag == "Tree" || tag == "Sheep";
}
