// The "+ N" that rises over a castle when a load is handed in, and the look of its templates.
//
// A pop-up is a pooled copy of its resource's template (pool key: the template's name). It is
// put at the start point with the text on the first world text among its children, rises
// kRise units over kDuration seconds of game time on a linear curve, and is handed back when
// the rise ends. Without a template, or with none in the pool under its name, the pop-up is
// skipped: what the delivery does besides never depends on it.
#pragma once

#include <functional>
#include <string>

#include "Unit/ResourceType.h"
#include "platform/Math.h"
#include "platform/Recipe.h"

class ResourcePopUp {
public:
    static constexpr float kRise = 2.f;
    static constexpr float kDuration = 1.f;

    // The copy that was shown, or null when it was skipped. `handBack` runs once, when the rise
    // ends, unless the copy is gone by then.
    static cf::SceneObject* Show(const cf::RecipePtr& popupTemplate, const std::string& text,
                                cf::Vector3 start, std::function<void(cf::SceneObject*)> handBack);

    // "+ " and the amount in plain decimal.
    static std::string Text(int amount);

    // Our template for a resource: the resource's icon beside a world text in its colour,
    // named WoodCollection, MeatCollection, GoldCollection or CrystalCollection; null for the
    // army.
    static cf::RecipePtr Template(ResourceType type);
};
