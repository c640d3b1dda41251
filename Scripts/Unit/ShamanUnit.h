// The shaman: conjures a magic explosion from the pool on its target at the clip's cast frame
// (LaunchMagicBall); the explosion pulls enemies in and hurts those at its heart on behalf of
// the shaman.
#pragma once

#include "Unit/HumanoidUnit.h"

class ShamanUnit : public HumanoidUnit {
public:
    void UpdateBehaviour() override;

    void GenerateMagicExplosion();
};
