// How the combat unit classes plug into the unit templates: one factory per class name a content
// file may give as its "component". Each adds the unit component to a fresh template root and
// wires what only that class has (the power archer's volley size from its "extra" numbers, the
// barrel's flame template). The unit catalog takes these next to its own base classes.
#pragma once

#include <map>
#include <string>

#include "Unit/UnitCatalog.h"

class CombatUnitRegistry {
public:
    static std::map<std::string, UnitCatalog::UnitFactory> Factories();
};
