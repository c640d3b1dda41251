// The lancer: thrusts in one of five directions chosen from the angle to its target, deals
// double damage to buildings, and knocks a surviving walker back along the thrust, up to two
// steps over walkable ground. A walker pushed onto water drowns when the push settles.
//
// The direction is a set of five animation bools ("Top", "Up", "Horizontal", "Down", "Bottom");
// the thrust clips of the five states raise LancerAttackTrigger (the blow) and
// AnimationFinishTrigger_4 (the end, which may clear the direction).
//
// Cost: a knock-back asks the tile map about at most nine points and starts one tween.
#pragma once

#include "Unit/HumanoidUnit.h"
#include "platform/Math.h"
#include "platform/Object.h"

class LancerUnit : public HumanoidUnit {
public:
    void UpdateBehaviour() override;
    void AssignTarget(Unit* unit) override;
    void FindClosestEnemyInRange() override;

    // Faces the target and sets the direction bool for the angle to it.
    void JudgeAttackAngle();
    // Sets the one direction bool whose open range holds `angle` (degrees, -90..90); an angle on
    // a bound sets none.
    void JudgeAngleToAttack(float angle);
    // Clears all five direction bools.
    void ResetAnimation();
    // The blow, on the thrust clip's event.
    void LancerAttackTrigger();
    // The knock-back after a blow that left a walker alive.
    void JudgeHitBackAngle();
    // The end of a thrust clip: clears the direction when the target is gone, or is a walker
    // beyond attack reach of `from` (the animated body's position).
    void AnimationFinishTrigger_4(cf::Vector2 from);

    // Where a knock-back of the target at `target` ends, for a thrust at `degrees` by a lancer
    // on `side` (+1 left of the target, -1 right of it).
    static cf::Vector3 HitBackEnd(cf::Vector2 target, float degrees, float side);
    // The thrust angle of a lancer animation state: 90 "Top.Attack_Top" ... -90
    // "Bottom.Attack_Bottom"; 0 for any other state.
    static float ThrustAngle(const std::string& stateName);
    // When a push completes: a unit standing on water now drowns.
    static void OnPullingTarget(const cf::Ref<HumanoidUnit>& target, cf::Vector3 point);

    static constexpr float kHitBackSeconds = 0.5f;

protected:
    void Start() override;

private:
    // Set while this lancer's own blow is being dealt: only that blow pushes, not the
    // onTakedDamage a burning lancer raises about itself.
    bool m_InBlow = false;
};
