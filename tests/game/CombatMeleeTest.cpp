/*
 * Covers the close-combat units: how they choose an attack direction, at which point of a swing
 * the damage lands, and what a blow does besides damage, such as the lancer's push, drowning and
 * the goblin's outright kill. Some tests call a unit's methods directly and read the animator's
 * bools or the health. Others run frames and let the unit's own checks and animation events
 * deliver the blow. Several tables reset the engine and repeat SetUp for each row, so that units
 * from one row cannot influence the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Unit/GoblinUnit.h"
#include "Unit/LancerUnit.h"
#include "Unit/PowerWarriorUnit.h"
#include "Unit/TorchUnit.h"
#include "Unit/WarriorUnit.h"
#include "platform/Debug.h"
#include "platform/Time.h"
#include "support/CombatFixture.h"

using namespace cf;

namespace {

class CombatMeleeTest : public CombatFixture {};

// Ordered from straight up to straight down. SetBools returns its matches in the order of this
// list, and comparing whole lists also catches two directions being set at once.
const std::vector<std::string> kLancerBools = {"Top", "Up", "Horizontal", "Down", "Bottom"};

// The names among `names` that are set on the animator.
std::vector<std::string> SetBools(const Animator* a, const std::vector<std::string>& names) {
    std::vector<std::string> on;
    for (const auto& n : names)
        if (a->GetBool(n)) on.push_back(n);
    return on;
}

// A null name stands for "no direction" and gives an empty list, so such a case demands that none
// of the bools is set.
std::vector<std::string> One(const char* name) {
    return name ? std::vector<std::string>{name} : std::vector<std::string>{};
}

}  // namespace

// ---- Warrior and torch --------------------------------------------------------------------

TEST_F(CombatMeleeTest, WarriorAndTorchStrikeDownOnlyBeyondOneUnitOfHeight) {
    struct Case {
        float above;  // how far the attacker stands above its target
        const char* expected;
    };
    // A difference of exactly one unit still counts as level. The sums 2 + 1 and 2 - 1 are exact
    // in float, so these rows really sit on the boundary.
    const Case cases[] = {
        {1.0f, "Attack"},      {1.01f, "Attack_Down"}, {-1.0f, "Attack"},
        {-1.01f, "Attack_Up"}, {0.f, "Attack"},        {3.f, "Attack_Down"},
    };
    const std::vector<std::string> names = {"Attack", "Attack_Up", "Attack_Down"};
    for (const Case& c : cases) {
        // The test framework runs SetUp once per test, so each row has to clear the engine and
        // build the fixture again by hand.
        Engine::Reset();
        SetUp();
        auto* warrior = MakeFighter<WarriorUnit>("BlueUnit", {2, 2.f + c.above}, "warrior");
        auto* torch = MakeFighter<TorchUnit>("BlueUnit", {6, 2.f + c.above}, "torch");
        warrior->Target = MakeUnit("RedUnit", {2.5f, 2});
        torch->Target = MakeUnit("RedUnit", {6.5f, 2});
        // The warrior's direction is asked for on its own, while the torch picks its direction as
        // part of its attack; both must follow the same rule.
        warrior->AdjustAttackAngle();
        torch->AttackEnemyInRange();
        EXPECT_EQ(SetBools(warrior->anim(), names), One(c.expected)) << "warrior " << c.above;
        EXPECT_EQ(SetBools(torch->anim(), names), One(c.expected)) << "torch " << c.above;
    }
}

TEST_F(CombatMeleeTest, WarriorCombosAlternateAndEachBlowLandsOnTheClipsImpactFrame) {
    MakeMap();
    UnitNumbers numbers = Plain(10);
    auto* warrior = MakeFighter<WarriorUnit>("BlueUnit", {2.5f, 2.5f}, "warrior", numbers);
    // Deals no damage and has 1000 health, so it neither hurts the warrior nor dies during the
    // three blows of 10.
    auto* enemy = MakeUnit("RedUnit", {3.3f, 2.5f}, Plain(0, 1000));
    Animator* a = warrior->anim();

    struct Blow {
        std::string state;
        int frame;  // clip frame showing when the health dropped
        int combo;
        // True if the health fell in the very frame in which the state first showed, which would
        // mean damage at the start of the swing.
        bool healthDroppedOnEntry;
    };
    std::vector<Blow> blows;
    std::vector<std::string> entered;
    std::string last = a->GetCurrentStateName();
    int health = 1000;
    // The cap of 200 frames ends the loop if the blows never come; the size check after it then
    // reports the failure.
    for (int i = 0; i < 200 && blows.size() < 3; ++i) {
        Frames(1);
        const std::string now = a->GetCurrentStateName();
        const bool newState = now != last;
        // Searching backwards from position 0 can only match at the start of the string, so this
        // is a prefix test.
        if (newState && now.rfind("Attack_", 0) == 0) entered.push_back(now);
        // A drop in health is the only sign of a blow used here; state, clip frame and combo are
        // read in the same frame, before the animator moves on.
        if (Health(enemy) != health) {
            health = Health(enemy);
            // Turns the position in a seven-frame clip into a frame index. The small addition
            // keeps rounding from losing a frame: 3/7 x 7 may come out just under 3 and would be
            // cut to 2.
            int frame = static_cast<int>(a->normalizedTime() * 7.f + 1e-4f);
            blows.push_back({now, frame, a->GetInteger("comboCounter"), newState});
        }
        last = now;
    }
    ASSERT_EQ(blows.size(), 3u);
    EXPECT_EQ(entered, (std::vector<std::string>{"Attack_1", "Attack_2", "Attack_1"}));
    const int combos[] = {0, 1, 0};
    for (size_t i = 0; i < blows.size(); ++i) {
        EXPECT_EQ(blows[i].state, entered[i]) << i;
        EXPECT_EQ(blows[i].frame, 3) << "the impact frame of the swing, blow " << i;
        EXPECT_FALSE(blows[i].healthDroppedOnEntry) << "no damage when the swing starts";
        EXPECT_EQ(blows[i].combo, combos[i]) << i;
    }
    EXPECT_EQ(PlaysOf(0), 3);
}

TEST_F(CombatMeleeTest, ATargetThatDiesBeforeTheImpactFrameTakesNothing) {
    auto* warrior = MakeFighter<WarriorUnit>("BlueUnit", {2, 2}, "warrior");
    auto* enemy = MakeUnit("RedUnit", {2.6f, 2}, Plain(0, 100));
    Frames(1);
    warrior->Target = enemy;
    // Both timers are put far below zero so that the next frame starts the swing without a wait.
    warrior->AttackTimer = -10.f;
    warrior->CheckTimer = -10.f;
    Frames(1);  // the check starts the swing
    ASSERT_EQ(warrior->anim()->GetCurrentStateName(), "Attack_1");
    // Death leaves the health at 100. The health check below can therefore tell a blow that was
    // dropped from one that still landed on the dead unit.
    enemy->Death();
    Frames(30);
    EXPECT_EQ(Health(enemy), 100);
    EXPECT_EQ(PlaysOf(0), 0);
}

// ---- Lancer -------------------------------------------------------------------------------

TEST_F(CombatMeleeTest, LancerDirectionsHaveStrictBounds) {
    struct Case {
        float angle;
        const char* expected;
    };
    // Every boundary belongs to neither neighbour: "Up" holds for angles above 15 and below 75, so
    // 75 itself sets nothing, and neither does 90 or -90.
    const Case cases[] = {
        {90.f, nullptr},     {89.9f, "Top"},         {75.1f, "Top"},     {75.f, nullptr},
        {74.9f, "Up"},       {15.1f, "Up"},          {15.f, nullptr},    {14.9f, "Horizontal"},
        {0.f, "Horizontal"}, {-14.9f, "Horizontal"}, {-15.f, nullptr},   {-15.1f, "Down"},
        {-74.9f, "Down"},    {-75.f, nullptr},       {-75.1f, "Bottom"}, {-89.9f, "Bottom"},
        {-90.f, nullptr},
    };
    auto* lancer = MakeFighter<LancerUnit>("BlueUnit", {2, 2}, "lancer");
    for (const Case& c : cases) {
        // Clears the direction of the row before. Otherwise 75, which should set nothing, could be
        // judged by the "Top" left over from 75.1.
        lancer->ResetAnimation();
        lancer->JudgeAngleToAttack(c.angle);
        EXPECT_EQ(SetBools(lancer->anim(), kLancerBools), One(c.expected)) << c.angle;
    }
}

TEST_F(CombatMeleeTest, LancerAimsByTheMirroredAngleToItsTarget) {
    struct Case {
        Vector2 offset;
        const char* expected;
        bool facesRight;
    };
    // The angle is taken as if the target stood on the right, so both sides share one set of
    // directions. An offset of {-1, 1} lies at 135 degrees and is mirrored to 45, which is "Up",
    // while the lancer turns left. {1, -0.5} is about -26.6 degrees, hence "Down", and {0.2, -2}
    // about -84.3, hence "Bottom".
    const Case cases[] = {
        {{0.f, 2.f}, nullptr, true},   // straight above: exactly 90
        {{0.f, -2.f}, nullptr, true},  // straight below
        {{-1.f, 1.f}, "Up", false},    // up-left mirrors to 45
        {{-2.f, -0.1f}, "Horizontal", false}, {{1.f, -0.5f}, "Down", true},
        {{0.2f, -2.f}, "Bottom", true},
    };
    for (const Case& c : cases) {
        Engine::Reset();
        SetUp();
        auto* lancer = MakeFighter<LancerUnit>("BlueUnit", {5, 5}, "lancer");
        lancer->Target = MakeUnit("RedUnit", Vector2{5, 5} + c.offset);
        lancer->JudgeAttackAngle();
        EXPECT_EQ(SetBools(lancer->anim(), kLancerBools), One(c.expected))
            << c.offset.x << "," << c.offset.y;
        EXPECT_EQ(lancer->IsFacingRight, c.facesRight);
    }
}

TEST_F(CombatMeleeTest, KnockBackEndsOnTheLastWalkablePointOfTheLattice) {
    struct Case {
        const char* what;
        Vector2 target;
        float degrees;
        // 1 pushes towards larger x, -1 towards smaller x, as when the lancer stands on the right
        // of its target.
        float side;
        std::vector<IntVec3> blocked;
        Vector2 end;
    };
    const float r = std::sqrt(0.5f);  // cos 45
    // The push aims at points one and two units from the target along the thrust. In the level and
    // vertical rows a block on either point cancels the whole push. The diagonal from 3.2 passes
    // 3.907, still in cell 3, and ends at 4.614 in cell 4; with only cell {4, 4} blocked it stops
    // at the first point, but a block on {3, 4} keeps the target where it is.
    const Case cases[] = {
        {"level, both points behind free", {3.5f, 5.5f}, 0.f, 1.f, {}, {5.5f, 5.5f}},
        {"level, the lancer on the right", {3.5f, 5.5f}, 0.f, -1.f, {}, {1.5f, 5.5f}},
        {"level, the first point blocked", {3.5f, 5.5f}, 0.f, 1.f, {{4, 5}}, {3.5f, 5.5f}},
        {"level, the second point blocked", {3.5f, 5.5f}, 0.f, 1.f, {{5, 5}}, {3.5f, 5.5f}},
        {"level at the map's edge", {9.5f, 5.5f}, 0.f, 1.f, {}, {9.5f, 5.5f}},
        {"upward thrust", {5.5f, 5.5f}, 90.f, 1.f, {}, {5.5f, 7.5f}},
        {"downward thrust, the second point blocked",
         {5.5f, 5.5f},
         -90.f,
         1.f,
         {{5, 3}},
         {5.5f, 5.5f}},
        {"diagonal, free", {3.2f, 3.2f}, 45.f, 1.f, {}, {3.2f + 2 * r, 3.2f + 2 * r}},
        {"diagonal, only the far corner blocked",
         {3.2f, 3.2f},
         45.f,
         1.f,
         {{4, 4}},
         {3.2f + r, 3.2f + r}},
        {"diagonal, a point on the first column blocked",
         {3.2f, 3.2f},
         45.f,
         1.f,
         {{3, 4}},
         {3.2f, 3.2f}},
        {"the target's own cell blocked", {3.5f, 5.5f}, 0.f, 1.f, {{3, 5}}, {3.5f, 5.5f}},
    };
    for (const Case& c : cases) {
        Engine::Reset();
        SetUp();
        TilemapManager* tilemap = MakeMap();
        Tilemap* rocks = AddObstacleLayer(tilemap, 0);
        for (IntVec3 cell : c.blocked) rocks->SetTile(cell, MakeTile("tiles/cliff"));
        Frames(1);
        Vector3 end = LancerUnit::HitBackEnd(c.target, c.degrees, c.side);
        EXPECT_NEAR(end.x, c.end.x, 1e-4f) << c.what;
        EXPECT_NEAR(end.y, c.end.y, 1e-4f) << c.what;
        EXPECT_EQ(end.z, 0.f) << c.what;
    }
}

TEST_F(CombatMeleeTest, TheThrustAngleComesFromTheLancersCurrentState) {
    EXPECT_EQ(LancerUnit::ThrustAngle("Top.Attack_Top"), 90.f);
    EXPECT_EQ(LancerUnit::ThrustAngle("Up.Attack_Up"), 45.f);
    EXPECT_EQ(LancerUnit::ThrustAngle("Horizontal.Attack_Horizontal"), 0.f);
    EXPECT_EQ(LancerUnit::ThrustAngle("Down.Attack_Down"), -45.f);
    EXPECT_EQ(LancerUnit::ThrustAngle("Bottom.Attack_Bottom"), -90.f);
    // A state that names no direction falls back to the level angle.
    EXPECT_EQ(LancerUnit::ThrustAngle("Idle"), 0.f);
}

TEST_F(CombatMeleeTest, ALancersBlowPushesItsTargetTwoCellsWithAnOvershootThatSettles) {
    MakeMap();
    UnitNumbers numbers = Plain(10);
    // The enemy stands 1.2 units away, so the reach is set to 1.6 to cover it.
    numbers.reach = 1.6f;
    auto* lancer = MakeFighter<LancerUnit>("BlueUnit", {3.5f, 5.5f}, "lancer", numbers);
    UnitNumbers walker = Plain(0, 1000);
    walker.walker = true;
    auto* enemy = MakeUnit("RedUnit", {4.7f, 5.5f}, walker);
    Animator* a = lancer->anim();
    Frames(1);
    // Confirms that no blow has landed yet, so that RunUntil catches the frame of the first one.
    ASSERT_EQ(Health(enemy), 1000);
    ASSERT_TRUE(RunUntil([&] { return Health(enemy) < 1000; }, 3.f));
    EXPECT_EQ(a->GetCurrentStateName(), "Horizontal.Attack_Horizontal");
    EXPECT_EQ(PlaysOf(39), 1);
    const float hitAt = Time::time();
    float farthest = 0.f;
    // Follows the target for just under half a second after the hit and records the farthest x,
    // because the overshoot is gone again once the move has settled.
    while (Time::time() - hitAt < 0.49f) {
        Frames(1);
        farthest = std::max(farthest, enemy->transform().position().x);
    }
    // The push ends at 4.7 + 2 = 6.7, so a peak beyond 6.75 can only come from the overshoot.
    EXPECT_GT(farthest, 6.75f) << "the out-back move overshoots";
    // Three more frames of 0.02 s carry the clock past the end of the move, so the resting place
    // can be measured.
    Frames(3);
    EXPECT_NEAR(At(enemy).x, 6.7f, 1e-3f);
    EXPECT_NEAR(At(enemy).y, 5.5f, 1e-3f);
    EXPECT_FALSE(enemy->IsDead);
}

TEST_F(CombatMeleeTest, OnlyTheLancersOwnBlowPushes) {
    MakeMap();
    auto* lancer = MakeFighter<LancerUnit>("BlueUnit", {3.5f, 5.5f}, "lancer", Plain(10, 1000));
    UnitNumbers walker = Plain(0, 1000);
    walker.walker = true;
    auto* enemy = MakeUnit("RedUnit", {4.5f, 5.5f}, walker);
    Frames(1);
    lancer->Target = enemy;
    // Fire raises the lancer's own onTakedDamage: its target must stay where it is.
    lancer->stats()->TakeBurningDamage(3);
    // 40 frames are 0.8 s, longer than a push takes, so an unmoved target means that no push was
    // started.
    Frames(40);
    EXPECT_NEAR(At(enemy).x, 4.5f, 1e-4f);
    // Its blow pushes.
    lancer->LancerAttackTrigger();
    // The free path lets the blow move the target the full two units, from 4.5 to 6.5.
    Frames(40);
    EXPECT_NEAR(At(enemy).x, 6.5f, 1e-3f);
}

TEST_F(CombatMeleeTest, APushThatSettlesOnWaterDrownsTheTargetWhenTheMoveCompletes) {
    TilemapManager* tilemap = MakeMap();
    Tilemap* water = AddObstacleLayer(tilemap, 2);
    Block(water, {{4, 5}}, "tiles/water");
    auto* lancer = MakeFighter<LancerUnit>("BlueUnit", {3.2f, 5.5f}, "lancer", Plain(10));
    UnitNumbers walker = Plain(0, 1000);
    walker.walker = true;
    // Wading in the ford: its own cell is not walkable, so the push settles where it stands.
    auto* enemy = MakeUnit("RedUnit", {4.5f, 5.5f}, walker);
    Frames(1);
    lancer->Target = enemy;
    lancer->LancerAttackTrigger();
    ASSERT_LT(Health(enemy), 1000);
    // The push goes nowhere but still takes its time, and the drowning is tied to its completion:
    // at 0.4 s the target lives, at 0.52 s it is dead.
    Frames(20);  // 0.4 s
    EXPECT_FALSE(enemy->IsDead);
    Frames(6);
    EXPECT_TRUE(enemy->IsDead);
    EXPECT_GT(Health(enemy), 0) << "drowned with health left";
    // The lancer's blow led to the drowning, yet the death brings it no experience.
    EXPECT_EQ(lancer->stats()->currentExp, 0);

    // On dry land the same settling does nothing.
    auto* dry = MakeUnit("RedUnit", {7.5f, 5.5f}, walker);
    // Calls the end-of-push step directly, without a blow, for a unit whose cell holds no water.
    LancerUnit::OnPullingTarget(dry, dry->transform().position());
    EXPECT_FALSE(dry->IsDead);
}

TEST_F(CombatMeleeTest, APushWhoseOvershootReachesAWaterAreaDrownsInTheWater) {
    TilemapManager* tilemap = MakeMap();
    Tilemap* water = AddObstacleLayer(tilemap, 2);
    // A column of water covers x 6 to 7 over the whole height. The push ends at 3.9 + 2 = 5.9,
    // still on land, so only the overshoot can carry the target into it.
    for (int y = 0; y < 10; ++y) Block(water, {{6, y}}, "tiles/water");
    EffectCatalog::MakeWaterAreas(*water);
    auto* lancer = MakeFighter<LancerUnit>("BlueUnit", {2.7f, 5.5f}, "lancer", Plain(10));
    UnitNumbers walker = Plain(0, 1000);
    walker.walker = true;
    auto* enemy = MakeUnit("RedUnit", {3.9f, 5.5f}, walker);
    // Stands in the cell next to the water and must survive, which shows that being close is not
    // enough.
    auto* bystander = MakeUnit("RedUnit", {5.5f, 2.5f}, walker);  // walks the shore: dry
    Frames(2);
    lancer->Target = enemy;
    lancer->LancerAttackTrigger();
    Frames(30);
    EXPECT_TRUE(enemy->IsDead);
    // The resting point is dry, so this message ties the death to contact with the water area and
    // not to the check at the end of the push.
    EXPECT_TRUE(Debug::Contains("In Water"));
    EXPECT_GT(Health(enemy), 0);
    EXPECT_FALSE(bystander->IsDead);
}

TEST_F(CombatMeleeTest, ALancerResetsItsDirectionWhenItLosesItsTarget) {
    auto* lancer = MakeFighter<LancerUnit>("BlueUnit", {2, 2}, "lancer");
    auto* enemy = MakeUnit("RedUnit", {3, 2});
    Frames(1);
    lancer->Target = enemy;
    lancer->JudgeAttackAngle();
    ASSERT_EQ(SetBools(lancer->anim(), kLancerBools), One("Horizontal"));
    // The end of a thrust with the target still in reach keeps the direction...
    lancer->AnimationFinishTrigger_4(At(lancer));
    EXPECT_EQ(SetBools(lancer->anim(), kLancerBools), One("Horizontal"));
    // ...and clears it once the walker is out of reach.
    enemy->transform().SetPosition({6, 2, 0});
    lancer->AnimationFinishTrigger_4(At(lancer));
    EXPECT_TRUE(SetBools(lancer->anim(), kLancerBools).empty());
    // A new target clears it too.
    lancer->JudgeAngleToAttack(40.f);
    lancer->AssignTarget(enemy);
    EXPECT_TRUE(SetBools(lancer->anim(), kLancerBools).empty());
}

// ---- Goblin -------------------------------------------------------------------------------

TEST_F(CombatMeleeTest, GoblinKillsAWalkerOutrightOnARollOfTwentyOrLessWithoutExperience) {
    struct Case {
        int roll;
        bool walker;
        bool killedOutright;
    };
    // 20 is the last roll that kills and 21 the first that does not. The final row has the best
    // roll against a unit that is no walker, and it only takes damage.
    const Case cases[] = {
        {0, true, true}, {20, true, true}, {21, true, false}, {99, true, false}, {0, false, false}};
    for (const Case& c : cases) {
        Engine::Reset();
        SetUp();
        auto* goblin = MakeFighter<GoblinUnit>("RedUnit", {2, 2}, "goblin", Plain(10));
        // The two calls return different pointer types; the cast gives both branches of the
        // conditional the common type Unit*.
        Unit* target = c.walker ? static_cast<Unit*>(MakeUnit("BlueUnit", {2.5f, 2}, Plain(0)))
                                : MakeUnit<Unit>("BlueUnit", {2.5f, 2}, Plain(0));
        int kills = 0;
        goblin->onKilledTarget.AddListener([&] { ++kills; });
        Frames(1);
        goblin->Target = target;
        // Seeded after the frame and directly before the blow, so that nothing in the frame can
        // use up the prepared roll.
        SeedRoll(c.roll);
        goblin->GoblinAttackTrigger();
        EXPECT_EQ(target->IsDead, c.killedOutright) << c.roll;
        // An outright kill bypasses the damage and leaves the health at 100; an ordinary blow
        // takes it to 100 - 10 = 90.
        EXPECT_EQ(Health(target), c.killedOutright ? 100 : 90) << c.roll;
        EXPECT_EQ(goblin->stats()->currentExp, 0) << c.roll;
        // The kill event stays silent even for the outright kill, so a listener that counts kills
        // does not see it.
        EXPECT_EQ(kills, 0) << c.roll;
        EXPECT_EQ(PlaysOf(42), 1) << c.roll;
    }
}

// ---- Power warrior ------------------------------------------------------------------------

TEST_F(CombatMeleeTest, PowerWarriorDefenceStanceModifiers) {
    auto* knight = MakeFighter<PowerWarriorUnit>("BlueUnit", {2, 2}, "power_warrior");
    auto* enemy = MakeUnit("RedUnit", {2.5f, 2});
    Frames(1);
    auto& reduction = knight->stats()->DamageReduction;
    Animator* a = knight->anim();

    knight->SelectedUnit();
    // The stance protects through exactly one modifier of 70. It is separate from the animator's
    // "Defense" bool, and the two can differ, as after the attack order below.
    EXPECT_EQ(reduction.modifiers, std::vector<int>{70});
    EXPECT_TRUE(a->GetBool("Defense"));
    knight->AssignTarget(enemy);
    EXPECT_TRUE(reduction.modifiers.empty()) << "an attack order drops the protection";
    EXPECT_TRUE(a->GetBool("Defense"));
    // The modifier is already gone at this point; deselecting must cope with that and still lower
    // the shield.
    knight->UnselectedUnit();
    EXPECT_TRUE(reduction.modifiers.empty());
    EXPECT_FALSE(a->GetBool("Defense"));

    knight->SelectedUnit();
    knight->UnselectedUnit();
    EXPECT_TRUE(reduction.modifiers.empty());

    knight->SelectedUnit();
    knight->MoveToDestination(Vector2{4, 4});
    EXPECT_FALSE(a->GetBool("Defense")) << "the shield drops for the walk";
    knight->KeepDefenseState();
    EXPECT_TRUE(a->GetBool("Defense")) << "and is raised again on arrival while selected";
    // Once the unit is deselected, the call made on arrival must leave the shield down.
    knight->UnselectedUnit();
    knight->KeepDefenseState();
    EXPECT_FALSE(a->GetBool("Defense"));
}

TEST_F(CombatMeleeTest, TheStanceTakesSeventyPercentOffEveryHit) {
    auto* knight =
        MakeFighter<PowerWarriorUnit>("BlueUnit", {2, 2}, "power_warrior", Plain(10, 1000));
    auto* enemy = MakeUnit("RedUnit", {2.5f, 2}, Plain(100));
    Frames(1);
    knight->SelectedUnit();
    enemy->stats()->TakeDamage(knight->stats());
    // With the 70 percent taken off, a hit of 100 costs 30 health.
    EXPECT_EQ(Health(knight), 1000 - 30);
    // The attack order ends the protection, so the same hit now costs the full 100.
    knight->AssignTarget(enemy);
    enemy->stats()->TakeDamage(knight->stats());
    EXPECT_EQ(Health(knight), 1000 - 30 - 100);
}

TEST_F(CombatMeleeTest, ASelectedPowerWarriorPicksNoTargetsAndItsCombosAlternate) {
    auto* knight = MakeFighter<PowerWarriorUnit>("BlueUnit", {2, 2}, "power_warrior");
    MakeUnit("RedUnit", {3, 2});
    Frames(1);
    knight->SelectedUnit();
    knight->FindClosestEnemyInRange();
    EXPECT_FALSE(knight->Target);
    knight->UnselectedUnit();
    // Nothing but the selection has changed, so finding the enemy now proves that it was in range
    // during the first search.
    knight->FindClosestEnemyInRange();
    EXPECT_TRUE(knight->Target);

    std::vector<int> combos;
    for (int i = 0; i < 3; ++i) {
        // Wraps the counter before each attack, so that a value of 2 starts again at 0 and the
        // animator alternates between two combos.
        knight->ComboCounter %= 2;
        knight->AttackEnemy();
        combos.push_back(knight->anim()->GetInteger("comboCounter"));
    }
    EXPECT_EQ(combos, (std::vector<int>{0, 1, 0}));
}
