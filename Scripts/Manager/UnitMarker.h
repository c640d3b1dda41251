// Marks a component as a unit (any soldier, worker, structure, tree, sheep or gold mine) for code
// that must recognise units without depending on the unit classes, such as the placement test of
// TilemapManager. `Unit` derives from it besides its component base, so
// GetComponent<UnitMarker>() finds every unit.
#pragma once

class UnitMarker {
public:
    virtual ~UnitMarker() = default;
};
