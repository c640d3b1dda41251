// A burning patch left by an exploding barrel: for one to three seconds it burns every unit
// within BurningRadius (any side, trees and buildings too) every BurningDamageWindown seconds
// for 1 to 4 damage, without armour. Two overlapping flames burn twice.
//
// Cost: one circle query per burn interval.
#pragma once

#include "platform/Component.h"

class FlameController : public cf::Component {
public:
    float BurningRadius = 1.2f;
    float BurningDamageWindown = 0.2f;
    // Seconds the flame lives, drawn when it starts.
    float lifeTime = 0.f;
    // The amount drawn for the last burn.
    int burningDamage = 0;
    float lastTimeBurned = 0.f;

protected:
    void Start() override;
    void Update() override;
};
