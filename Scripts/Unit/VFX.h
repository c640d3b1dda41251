// The hit effect of a unit: a blood splash made at the unit each time it is hit. The splash ends
// itself through its own clip.
#pragma once

#include "platform/Component.h"
#include "platform/Recipe.h"

class VFX : public cf::Component {
public:
    cf::RecipePtr BloodEffect;

    void Injured();
};
