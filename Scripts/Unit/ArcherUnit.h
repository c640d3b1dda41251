// The archer: aims in one of five directions by the angle to its target and looses one arrow
// from the pool at the clip's release frame (LaunchArrow). Archers on towers have no AI and
// never walk.
#pragma once

#include "Unit/HumanoidUnit.h"

class ArcherUnit : public HumanoidUnit {
public:
    void UpdateBehaviour() override;

    // Faces the target and sets the aiming bool for the angle to it.
    void JudgeAttackAngle();
    // Sets the one aiming bool whose open range holds `angle` (degrees, -90..90): "Attack_Top",
    // "Attack_Up", "Attack", "Attack_Down", "Attack_Bottom"; an angle on a bound sets none.
    void JudgeAngleToAttack(float angle);
    // The release: an arrow from the pool, pointed and sent at the live target.
    void LaunchArrow();
};
