// The hit effect of a unit: a blood splash shown at the unit each time it is hit. Splashes come
// from GameObjectPool (a fight shows hundreds a second); one whose template ends itself through
// PooledEffect goes back there after its clip.
#pragma once

#include "platform/Component.h"
#include "platform/Recipe.h"

class VFX : public cf::Component {
public:
    cf::RecipePtr BloodEffect;

    void Injured();
};
