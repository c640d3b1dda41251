// One unit type as Content/units/<type>.json describes it: statistics, experience, timing,
// radii, movement, sounds, art and the shape of its collider and overlays. Read-only once loaded;
// the catalog builds every template of the type from it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Unit/DamageType.h"
#include "platform/Math.h"

struct UnitDefinition {
    std::string type;       // the file's stem: "warrior", "power_archer", ...
    std::string name;       // shown to the player
    std::string component;  // the class of the unit component: "WarriorUnit", "TreeUnit", ...
    // True for the walkers (HumanoidUnit and its subclasses); trees and buildings stand.
    bool walks = true;
    // The sides that can own the type ("Blue", "Red", "Yellow", "Purple"); empty for a neutral
    // type, which carries `tag` instead.
    std::vector<std::string> sides;
    std::string tag;
    std::string layer = "Unit";

    int Damage = 0;
    int Armor = 0;
    int MaxHealth = 1;
    int CritChance = 0;
    int DamageReduction = 0;
    DamageType damageType = DamageType::Physical;
    std::vector<int> ExpList;
    float CheckFrequency = 0.f;

    float ObjectCheckRadius = 0.f;
    float AttackCheckRadius = 0.f;
    float AttackFrequency = 0.f;
    float moveSpeed = 0.f;
    bool hasAI = false;

    std::string atlas;
    std::string animator;
    cf::Vector2 colliderSize{0.5f, 1.f};
    cf::Vector2 colliderOffset{0.f, 0.5f};
    // Where the health bar and the level badge sit above the unit's feet.
    cf::Vector2 healthBarOffset{0.f, 1.4f};
    bool hasBadge = true;
    cf::Vector2 badgeOffset{-0.62f, 1.4f};
    // Sound effects (indexes into the sound list) on selection, on death and on the type's blow,
    // launch or cast; -1 for none.
    int SelectedSound = -1;
    int DeathSound = -1;
    int AttackSound = -1;
    // The action asset ids its action bar offers, in order (Content/actions); none for a
    // neutral type.
    std::vector<std::string> actions;
    // Numbers only one type uses (the power archer's maxArrowAmount, ...).
    std::map<std::string, float> extra;

    // The template name for a side: "BlueWarrior", "RedPowerArcher"; "Sheep" for a neutral type.
    std::string TemplateName(const std::string& side) const;
    // "power_archer" -> "PowerArcher": the words of a type in template names.
    static std::string CamelCase(const std::string& snake);
    // The tag a template for `side` carries: "BlueUnit", or `tag` for a neutral type.
    std::string TagFor(const std::string& side) const;
    float Extra(const std::string& key, float fallback) const;
};

using UnitDefinitionPtr = std::shared_ptr<const UnitDefinition>;
