// The health bar over a unit: a world slider on a child of the unit, hidden until the unit is
// selected or hit. It follows health changes through the unit's statistics and turns itself back
// whenever the unit turns, so it always reads left to right.
#pragma once

#include "platform/Component.h"

class Unit;
class WorldSlider;

class HealthBarUI : public cf::Component {
public:
    cf::Transform& myTransform() const { return transform(); }
    WorldSlider* slider() const;
    // The first Unit on this object or its parents.
    Unit* unit() const;

    // Subscribed to the unit's onFlipped.
    void Flip();
    // Subscribed to the unit's statistics' onHealthChanged.
    void HealthChange();

protected:
    void Start() override;
};
