// The building kinds of the game as data, and the templates made from them.
//
// Content/structures/structures.json holds one entry per kind (castle, barracks, archery,
// goblin_barrack, tower, gold_mine; Content/structures/README.md lists the keys). A kind that a
// building action places names that action, and takes its footprint from it, so a building on
// the map and one placed by a worker cover the same cells; a kind no action places (the gold
// mine) gives its own. Template(kind, side) then gives the object template of a kind for a side,
// made once:
//
//   root  "<Side><Kind>" tagged "<Side>Unit" (untagged for a neutral kind), on the "Building"
//         layer: the structure component, UnitStats, a box collider over the footprint
//   ├ "Sprite"        SpriteRenderer: the finished picture (a site shows its foundation)
//   ├ "Dust"          ParticleEffect (StructureUnit::BuildingEffect)
//   ├ "Debris"        ParticleEffect (StructureUnit::DeathEffect)
//   ├ "HealthBar"     WorldSlider + HealthBarUI
//   └ "TowerUnit"     a tower's unit of the side, marked TowerUnit, no AI, switched on when the
//                     building is complete
//
// A template stands complete: the map's buildings and the castles of the match start are
// finished. A construction order (BuildingProcess::Place) makes a site of a copy.
//
// Cost: loading reads one file; a template is a recipe, cloning it builds five objects (six with
// a tower's unit).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Unit/BarrackUnit.h"
#include "platform/Math.h"
#include "platform/Recipe.h"

struct StructureDefinition {
    std::string kind;       // "castle"
    std::string component;  // "CastleUnit"
    std::string name;       // shown to the player
    // The building action that places the kind; empty for one that nothing places.
    std::string action;
    // Cells covered when no action names them.
    cf::IntVec2 footprint{1, 1};
    // The sides that own the kind; empty for a neutral one (no tag).
    std::vector<std::string> sides;
    std::string picture;  // "{side}" stands for "blue", "red", ...
    std::string ruin;
    int MaxHealth = 1;
    int Armor = 0;
    int DamageReduction = 0;
    std::vector<int> ExpList;
    float CheckFrequency = 1.f;
    cf::Vector2 healthBarOffset{0.f, 3.f};

    // Castles.
    int BaseProductionAmount = 0;
    int AddProductionAmount = 0;
    std::string placementTile;
    // Castles and barracks.
    float ProductionFrequency = 0.f;
    // Barracks.
    BarrackType barrackType = BarrackType::Knight;
    int ProductionAmount = 0;
    // Towers: the unit type standing on it, and how high.
    std::string towerUnit;
    float standY = 0.f;

    std::string TemplateName(const std::string& side) const;
};

using StructureDefinitionPtr = std::shared_ptr<const StructureDefinition>;

class StructureCatalog {
public:
    static constexpr const char* kFile = "structures/structures.json";

    // Reads and checks the file; the unit types must be loaded (a tower names one). False at the
    // first fault, with one line "Content/structures/structures.json: <kind>.<key>: ..." in
    // `error`; the catalog then keeps what it had.
    static bool LoadAll(std::string* error);
    // After the action assets are loaded: every named action exists and places this kind.
    static bool CheckActions(std::string* error);
    static void Clear();

    static StructureDefinitionPtr Find(const std::string& kind);
    static std::vector<std::string> Kinds();
    // The template of a kind for a side (ignored for a neutral kind), made once; null for an
    // unknown kind or a side that does not own it.
    static cf::RecipePtr Template(const std::string& kind, const std::string& side);
    // The footprint of a kind for a side, in cells.
    static cf::IntVec2 Footprint(const StructureDefinition& def, const std::string& side);
};
