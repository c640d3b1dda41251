// Base of every unit that walks: the combat types, the worker and the sheep. It adds facing and
// turning, the current target, the searches for the closest enemy and for an injured friend,
// range tests, the end-of-attack resets of the animation parameters and the "Move" and "Death"
// parameters. Its companion AI, on the same object, walks the paths; orders reach the unit only
// through MoveToDestination, AssignTarget and UnassignTarget.
//
// Cost: the searches scan the whole registry and rebuild `Enemies`; subclasses run them at their
// periodic check, never each frame. The frame step measures one distance and sets one bool.
#pragma once

#include <vector>

#include "Unit/Unit.h"
#include "platform/Math.h"
#include "platform/Object.h"

class AI;
namespace cf {
class Animator;
}

class HumanoidUnit : public Unit {
public:
    // Distance moved during the last frame (world units per frame).
    float m_Velocity = 0.f;
    cf::Vector3 m_LastPosition;
    // The art faces right.
    bool IsFacingRight = true;
    // The engagement radius: enemies are picked up, and arrival accepted, strictly inside it.
    float ObjectCheckRadius = 0.f;
    // The attack reach.
    float AttackCheckRadius = 0.f;
    // Minimum seconds between two attack starts.
    float AttackFrequency = 0.f;
    float AttackTimer = 0.f;
    // The candidates the last search considered.
    std::vector<cf::Ref<Unit>> Enemies;
    bool isSelected = false;
    bool isMoving = false;
    // Raised by AI when a walk towards a live target ends within reach.
    Notification onArrivedDestination;
    cf::Ref<Unit> Target;
    // The type's sound of a blow, launch or cast (an index into the sound list); -1: silent.
    int AttackSound = -1;
    // Consecutive blows, for the alternating combos of the warrior types.
    int ComboCounter = 0;

    // Absent on a unit that never walks.
    AI* ai() const;
    // The first animation state machine on the object or its children.
    cf::Animator* anim() const;
    // Drops a dead target (and answers false); otherwise whether a target is set.
    bool HasRegisteredTarget();

    void SelectedUnit() override;
    void UnselectedUnit() override;
    void Death() override;

    virtual void MoveToDestination(cf::Vector2 position);
    virtual void MoveToDestination(cf::Vector2 position, cf::Vector2 offset);
    virtual void AssignTarget(Unit* unit);
    virtual void UnassignTarget();
    // End-of-attack events, relayed from the attack clips.
    virtual void AnimationFinishTrigger_3();
    virtual void FindClosestEnemyInRange();
    virtual void FindFriendlyForce();
    // Plays AttackSound.
    virtual void PlayAttackSound();
    // Subscribed to onArrivedDestination at start.
    virtual void ArriveDestination();

    void AnimationFinishTrigger();
    void AnimationFinishTrigger_2();

    // Turns to face `position` when it lies on the other side, by more than 0.2 horizontally.
    void FlipController(cf::Vector2 position);
    // Turns unconditionally: mirrors the unit and its children and raises onFlipped.
    void Flip();
    bool AvoidFlipFrequently(cf::Vector2 position) const;

    // Whether `unit`'s centre lies strictly inside the engagement radius.
    bool CanReachTarget(const Unit* unit) const;
    // Whether the live target's capsule collider touches the engagement circle.
    bool CanReachTarget();
    // Whether the target is within attack reach (buildings by their collider's edge).
    bool CanAttackTarget();
    // Mirrors an angle in degrees into -90..90.
    static float ConvertAngle(float angle);

    static constexpr float kFlipThreshold = 0.2f;

protected:
    void Start() override;
    void Update() override;
};
