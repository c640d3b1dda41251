/*
 * Checks what the ranged units do at the moment they act: which way an archer aims, how many bolts
 * a volley has and at whom, what a throw or spell creates, how a barrel's blast spreads and how a
 * monk shares out its healing. Most tests call the attack method directly, where the game would
 * call it from a clip, and then look at the active pooled objects, the played sounds and health.
 * The others let frames of 0.02 s run, so that hunting, death clips and healing clips act by
 * themselves. Random choices are seeded, or checked by bounds that hold for any draw.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Object/BigArrowController.h"
#include "Object/FlameController.h"
#include "Object/GrenadeController.h"
#include "Object/MagicController.h"
#include "Unit/AI.h"
#include "Unit/ArcherUnit.h"
#include "Unit/BarrelUnit.h"
#include "Unit/DemolisherUnit.h"
#include "Unit/MonkUnit.h"
#include "Unit/PowerArcherUnit.h"
#include "Unit/ShamanUnit.h"
#include "platform/Random.h"
#include "platform/Time.h"
#include "support/CombatFixture.h"

using namespace cf;

namespace {

class RangedUnitTest : public CombatFixture {};

// Ordered from straight up to straight down. SetBools reports in this order, so a test that
// expected two bools would have to list them the same way.
const std::vector<std::string> kAimBools = {"Attack_Top", "Attack_Up", "Attack", "Attack_Down",
                                            "Attack_Bottom"};

// Returns all raised bools, not the first one found, so that a second bool raised by mistake fails
// the comparison too.
std::vector<std::string> SetBools(const Animator* a) {
    std::vector<std::string> on;
    for (const auto& n : kAimBools)
        if (a->GetBool(n)) on.push_back(n);
    return on;
}

// Null stands for no aiming bool and becomes the empty list that SetBools gives in that case.
std::vector<std::string> One(const char* name) {
    return name ? std::vector<std::string>{name} : std::vector<std::string>{};
}

void ClearAim(Animator* a) {
    for (const auto& n : kAimBools) a->SetBool(n, false);
}

}  // namespace

// ---- Archer -------------------------------------------------------------------------------

TEST_F(RangedUnitTest, ArcherAimsInFiveDirectionsWithStrictBounds) {
    // The sectors meet at 15, 75 and 90 degrees and their negatives, and the bounds belong to
    // neither side: 75 raises nothing, 74.99 gives Attack_Up and 75.01 Attack_Top.
    struct Case {
        float angle;
        const char* expected;
    };
    const Case cases[] = {
        {90.f, nullptr},          {89.f, "Attack_Top"},  {75.f, nullptr},
        {75.01f, "Attack_Top"},   {74.99f, "Attack_Up"}, {15.f, nullptr},
        {14.99f, "Attack"},       {-14.99f, "Attack"},   {-15.f, nullptr},
        {-15.01f, "Attack_Down"}, {-75.f, nullptr},      {-75.01f, "Attack_Bottom"},
        {-90.f, nullptr},
    };
    auto* archer = MakeFighter<ArcherUnit>("BlueUnit", {2, 2}, "archer");
    for (const Case& c : cases) {
        // One archer serves all cases, so the bool of the case before has to go first; at 75
        // degrees the Attack_Top of 89 would otherwise still be set.
        ClearAim(archer->anim());
        archer->JudgeAngleToAttack(c.angle);
        EXPECT_EQ(SetBools(archer->anim()), One(c.expected)) << c.angle;
    }
}

TEST_F(RangedUnitTest, AnArcherWithItsTargetStraightAboveRaisesNoAimingBool) {
    struct Case {
        Vector2 offset;
        const char* expected;
    };
    // The angle is taken against the horizontal whichever side the target is on: (-3, 0.5) lies to
    // the left, yet counts as about 9.5 degrees and not 170.5. (-0.2, 3) gives about 86 and (2,
    // -2.5) about -51, while an offset of 0 in x gives exactly 90 or -90, which no sector
    // contains.
    const Case cases[] = {{{0, 3}, nullptr},
                          {{0, -3}, nullptr},
                          {{-3, 0.5f}, "Attack"},
                          {{-0.2f, 3}, "Attack_Top"},
                          {{2, -2.5f}, "Attack_Down"}};
    for (const Case& c : cases) {
        Engine::Reset();
        SetUp();
        auto* archer = MakeFighter<ArcherUnit>("BlueUnit", {5, 5}, "archer");
        archer->Target = MakeUnit("RedUnit", Vector2{5, 5} + c.offset);
        archer->JudgeAttackAngle();
        EXPECT_EQ(SetBools(archer->anim()), One(c.expected)) << c.offset.x << "," << c.offset.y;
    }
}

TEST_F(RangedUnitTest, TheReleasePointsAPooledArrowAtALiveTarget) {
    struct Case {
        Vector2 target;
        float degrees;
    };
    // Seen from the archer at (2, 2), the targets lie right, up and right, left, and below. Unlike
    // the aiming bools, the arrow's own rotation covers the full circle.
    const Case cases[] = {{{6, 2}, 0.f}, {{4, 4}, 45.f}, {{0, 2}, 180.f}, {{2, -1}, -90.f}};
    for (const Case& c : cases) {
        Engine::Reset();
        SetUp();
        auto* archer = MakeFighter<ArcherUnit>("BlueUnit", {2, 2}, "archer");
        auto* enemy = MakeUnit("RedUnit", c.target);
        Frames(1);
        const int pooled = PooledCopies(manager->arrow);
        archer->Target = enemy;
        archer->LaunchArrow();
        auto arrows = Active("Arrow(Clone)");
        ASSERT_EQ(arrows.size(), 1u);
        // One copy fewer in the pool: the arrow was taken from there and not newly created.
        EXPECT_EQ(PooledCopies(manager->arrow), pooled - 1);
        float z = arrows[0]->transform().eulerAngles().z;
        // Angles that differ by a full turn are equal: -90 may be read back as 270, a difference
        // of 360 that becomes 0. Taking the smaller of `diff` and 360 - `diff` also accepts
        // 359.9999 for 0.
        float diff = std::fmod(std::fabs(z - c.degrees), 360.f);
        EXPECT_NEAR(std::min(diff, 360.f - diff), 0.f, 1e-3f) << c.degrees;
        EXPECT_EQ(PlaysOf(9), 1);
    }
    // No target, or a dead one: nothing leaves the bow.
    Engine::Reset();
    SetUp();
    auto* archer = MakeFighter<ArcherUnit>("BlueUnit", {2, 2}, "archer");
    auto* enemy = MakeUnit("RedUnit", {5, 2});
    Frames(1);
    // Fired twice for nothing: first without a target, then at one that has died. Neither call may
    // take an arrow or play the sound.
    archer->LaunchArrow();
    archer->Target = enemy;
    enemy->Death();
    archer->LaunchArrow();
    EXPECT_TRUE(Active("Arrow(Clone)").empty());
    EXPECT_EQ(PlaysOf(9), 0);
}

// ---- Power archer -------------------------------------------------------------------------

TEST_F(RangedUnitTest, VolleySizesStayBelowMaxArrowAmountAndTheNumberOfEntries) {
    struct Case {
        int maxArrows;
        int candidates;
        int low, high;
    };
    // The size runs from 1 to one below maxArrowAmount, but not above the number of candidates: 4
    // with 10 enemies gives 1 to 3, 4 with 2 gives 1 to 2, and 6 with 3 gives 1 to 3 instead of 1
    // to 5. A maximum of 1 still gives one bolt.
    const Case cases[] = {{4, 10, 1, 3}, {4, 1, 1, 1},  {4, 2, 1, 2},
                          {1, 10, 1, 1}, {2, 10, 1, 1}, {6, 3, 1, 3}};
    auto* captain = MakeFighter<PowerArcherUnit>("BlueUnit", {2, 2}, "power_archer");
    // A fixed seed makes the 300 draws of each case the same on every run, so the check that each
    // size occurs cannot fail by chance.
    Random::InitState(7);
    for (const Case& c : cases) {
        captain->maxArrowAmount = c.maxArrows;
        std::set<int> seen;
        for (int i = 0; i < 300; ++i) seen.insert(captain->DrawVolleySize(c.candidates));
        // The set is sorted, so its first and last entries are the smallest and largest size
        // drawn; the count below then shows that no size between them is missing.
        EXPECT_EQ(*seen.begin(), c.low) << c.maxArrows << "/" << c.candidates;
        EXPECT_EQ(*seen.rbegin(), c.high) << c.maxArrows << "/" << c.candidates;
        EXPECT_EQ(static_cast<int>(seen.size()), c.high - c.low + 1) << "every size occurs";
    }
}

TEST_F(RangedUnitTest, AVolleyFliesAtDifferentEnemiesWithinTheRadius) {
    // Several seeds, so that different volley sizes and choices of enemies are covered. The
    // expectations hold for any draw.
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        Engine::Reset();
        SetUp();
        UnitNumbers numbers = Plain();
        numbers.engage = 8.f;
        auto* captain = MakeFighter<PowerArcherUnit>("BlueUnit", {10, 10}, "power_archer", numbers);
        captain->maxArrowAmount = 4;
        // Ten enemies on a circle of radius 5, 0.6 radians apart. The last is at 5.4, short of a
        // full turn, so no two share a place and all are within the engagement radius of 8.
        for (int i = 0; i < 10; ++i)
            MakeUnit("RedUnit", {10.f + 5.f * std::cos(0.6f * i), 10.f + 5.f * std::sin(0.6f * i)});
        // Units that must not be aimed at: a friend and a sheep closer than any enemy, and an
        // enemy 15 away.
        MakeUnit("BlueUnit", {11, 10});
        MakeUnit("Sheep", {9, 10});
        MakeUnit("RedUnit", {25, 10});  // out of range
        Frames(1);
        // Seeded after the units are made, so random numbers used while building the scene do not
        // shift the volley.
        Random::InitState(seed);
        captain->LaunchArrow();
        auto bolts = Active("BigArrow(Clone)");
        ASSERT_GE(bolts.size(), 1u);
        // maxArrowAmount is 4 and the size stays below it, so three bolts are the most.
        ASSERT_LE(bolts.size(), 3u);
        std::set<Unit*> aimed;
        for (SceneObject* b : bolts) {
            Unit* t = b->GetComponent<BigArrowController>()->Target.get();
            ASSERT_TRUE(t);
            EXPECT_TRUE(t->HasTag("RedUnit"));
            EXPECT_LT(Vector2::Distance(At(t), {10, 10}), 8.f);
            aimed.insert(t);
        }
        // The set drops repeats, so equal sizes mean that no enemy was chosen twice. The sound
        // belongs to the volley and plays once however many bolts fly.
        EXPECT_EQ(aimed.size(), bolts.size()) << "each bolt at another enemy";
        EXPECT_EQ(PlaysOf(45), 1);
    }
}

TEST_F(RangedUnitTest, AVolleyNeedsAnEnemyInRange) {
    auto* captain = MakeFighter<PowerArcherUnit>("BlueUnit", {10, 10}, "power_archer");
    captain->maxArrowAmount = 4;
    MakeUnit("BlueUnit", {11, 10});
    MakeUnit("Tree", {9, 10});
    auto* lone = MakeUnit("RedUnit", {12, 10});
    Frames(1);
    // The one enemy in range dies first, which leaves a friend, a tree and a corpse. None of them
    // counts as a candidate, and the volley stays silent.
    lone->Death();
    captain->LaunchArrow();
    EXPECT_TRUE(Active("BigArrow(Clone)").empty());
    EXPECT_EQ(PlaysOf(45), 0);

    auto* one = MakeUnit("RedUnit", {12, 11});
    Frames(1);
    captain->LaunchArrow();
    auto bolts = Active("BigArrow(Clone)");
    // A single candidate caps the volley at one bolt, whatever the draw up to 3 would give.
    ASSERT_EQ(bolts.size(), 1u);
    EXPECT_EQ(bolts[0]->GetComponent<BigArrowController>()->Target.get(), one);
}

// ---- Demolisher and shaman ----------------------------------------------------------------

TEST_F(RangedUnitTest, TheDemolisherThrowsOnlyWithATargetButAlwaysSoundsTheThrow) {
    auto* bomber = MakeFighter<DemolisherUnit>("BlueUnit", {2, 2}, "demolisher");
    auto* enemy = MakeUnit("RedUnit", {5, 2});
    Frames(1);
    // Without a target no grenade is taken, but the throw is heard all the same; the second throw
    // brings the count of that sound to 2.
    bomber->ThrowFirecraker();
    EXPECT_TRUE(Active("Firecraker(Clone)").empty());
    EXPECT_EQ(PlaysOf(12), 1);
    bomber->Target = enemy;
    Frames(1);
    bomber->ThrowFirecraker();
    auto grenades = Active("Firecraker(Clone)");
    ASSERT_EQ(grenades.size(), 1u);
    EXPECT_EQ(grenades[0]->GetComponent<GrenadeController>()->owner.get(), bomber);
    EXPECT_EQ(PlaysOf(12), 2);
}

TEST_F(RangedUnitTest, TheShamanConjuresItsExplosionOnTheTarget) {
    auto* shaman = MakeFighter<ShamanUnit>("RedUnit", {2, 2}, "shaman");
    auto* enemy = MakeUnit("BlueUnit", {5, 3});
    Frames(1);
    // Unlike the demolisher's throw, a cast without a target makes no sound.
    shaman->GenerateMagicExplosion();
    EXPECT_TRUE(Active("MagicExplosion(Clone)").empty());
    EXPECT_EQ(PlaysOf(53), 0);
    shaman->Target = enemy;
    shaman->GenerateMagicExplosion();
    auto magic = Active("MagicExplosion(Clone)");
    ASSERT_EQ(magic.size(), 1u);
    EXPECT_EQ(At(magic[0]->GetComponent<MagicController>()), At(enemy));
    EXPECT_EQ(magic[0]->GetComponent<MagicController>()->owner.get(), shaman);
    // No frame has run since the cast, so the animator has not used the trigger yet and it can
    // still be read.
    EXPECT_TRUE(magic[0]->GetComponent<Animator>()->GetTrigger("Boom"));
    EXPECT_EQ(PlaysOf(53), 1);
}

// ---- Barrel -------------------------------------------------------------------------------

TEST_F(RangedUnitTest, BarrelDamageFallsFromNinetyPercentAtTheCentreToFiveAtTheRim) {
    struct Case {
        float distance;  // a fraction of the engagement radius
        int damage;
        int expected;
    };
    // The share of damage is 1 minus the distance, held between 0.9 and 0.05: 0.25 of 100 leaves
    // 75, 0.05 stays at 90, and 1.3 still gives 5. Fractions do not vanish: half of 7 is 3.5 and
    // counts as 4, and 5 percent of 7 is 0.35 and counts as 1.
    const Case cases[] = {
        {0.f, 100, 90},   {0.05f, 100, 90}, {0.099f, 100, 90}, {0.1f, 100, 90},
        {0.25f, 100, 75}, {0.5f, 100, 50},  {0.5f, 7, 4},      {0.9f, 120, 12},
        {0.95f, 100, 5},  {1.f, 100, 5},    {1.3f, 100, 5},    {1.f, 7, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BarrelUnit::FalloffDamage(c.distance, c.damage), c.expected)
            << c.distance << " of " << c.damage;
}

TEST_F(RangedUnitTest, ABarrelExplosionHitsEveryoneAroundByDistance) {
    MakeMap();
    UnitNumbers numbers = Plain(100);
    // Distances below are divided by this radius: 0.125 / 2.5 = 0.05 gives 90, 2.5 / 2.5 = 1 gives
    // 5, and the friend at 1 / 2.5 = 0.4 loses 60. Own side is not spared, unlike with a grenade.
    numbers.engage = 2.5f;
    auto* barrel = MakeFighter<BarrelUnit>("BlueUnit", {5, 5}, "barrel", numbers);
    auto* near = MakeUnit("RedUnit", {5.f + 0.05f * 2.5f, 5}, Plain(0, 1000));
    auto* rim = MakeUnit("RedUnit", {7.5f, 5}, Plain(0, 1000));
    auto* friendly = MakeUnit("BlueUnit", {5, 6}, Plain(0, 1000));
    auto* far = MakeUnit("RedUnit", {9, 5}, Plain(0, 1000));
    Frames(1);
    barrel->TakeBomb();
    EXPECT_EQ(1000 - Health(near), 90);
    EXPECT_EQ(1000 - Health(rim), 5);
    EXPECT_EQ(1000 - Health(friendly), 60);
    // FalloffDamage has no distance at which it reaches 0, so this unit, 4 away, is spared because
    // the blast does not reach it.
    EXPECT_EQ(Health(far), 1000);
    EXPECT_EQ(Health(barrel), 100) << "the barrel does not hit itself";
    EXPECT_EQ(PlaysOf(8), 1);
}

TEST_F(RangedUnitTest, ABarrelSetsOffTheBarrelsAroundItWhichExplodeAtTheirOwnDeathEvent) {
    MakeMap(12, 10);
    UnitNumbers numbers = Plain(50);
    numbers.engage = 2.5f;
    // The barrels stand 1.5 apart with a radius of 2.5, so each reaches its neighbour, while the
    // third is 3 from the first. The victim at x 8 is 5, 3.5 and 2 away from them, so only the
    // third can hurt it.
    auto* first = MakeFighter<BarrelUnit>("BlueUnit", {3, 5}, "barrel", numbers);
    auto* second = MakeFighter<BarrelUnit>("RedUnit", {4.5f, 5}, "barrel", numbers);
    auto* third = MakeFighter<BarrelUnit>("RedUnit", {6, 5}, "barrel", numbers);
    auto* victim = MakeUnit("RedUnit", {8, 5}, Plain(0, 1000));
    for (BarrelUnit* b : {first, second, third}) b->CheckFrequency = 1e9f;  // no hunting
    Frames(1);
    // Death starts the clip, and the explosion comes with an event in it. That is why each link of
    // the chain is waited for and does not follow at once.
    first->Death();
    EXPECT_TRUE(RunUntil([&] { return second->IsDead; }, 1.f));
    EXPECT_EQ(Health(second), 100) << "set off, not hurt";
    EXPECT_FALSE(third->IsDead) << "out of the first blast";
    EXPECT_TRUE(RunUntil([&] { return third->IsDead; }, 1.f)) << "the chain goes on";
    EXPECT_TRUE(RunUntil([&] { return Health(victim) < 1000; }, 1.f));
    // At 2 / 2.5 = 0.8 of the radius about a fifth of 50 is left. One such loss also shows that
    // the first two blasts did not touch the victim.
    EXPECT_EQ(1000 - Health(victim), BarrelUnit::FalloffDamage(2.f / 2.5f, 50));
    Ref<BarrelUnit> firstRef(first), thirdRef(third);
    Frames(60);
    EXPECT_FALSE(firstRef) << "each death clip removes its barrel";
    EXPECT_FALSE(thirdRef);
}

TEST_F(RangedUnitTest, AnExplosionMayLightTheNineCellsAroundTheBarrel) {
    int litTotal = 0;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        Engine::Reset();
        SetUp();
        MakeMap();
        UnitNumbers numbers = Plain(10);
        numbers.engage = 2.5f;
        // The barrel is off the centre of its cell: (5.3, 5.7) lies in the cell centred on (5.5,
        // 5.5). Flames are expected at cell centres, so 4.5, 5.5 and 6.5 each way, and not around
        // the barrel's own position.
        auto* barrel = MakeUnit<BarrelUnit>("BlueUnit", {5.3f, 5.7f}, numbers);
        barrel->flamePrefab = EffectCatalog::Flame();
        Frames(1);
        // Alone, the barrel draws only its nine fire rolls from the game's stream (sound pitches
        // come from the cosmetic one): read them ahead.
        Random::InitState(seed);
        // The generator's whole state is kept, not just the seed. Putting it back before TakeBomb
        // makes the barrel draw the same nine numbers that the loop has read.
        std::mt19937 saved = Random::Generator();
        std::vector<Vector2> expected;
        // This repeats the barrel's own rolls, so the range, the bound and the order of the loops,
        // x outside and y inside, must match it. Another order would give the rolls to other cells
        // and the positions compared below would differ.
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j)
                if (Random::Range(0, 100) <= 20)
                    expected.push_back(
                        {5.5f + static_cast<float>(i), 5.5f + static_cast<float>(j)});
        Random::Generator() = saved;
        barrel->TakeBomb();
        auto flames = Active("Flame(Clone)");
        ASSERT_EQ(flames.size(), expected.size()) << seed;
        for (size_t f = 0; f < flames.size(); ++f)
            EXPECT_EQ(At(flames[f]->GetComponent<FlameController>()), expected[f]);
        // The fire sound is tied to the flames: with no cell lit it must not play.
        EXPECT_EQ(PlaysOf(13) > 0, !expected.empty());
        litTotal += static_cast<int>(expected.size());
        Frames(155);  // 3.1 s: every flame has burnt out
        EXPECT_TRUE(Active("Flame(Clone)").empty());
    }
    // Guards the test itself: if no seed lit a cell, the comparisons above would only have
    // compared empty lists.
    EXPECT_GT(litTotal, 0) << "some seed lights a cell";
}

TEST_F(RangedUnitTest, ABarrelHuntsAndBlowsItselfUpOnceInReach) {
    MakeMap();
    UnitNumbers numbers = Plain(10);
    // The enemy is 3 away, inside the engagement radius of 4 but outside the reach of 1. The
    // barrel therefore notices it at once and has to walk before it can blow up.
    numbers.engage = 4.f;
    numbers.reach = 1.f;
    auto* barrel = MakeFighter<BarrelUnit>("RedUnit", {2.5f, 2.5f}, "barrel", numbers);
    auto* enemy = MakeUnit("BlueUnit", {5.5f, 2.5f}, Plain(0, 1000));
    Frames(12);  // the first check
    EXPECT_EQ(barrel->Target.get(), enemy);
    EXPECT_FALSE(barrel->IsDead);
    EXPECT_TRUE(barrel->ai()->IsPathVaild()) << "it walks at the enemy";
    EXPECT_TRUE(RunUntil([&] { return barrel->IsDead; }, 4.f));
    EXPECT_LT(Vector2::Distance(At(barrel), At(enemy)), 1.f);
    EXPECT_EQ(PlaysOf(26), 0);
    // At the moment of death the enemy is still waiting for the damage; the blast follows from the
    // death clip, as with a barrel killed by others.
    EXPECT_TRUE(RunUntil([&] { return Health(enemy) < 1000; }, 1.f)) << "its death clip explodes";
}

// ---- Monk ---------------------------------------------------------------------------------

TEST_F(RangedUnitTest, TheMonkSplitsItsHealByTheNumberOfInjuredAround) {
    struct Case {
        const char* what;
        int monkHealth;
        std::vector<int> friends;   // health of friends in range, of 100
        int healedCount;            // how many end up healed
        std::vector<int> expected;  // healed amounts when all are healed (monk first if injured)
    };
    // The share of full health given to each unit falls with the number of injured: 0.5 for one,
    // 0.4 for two, 0.3 from three on, with at most three healed. Healing stops at full health, so
    // the friend at 90 gains 10 and not 40. For four injured the list is left empty, as which
    // three are picked is open.
    const Case cases[] = {
        {"alone and injured: itself by half", 40, {}, 1, {50}},
        {"one injured friend", 100, {30}, 1, {50}},
        {"two: 0.4 each", 100, {10, 20}, 2, {40, 40}},
        {"itself and a friend", 50, {90}, 2, {40, 10}},
        {"four: three picks of 0.3", 100, {10, 10, 10, 10}, 3, {}},
        {"nobody injured", 100, {100}, 0, {}},
    };
    for (const Case& c : cases) {
        Engine::Reset();
        SetUp();
        UnitNumbers numbers = Plain(0, 100);
        numbers.engage = 4.f;
        auto* monk = MakeFighter<MonkUnit>("BlueUnit", {5, 5}, "monk", numbers);
        // The monk comes first and the friends follow in case order, which is the order the healed
        // amounts are collected in further down.
        std::vector<Unit*> units = {monk};
        for (size_t i = 0; i < c.friends.size(); ++i)
            units.push_back(MakeUnit("BlueUnit", {5.f + 0.5f * (i + 1), 5.f}));
        auto* enemy = MakeUnit("RedUnit", {4, 5});
        auto* distant = MakeUnit("BlueUnit", {12, 5});
        Frames(1);
        monk->stats()->CurrentHealth = c.monkHealth;
        for (size_t i = 0; i < c.friends.size(); ++i)
            units[i + 1]->stats()->CurrentHealth = c.friends[i];
        // Both are badly hurt, so they would be picked if sides or range were ignored: one is an
        // enemy 1 away, the other a friend 7 away with a range of 4.
        enemy->stats()->CurrentHealth = 10;
        distant->stats()->CurrentHealth = 10;
        std::vector<int> before;
        for (Unit* u : units) before.push_back(Health(u));

        // Called in the same frame in which health was set, so the monk's own behaviour cannot
        // have healed anyone before.
        monk->HealInjuredUnits();
        std::vector<int> healed;
        int changed = 0;
        for (size_t i = 0; i < units.size(); ++i) {
            int gain = Health(units[i]) - before[i];
            if (gain > 0) {
                ++changed;
                healed.push_back(gain);
            }
        }
        EXPECT_EQ(changed, c.healedCount) << c.what;
        if (!c.expected.empty()) {
            EXPECT_EQ(healed, c.expected) << c.what;
        }
        if (c.healedCount == 3) {
            for (int g : healed) EXPECT_EQ(g, 30) << c.what;
        }
        EXPECT_EQ(Health(enemy), 10) << c.what;
        EXPECT_EQ(Health(distant), 10) << c.what;
        // One sound for the whole cast, but one effect for each healed unit, and neither if nobody
        // needed healing.
        EXPECT_EQ(PlaysOf(48), c.healedCount > 0 ? 1 : 0) << c.what;
        EXPECT_EQ(static_cast<int>(Active("HealEffect(Clone)").size()), c.healedCount) << c.what;
    }
}

TEST_F(RangedUnitTest, TheHealEffectFollowsItsUnitAndGoesBackToThePoolWhenItsClipEnds) {
    auto* monk = MakeFighter<MonkUnit>("BlueUnit", {5, 5}, "monk");
    auto* injured = MakeUnit("BlueUnit", {6, 5});
    Frames(1);
    const int pooled = PooledCopies(manager->healEffect);
    injured->stats()->CurrentHealth = 20;
    monk->HealInjuredUnits();
    auto effects = Active("HealEffect(Clone)");
    ASSERT_EQ(effects.size(), 1u);
    SceneObject* effect = effects[0];
    // The effect hangs on the healed unit, 0.25 below its centre, and so moves along when the unit
    // is moved to (7, 6) without any code to follow it.
    EXPECT_EQ(effect->parent(), injured->sceneObject());
    EXPECT_NEAR(effect->transform().position().y, 5.f - 0.25f, 1e-5f);
    injured->transform().SetPosition({7, 6, 0});
    Frames(5);
    EXPECT_NEAR(effect->transform().position().x, 7.f, 1e-5f);
    EXPECT_EQ(effect->GetComponent<Animator>()->GetCurrentStateName(), "Show");
    EXPECT_TRUE(RunUntil([&] { return !effect->activeFlag(); }, 1.5f));
    EXPECT_NE(effect->parent(), injured->sceneObject()) << "detached before it went back";
    EXPECT_EQ(PooledCopies(manager->healEffect), pooled);
    // It went back before its clip ended; taken again it starts from its first state, so the
    // next "Show" plays the whole clip.
    Animator* a = effect->GetComponent<Animator>();
    EXPECT_EQ(a->GetCurrentStateName(), "Show");
    // Switched on directly, without the pool, to see what activation alone does to the animator:
    // it must leave the state it was stopped in.
    effect->SetActive(true);
    EXPECT_EQ(a->GetCurrentStateName(), "Idle");
    a->SetTrigger("Show");
    Frames(1);
    EXPECT_EQ(a->GetCurrentStateName(), "Show");
    // A value near 0 shows that the clip started over. Had it gone on from where it was stopped,
    // the next heal would show only its tail.
    EXPECT_LT(a->normalizedTime(), 0.1f);
}

TEST_F(RangedUnitTest, AHealingMonkIgnoresMoveOrdersUntilItsClipEnds) {
    MakeMap();
    UnitNumbers numbers = Plain(0, 100);
    numbers.engage = 4.f;
    // With a reach of 4 and the injured friend 2 away, the monk can heal from where it stands, so
    // a path seen below can only come from the move order.
    numbers.reach = 4.f;
    auto* monk = MakeFighter<MonkUnit>("BlueUnit", {2.5f, 2.5f}, "monk", numbers);
    auto* injured = MakeUnit("BlueUnit", {4.5f, 2.5f});
    Frames(1);
    injured->stats()->CurrentHealth = 20;
    ASSERT_TRUE(RunUntil([&] { return monk->isTakeHealing; }, 2.f));
    EXPECT_EQ(monk->Target.get(), injured);
    monk->MoveToDestination(Vector2{8.5f, 8.5f});
    // The order is dropped, not kept for later: no path exists during the cast, and the same order
    // has to be given again afterwards.
    EXPECT_FALSE(monk->ai()->IsPathVaild());
    ASSERT_TRUE(RunUntil([&] { return !monk->isTakeHealing; }, 2.f));
    // One injured unit gets half of 100, so 20 becomes 70.
    EXPECT_EQ(Health(injured), 70) << "the cast healed on its event";
    monk->MoveToDestination(Vector2{8.5f, 8.5f});
    // The same destination now gives a path, which shows that the earlier refusal came from the
    // healing and not from an unreachable place.
    EXPECT_TRUE(monk->ai()->IsPathVaild());
}
