// The bomber: lobs a spinning grenade from the pool at its target on the clip's throw frame
// (ThrowGrenade). The grenade's blast spares the demolisher's own side.
#pragma once

#include "Unit/HumanoidUnit.h"

class DemolisherUnit : public HumanoidUnit {
public:
    void UpdateBehaviour() override;

    void ThrowFirecraker();
};
