// The unit types of the game as data, and the templates made from them.
//
// Content/units/<type>.json holds one type (see Content/units/README.md for the keys), and every
// such file is a type: adding a type is adding its file. LoadAll reads and checks every type and
// the animation state machines they name, and stops at the first fault with one line naming the
// file and the key, for the caller to report. Template(type, side) then gives the object template
// of the type for a side colour, made once:
//
//   root  "<Side><Type>" tagged "<Side>Unit" (or the neutral tag), on the type's physics layer:
//         the unit component, UnitStats, VFX, CapsuleCollider, AI (walkers that have one)
//   ├ "Sprite"     SpriteRenderer + Animator (the type's state machine in the side's colours)
//   ├ "Shadow"     SpriteRenderer under the feet
//   ├ "HealthBar"  WorldSlider + HealthBarUI (Unit::HealthBar)
//   └ "LevelBadge" SpriteRenderer, child "Level" with the WorldText (UnitStats::LevelUI)
//
// The unit component is the class the type names, made by that class's factory in the class
// table (UnitClassRegistry), or by one registered over it here (RegisterComponent, for tests);
// a class the build does not have yet is a stand-in there and gives its base.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Unit/UnitClassRegistry.h"
#include "Unit/UnitDefinition.h"
#include "platform/Recipe.h"

class Unit;

class UnitCatalog {
public:
    // Adds the unit component to a fresh template root; the definition carries its extras.
    using UnitFactory = UnitClass::Factory;

    template <class T>
    static Unit* Add(cf::SceneObject& root, const UnitDefinition&) {
        return root.AddComponent<T>();
    }

    // Every type the content has: the stems of Content/units/*.json, by name. The four side
    // colours.
    static std::vector<std::string> Types();
    static const std::vector<std::string>& Sides();
    // The state machine variant of a side: "blue" for "Blue"; "" for a neutral type.
    static std::string Variant(const std::string& side);

    // Reads Content/units/<type>.json. On a fault: null, and `error` is one line
    // "Content/units/<type>.json: <key>: <what is wrong>".
    static UnitDefinitionPtr LoadFile(const std::string& type, std::string* error);
    // Loads every type and checks that each state machine loads for each of its sides. False at
    // the first fault, with its line in `error`; the catalog then keeps what it had.
    static bool LoadAll(std::string* error);
    // What scenes call: the types already loaded, else LoadAll from the game's content; a fault
    // stops the program with its line on stderr.
    static void LoadFromContent();
    // A loaded type; null before LoadAll or for an unknown name.
    static UnitDefinitionPtr Find(const std::string& type);
    // Forgets the loaded types, the made templates and the components registered here (the
    // class table stays).
    static void Clear();

    static void RegisterComponent(const std::string& className, UnitFactory factory);
    // The factory for a definition's class: one registered here, else the class table's, else
    // the base of the tree for it.
    static UnitFactory FactoryFor(const UnitDefinition& def);

    // A new template of `def` for `side` (ignored for neutral types) with the component the
    // factory adds.
    static cf::RecipePtr MakeTemplate(const UnitDefinitionPtr& def, const std::string& side,
                                      const UnitFactory& factory);
    template <class T>
    static cf::RecipePtr MakeTemplate(const UnitDefinitionPtr& def, const std::string& side) {
        return MakeTemplate(def, side, &Add<T>);
    }
    // The template of a loaded type for a side, made once; null for an unknown type or a side
    // that cannot own it.
    static cf::RecipePtr Template(const std::string& type, const std::string& side);

    // The "HealthBar" child of a unit or building root, `offset` above its feet.
    static cf::SceneObject* AddHealthBar(cf::SceneObject& root, cf::Vector2 offset);

    // Effects and the damage number the unit templates and the match controller use.
    static cf::RecipePtr BloodEffectTemplate();
    static cf::RecipePtr LevelUpTemplate();
    // The template for GameManager::damageFont (pooled under its name, "DamageFont").
    static cf::RecipePtr DamageFontTemplate();
};
