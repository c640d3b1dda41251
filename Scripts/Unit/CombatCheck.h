// The periodic check every combat type runs, and the small measures they share.
//
// Engage is the common part of each type's UpdateBehaviour: wait for the check interval, search,
// and stand still once a live target is within attack reach. AttackDue then gates the attack
// start on the attack interval. A type adds only its own step between the two.
//
// Cost: one registry search per check interval (the search itself is HumanoidUnit's); the rest is
// a few distance tests.
#pragma once

#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Recipe.h"
#include "platform/Routine.h"

class HumanoidUnit;
class Unit;
namespace cf {
class Collider;
class Component;
class SceneObject;
}  // namespace cf

class CombatCheck {
public:
    enum class Search { Enemies, InjuredFriends };

    // True when the check ran, a live target is within attack reach and the unit has stopped
    // walking. A dead unit never engages, and neither does one without an animation state
    // machine: its clips would never deliver the blow.
    static bool Engage(HumanoidUnit& unit, Search search = Search::Enemies);
    // Whether AttackFrequency seconds have passed since the last attack start; restarts the
    // interval when they have.
    static bool AttackDue(HumanoidUnit& unit);

    // The warrior's and torch's strike height: "Attack_Down" when the unit stands more than
    // `threshold` above its target, "Attack_Up" when more than that below, else "Attack".
    static void SetStrikeHeight(HumanoidUnit& unit, float threshold);

    // Whether a projectile at its landing point is on a live target: within `hitDistance` of it.
    static bool LandsOn(const cf::Component& projectile, Unit* target, float hitDistance);
    // A pooled projectile's last step: hidden while its trail fades, then handed back to its
    // pool. Run it as a routine of the projectile.
    static cf::Routine ReturnAfterTrail(cf::Component& projectile);

    static cf::Vector2 Position(const cf::Component& c);
    static float Distance(const cf::Component& a, const cf::Component& b);
    // The angle from `from` to `to` in degrees, mirrored into -90..90: the art only faces right,
    // so a target up-left is aimed at like one up-right.
    static float AimAngle(const cf::Component& from, const cf::Component& to);
    // Whether the target reference is set, still exists and is alive.
    static bool IsLive(const Unit* unit);

    // The unit each collider belongs to, in the query's order; a unit with two colliders in the
    // area is listed twice.
    static std::vector<Unit*> UnitsInCircle(cf::Vector2 centre, float radius,
                                            const cf::Collider* except = nullptr);

    static void PlaySFX(int index);
    // A copy of a pooled template (its pool key is the template's name); none when the template
    // is not set.
    static cf::SceneObject* TakeFromPool(const cf::RecipePtr& prefab);
};
