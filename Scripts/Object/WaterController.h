// A water area: a unit whose collider enters its trigger drowns at once ("In Water" in the log),
// with no number and no experience for anyone. The area needs a trigger collider on its object.
//
// Unit colliders rise about a cell above the feet, so an area laid over water must stay clear of
// the ground where units walk; EffectCatalog::MakeWaterAreas lays them out that way.
#pragma once

#include "platform/Component.h"

class WaterController : public cf::Component {
public:
    void OnAreaEnter(cf::Collider* other) override;
};
