/*
 * Maps component names to functions that add the matching unit class to a template root. Most
 * entries use the catalog's generic Add; the two local functions exist because their classes need
 * a field filled as well. A new combat class needs its include and an entry here, with its own
 * function only if it has such a field.
 */
#include "Unit/CombatUnitRegistry.h"

#include <algorithm>
#include <cmath>

#include "Object/EffectCatalog.h"
#include "Unit/ArcherUnit.h"
#include "Unit/BarrelUnit.h"
#include "Unit/DemolisherUnit.h"
#include "Unit/GoblinUnit.h"
#include "Unit/LancerUnit.h"
#include "Unit/MonkUnit.h"
#include "Unit/PowerArcherUnit.h"
#include "Unit/PowerWarriorUnit.h"
#include "Unit/ShamanUnit.h"
#include "Unit/TorchUnit.h"
#include "Unit/WarriorUnit.h"
#include "platform/GameObject.h"

namespace {

Unit* AddPowerArcher(cf::GameObject& root, const UnitDefinition& def) {
    auto* unit = root.AddComponent<PowerArcherUnit>();
    float amount = def.Extra("maxArrowAmount", 1.f);
    // Rounds to the nearest whole number and never goes below one arrow: 2.6 becomes 3, and 0 or a
    // negative number becomes 1. A definition without the key gets the default of 1.
    unit->maxArrowAmount = std::max(1, static_cast<int>(std::lround(amount)));
    return unit;
}

Unit* AddBarrel(cf::GameObject& root, const UnitDefinition&) {
    auto* unit = root.AddComponent<BarrelUnit>();
    unit->flamePrefab = EffectCatalog::Flame();
    return unit;
}

}  // namespace

// The map is built anew on each call, so a caller may change its copy freely.
std::map<std::string, UnitCatalog::UnitFactory> CombatUnitRegistry::Factories() {
    return {
        {"WarriorUnit", &UnitCatalog::Add<WarriorUnit>},
        {"LancerUnit", &UnitCatalog::Add<LancerUnit>},
        {"TorchUnit", &UnitCatalog::Add<TorchUnit>},
        {"GoblinUnit", &UnitCatalog::Add<GoblinUnit>},
        {"PowerWarriorUnit", &UnitCatalog::Add<PowerWarriorUnit>},
        {"ArcherUnit", &UnitCatalog::Add<ArcherUnit>},
        {"PowerArcherUnit", &AddPowerArcher},
        {"DemolisherUnit", &UnitCatalog::Add<DemolisherUnit>},
        {"BarrelUnit", &AddBarrel},
        {"MonkUnit", &UnitCatalog::Add<MonkUnit>},
        {"ShamanUnit", &UnitCatalog::Add<ShamanUnit>},
    };
}
