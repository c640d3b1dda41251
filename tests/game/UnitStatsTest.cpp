/*
 * Pins down the arithmetic and the order of events when units hit, heal, burn, level up and die.
 * Small tests cover modifiers, colours and the damage formula without a scene; the rest make
 * units, run a frame so that they start, then act through their stats and read health, experience,
 * overlays and listeners. Rolls are seeded just before a hit, because a hit draws from the shared
 * random stream and an earlier draw would shift the result. Experience is granted before the
 * victim's death runs, and several tests depend on that order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Material.h"
#include "platform/Resources.h"
#include "support/UnitFixture.h"

using namespace cf;

namespace {

class UnitStatsTest : public UnitFixture {
protected:
    // Units exist, the pools are registered and every unit has started.
    void Start() { Frames(1); }
};

// A unit that writes down when its death runs and what the world looked like at that moment.
class WitnessUnit : public HumanoidUnit {
public:
    // Both pointers stay null until a test sets them; without them the unit dies like its base
    // class and logs nothing.
    std::vector<std::string>* log = nullptr;
    UnitStats* killer = nullptr;
    // Logs before calling the base, so the entry shows the killer's experience before any of the
    // normal death work has run.
    void Death() override {
        if (log && killer)
            log->push_back("death, killer exp " + std::to_string(killer->currentExp));
        HumanoidUnit::Death();
    }
};

// Compares by identity and never dereferences the unit it is given.
bool Registered(GameManager* gm, Unit* u) {
    for (auto& r : gm->RegisteredUnits)
        if (r.get() == u) return true;
    return false;
}

}  // namespace

TEST(StatsTest, ValueIsBasePlusBonusesAndRemovalTakesTheFirstEqualOne) {
    Stats s(10);
    s.AddModifier(5);
    s.AddModifier(-3);
    s.AddModifier(5);
    EXPECT_EQ(s.GetValue(), 17);
    s.RemoveModifier(5);
    // The order left behind shows which 5 went: removing the last one would leave 5, -3. The value
    // falls from 10+5-3+5 = 17 to 12.
    EXPECT_EQ(s.modifiers, (std::vector<int>{-3, 5}));
    s.RemoveModifier(70);  // absent: nothing
    EXPECT_EQ(s.GetValue(), 12);
}

TEST(DamageTypeTest, ColoursOfPoppedNumbers) {
    EXPECT_EQ(DamageTypeColor(DamageType::Physical), Color(1, 1, 1, 1));
    EXPECT_EQ(DamageTypeColor(DamageType::Explosion), Color(1, 0, 0, 1));
    EXPECT_EQ(DamageTypeColor(DamageType::Healing), Color(0, 1, 0, 1));
    EXPECT_EQ(DamageTypeColor(DamageType::Magical), Color(1, 0, 1, 1));
    // A value outside the enum falls back to white, the physical colour.
    EXPECT_EQ(DamageTypeColor(static_cast<DamageType>(7)), Color(1, 1, 1, 1));
}

// The dealt damage is floor((1 - reduction/100) * (damage - armour)), with the damage doubled
// first on a critical, and never less than 1. Armour that stops the hit is decided before the
// factor applies: 5 damage on 10 armour at 200% would otherwise give -1 * -5 = 5, not 1. The
// rounding rows hold the calculation to single precision, where 150 at 22% comes out just under
// 117 and floors to 116.
TEST(HitFormulaTest, ArmourThenReductionInSinglePrecisionAtLeastOne) {
    struct Case {
        int damage, armor, reduction;
        bool critical;
        int dealt;
    };
    const Case cases[] = {
        {10, 2, 25, false, 6},                        // floor(0.75 * 8)
        {10, 2, 25, true, 13},                        // floor(0.75 * 18)
        {10, 0, 0, false, 10},  {5, 5, 0, false, 1},  // armour equal to the damage
        {5, 9, 0, false, 1},                          // armour above it
        {5, 9, 0, true, 1},                           // doubled to 10, still stopped
        {10, 0, 100, false, 1},                       // the factor is 0
        {10, 0, 150, false, 1},                       // the factor is negative
        {5, 10, 200, false, 1},  // stopped by armour even where the factor is negative
        {1, 0, 50, false, 1},    // floor(0.5) = 0 becomes 1
        {2, 0, 0, false, 2},    {150, 0, 22, false, 116},  // 117 in double precision
        {90, 0, 30, false, 63},                            // 62 in double precision
        {45, 0, 30, true, 63},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnitStats::ComputeDealtDamage(c.damage, c.critical, c.armor, c.reduction),
                  c.dealt)
            << c.damage << " dmg, " << c.armor << " armour, " << c.reduction << "% "
            << (c.critical ? "critical" : "plain");
}

TEST_F(UnitStatsTest, CriticalWhenTheRollIsAtMostTheChance) {
    struct Case {
        int crit, roll;
        bool critical;
    };
    // The comparison includes equality, so even a chance of 0 is critical on a roll of 0.
    const Case cases[] = {
        {0, 0, true},   {0, 1, false},   {10, 10, true},  {10, 11, false},
        {99, 99, true}, {98, 99, false}, {150, 99, true},
    };
    for (const Case& c : cases) {
        UnitNumbers a;
        a.damage = 20;
        a.crit = c.crit;
        UnitNumbers t;
        t.armor = 4;
        t.health = 200;
        auto* attacker = MakeUnit("BlueUnit", {0, 0}, a);
        auto* target = MakeUnit("RedUnit", {1, 0}, t);
        Start();
        SeedRoll(c.roll);
        attacker->stats()->TakeDamage(target->stats());
        // A plain hit deals 20 - 4 = 16 and a critical one 40 - 4 = 36. With 200 health the target
        // survives both, so no kill gets in the way.
        EXPECT_EQ(target->stats()->CurrentHealth, 200 - (c.critical ? 36 : 16))
            << "chance " << c.crit << ", roll " << c.roll;
    }
}

TEST_F(UnitStatsTest, AHitShowsTheBarBleedsAndPopsTheDealtNumberInTheAttackersColour) {
    UnitNumbers a;
    a.damage = 12;
    a.type = DamageType::Magical;
    UnitNumbers t;
    t.armor = 2;
    auto* attacker = MakeUnit("BlueUnit", {0, 0}, a);
    auto* target = MakeUnit("RedUnit", {3, 2}, t);
    Start();
    EXPECT_FALSE(target->HealthBar->activeFlag());  // hidden once the bar started

    SeedRoll(50);
    // The explicit 30 replaces the attacker's 12: 30 - 2 armour = 28 dealt, which leaves 72 of
    // 100.
    attacker->stats()->TakeDamage(target->stats(), 30);
    EXPECT_EQ(target->stats()->CurrentHealth, 72);  // the given damage, not the unit's own
    EXPECT_TRUE(target->HealthBar->activeFlag());
    EXPECT_FLOAT_EQ(target->HealthBar->GetComponent<WorldSlider>()->value, 0.72f);
    EXPECT_EQ(CountObjects("Blood(Clone)"), 1);
    EXPECT_EQ(attacker->stats()->fontColor, Color(1, 0, 1, 1));

    SceneObject* number = nullptr;
    // Finds the number by its text, the dealt 28 and not the 30 passed in.
    for (auto* d : Engine::Get().FindAllOfType<DamageFontUI>())
        if (d->DamageFont()->text == "28") number = d->sceneObject();
    ASSERT_NE(number, nullptr);
    WorldText* text = number->GetComponent<WorldText>();
    EXPECT_EQ(text->fontSize, 6.f);
    EXPECT_EQ(text->color, Color(1, 0, 1, 1));
    Vector3 p = number->transform().position();
    EXPECT_LE(std::abs(p.x - 3.f), 0.3f + 1e-5f);  // half the 0.6 capsule
    // The target stands at y 2 and the number starts between 1 and 2 above it. No frame has run
    // since the hit, so it has not begun to rise.
    EXPECT_GE(p.y, 3.f);
    EXPECT_LE(p.y, 4.f);
}

TEST_F(UnitStatsTest, ADeadTargetAbsorbsNothing) {
    auto* attacker = MakeUnit("BlueUnit", {0, 0});
    auto* target = MakeUnit("RedUnit", {1, 0});
    Start();
    target->Death();
    // Health is put back after the death, so only the dead state, and not empty health, can be
    // what stops the hit.
    target->stats()->CurrentHealth = 40;
    size_t queued = GameObjectPool::Get()->QueuedCount("DamageFont");
    // A copy of the whole generator state; if it is still equal after the hit, nothing was drawn
    // from the game's stream.
    std::mt19937 before = Random::Generator();
    attacker->stats()->TakeDamage(target->stats());
    EXPECT_EQ(target->stats()->CurrentHealth, 40);
    EXPECT_TRUE(Random::Generator() == before);  // no roll
    EXPECT_EQ(GameObjectPool::Get()->QueuedCount("DamageFont"), queued);
    EXPECT_EQ(CountObjects("Blood(Clone)"), 0);
    EXPECT_FALSE(target->HealthBar->activeFlag());
}

TEST_F(UnitStatsTest, KillGrantsExperienceThenRunsTheDeathThenTellsTheKiller) {
    std::vector<std::string> log;
    UnitNumbers a;
    a.damage = 50;
    a.exp = {100};
    UnitNumbers t;
    t.health = 30;
    t.exp = {25};
    auto* attacker = MakeUnit("BlueUnit", {0, 0}, a);
    auto* victim = MakeUnit<WitnessUnit>("RedUnit", {1, 0}, t);
    victim->log = &log;
    victim->killer = attacker->stats();
    Start();
    // Selected by hand, so that the death has an entry to take out of the selection.
    manager->SelectedUnits.emplace_back(victim);
    attacker->onKilledTarget.AddListener([&] {
        log.push_back(std::string("killed, victim registered ") +
                      (Registered(manager, victim) ? "yes" : "no"));
    });
    attacker->onTakedDamage.AddListener([&] { log.push_back("attacker told of damage"); });
    victim->onTakedDamage.AddListener([&] { log.push_back("victim told of damage"); });
    victim->stats()->onHealthChanged.AddListener(
        [&] { log.push_back("health " + std::to_string(victim->stats()->CurrentHealth)); });

    SeedRoll(50);
    attacker->stats()->TakeDamage(victim->stats());
    // Experience comes first: 0.4 of the victim's threshold of 25 is 10, already there when the
    // death runs. The killer's listener then finds the victim out of the registry, and the health
    // change is reported last, clamped to 0 although 50 hit 30. Neither damage listener is told of
    // a killing blow.
    EXPECT_EQ(log, (std::vector<std::string>{"death, killer exp 10", "killed, victim registered no",
                                             "health 0"}));
    EXPECT_TRUE(victim->IsDead);
    EXPECT_TRUE(manager->SelectedUnits.empty());
    EXPECT_FALSE(victim->stats()->LevelUI->activeFlag());
    EXPECT_FALSE(victim->HealthBar->activeFlag());

    // A hit that leaves the target alive tells only the attacker.
    log.clear();
    // Made after the first Start, so it needs a frame of its own before it can be hit.
    auto* other = MakeUnit("RedUnit", {2, 0});
    Frames(1);
    SeedRoll(50);
    attacker->stats()->TakeDamage(other->stats(), 10);
    EXPECT_EQ(log, (std::vector<std::string>{"attacker told of damage"}));
}

TEST_F(UnitStatsTest, ExperienceFromKills) {
    struct Case {
        const char* what;
        std::vector<int> killerList;
        int victimExp;  // experience the victim gathered, 0 for a fresh one
        std::vector<int> victimList;
        int exp, index;  // the killer afterwards
        int damage, health, armor;
        int effects;
    };
    // A victim with gathered experience is worth floor(0.4 * that), so 88 gives 35. Against
    // thresholds 10 and 20 this buys two levels and keeps 5. Each bonus multiplies the current
    // values: damage 100, 120, 144; health 1000, 1200, 1440; armour 50, 55, then 60.5 cut to 60.
    // Reaching the last threshold raises the index without a bonus, so 150, worth 60, passes all
    // three thresholds but gives only two.
    const Case cases[] = {
        {"fresh victim: 0.4 of its first threshold", {20}, 0, {25}, 10, 0, 100, 1000, 50, 0},
        {"one level", {10, 20, 30}, 30, {25}, 2, 1, 120, 1200, 55, 1},
        {"two levels at once keep the rest", {10, 20, 30}, 88, {25}, 5, 2, 144, 1440, 60, 1},
        {"the last threshold gives the level, no bonus", {10}, 50, {25}, 10, 1, 100, 1000, 50, 1},
        {"three of three: two bonuses", {10, 20, 30}, 150, {25}, 0, 3, 144, 1440, 60, 1},
    };
    for (const Case& c : cases) {
        UnitNumbers a;
        a.damage = 100;
        a.health = 1000;
        a.armor = 50;
        a.exp = c.killerList;
        UnitNumbers t;
        t.health = 1;
        t.exp = c.victimList;
        auto* killer = MakeUnit("BlueUnit", {0, 0}, a);
        auto* victim = MakeUnit("RedUnit", {1, 0}, t);
        Start();
        // Set directly after the start, so the victim holds experience without having levelled.
        victim->stats()->currentExp = c.victimExp;
        Audio::Get().ClearPlayed();
        // Effects from earlier rows may still be in the scene, so only the difference counts. Two
        // levels from one kill still give one effect and one sound.
        int effectsBefore = CountObjects("LevelUp(Clone)");
        SeedRoll(50);
        killer->stats()->TakeDamage(victim->stats());
        UnitStats* s = killer->stats();
        EXPECT_EQ(s->currentExp, c.exp) << c.what;
        EXPECT_EQ(s->ExpIndex(), c.index) << c.what;
        EXPECT_EQ(s->Damage.GetValue(), c.damage) << c.what;
        EXPECT_EQ(s->GetMaxHealthValue(), c.health) << c.what;
        EXPECT_EQ(s->Armor.GetValue(), c.armor) << c.what;
        EXPECT_EQ(s->CurrentHealth, 1000) << c.what;  // the new maximum leaves it injured
        EXPECT_EQ(CountObjects("LevelUp(Clone)") - effectsBefore, c.effects) << c.what;
        EXPECT_EQ(PlaysOf(35), c.effects) << c.what;
        // The label counts from one: index 0 shows "1".
        EXPECT_EQ(s->LevelUI->FindInChildren<WorldText>(true)->text,
                  std::to_string(c.index + 1))
            << c.what;
    }
}

TEST_F(UnitStatsTest, AVeteranVictimIsWorthAllItGathered) {
    UnitNumbers a;
    a.damage = 100;
    // A threshold this high keeps the 14 gained from being spent on a level, so it can be read
    // directly.
    a.exp = {1000};
    UnitNumbers v;
    v.health = 500;
    v.damage = 100;
    v.exp = {10, 20, 30};
    auto* killer = MakeUnit("BlueUnit", {0, 0}, a);
    auto* veteran = MakeUnit("RedUnit", {1, 0}, v);
    UnitNumbers d;
    d.health = 1;
    auto* donor = MakeUnit("BlueUnit", {2, 0}, d);
    Start();
    // The veteran levels twice on one kill (35 experience: 10 and 20, keeping 5).
    donor->stats()->currentExp = 88;
    SeedRoll(50);
    veteran->stats()->TakeDamage(donor->stats());
    ASSERT_EQ(veteran->stats()->ExpIndex(), 2);
    ASSERT_EQ(veteran->stats()->currentExp, 5);
    // The veteran still has far more than 100 health, so it is lowered to let a single hit kill.
    veteran->stats()->CurrentHealth = 1;
    SeedRoll(50);
    killer->stats()->TakeDamage(veteran->stats());
    // The thresholds already spent on levels count again: the 5 still held alone would give only
    // 2.
    EXPECT_EQ(killer->stats()->currentExp, 14);  // floor(0.4 * (5 + 10 + 20))
}

TEST_F(UnitStatsTest, ADeadKillerGainsNothing) {
    UnitNumbers a;
    a.damage = 100;
    UnitNumbers t;
    t.health = 1;
    t.exp = {50};
    auto* killer = MakeUnit("BlueUnit", {0, 0}, a);
    auto* victim = MakeUnit("RedUnit", {1, 0}, t);
    Start();
    // The killer dies before its blow lands. The blow still kills, but the 20 experience the
    // victim is worth goes to no one.
    killer->Death();
    SeedRoll(50);
    killer->stats()->TakeDamage(victim->stats());  // a blow already on its way
    EXPECT_TRUE(victim->IsDead);
    EXPECT_EQ(killer->stats()->currentExp, 0);
}

TEST_F(UnitStatsTest, HealingClampsToTheMissingHealthAndSkipsTheUninjured) {
    struct Case {
        int max, current;
        float fraction;
        int after;
        const char* number;  // "" when nothing pops
        int changes;
    };
    // The heal is the fraction of the maximum, rounded down and capped at what is missing: half of
    // 101 is 50, but at 80 only 21 fits. A full target gets neither number nor report, while a
    // heal of zero on an injured one reports a change without a number.
    const Case cases[] = {
        {101, 1, 0.5f, 51, "50", 1}, {101, 80, 0.5f, 101, "21", 1}, {100, 100, 0.5f, 100, "", 0},
        {100, 40, 0.f, 40, "", 1},   {100, 99, 1.f, 100, "1", 1},
    };
    for (const Case& c : cases) {
        UnitNumbers h;
        h.type = DamageType::Healing;
        UnitNumbers t;
        t.health = c.max;
        auto* healer = MakeUnit("BlueUnit", {0, 0}, h);
        auto* target = MakeUnit("BlueUnit", {1, 0}, t);
        Start();
        target->stats()->CurrentHealth = c.current;
        int changes = 0;
        target->stats()->onHealthChanged.AddListener([&] { ++changes; });
        size_t queued = GameObjectPool::Get()->QueuedCount("DamageFont");
        healer->stats()->TakeHealing(target->stats(), c.fraction);
        EXPECT_EQ(target->stats()->CurrentHealth, c.after) << c.max << "/" << c.current;
        EXPECT_EQ(changes, c.changes) << c.max << "/" << c.current;
        // One number popped means exactly one object left the pool.
        bool popped = GameObjectPool::Get()->QueuedCount("DamageFont") + 1 == queued;
        EXPECT_EQ(popped, std::string(c.number) != "") << c.max << "/" << c.current;
        if (popped) {
            EXPECT_EQ(healer->stats()->fontColor, Color(0, 1, 0, 1));
            bool found = false;
            for (auto* d : Engine::Get().FindAllOfType<DamageFontUI>())
                found |= d->DamageFont()->text == c.number;
            EXPECT_TRUE(found) << c.number;
        }
        Destroy(healer->sceneObject());
        Destroy(target->sceneObject());
        Frames(200);  // the numbers go back to the pool
    }
}

TEST_F(UnitStatsTest, FireIgnoresArmourShowsRedAndAFireDeathIsTheBurnersOwnKill) {
    UnitNumbers b;
    // With this armour and reduction an ordinary hit of 4 would deal 1, so a loss of the full 4
    // proves that fire bypasses both.
    b.armor = 50;
    b.reduction = 90;
    b.health = 20;
    b.exp = {10, 20};
    b.type = DamageType::Magical;
    auto* burning = MakeUnit("BlueUnit", {0, 0}, b);
    Start();
    int kills = 0, hurts = 0;
    burning->onKilledTarget.AddListener([&] { ++kills; });
    burning->onTakedDamage.AddListener([&] { ++hurts; });

    burning->stats()->TakeBurningDamage(4);
    EXPECT_EQ(burning->stats()->CurrentHealth, 16);
    EXPECT_EQ(hurts, 1);
    // Unlike a hit from an attacker, burning neither shows the bar nor bleeds, yet the unit is
    // still told that it was hurt.
    EXPECT_FALSE(burning->HealthBar->activeFlag());
    EXPECT_EQ(CountObjects("Blood(Clone)"), 0);
    ASSERT_TRUE(burning->stats()->newFont);
    WorldText* text = burning->stats()->newFont->GetComponent<WorldText>();
    EXPECT_EQ(text->text, "4");
    EXPECT_EQ(text->fontSize, 4.f);
    // Red although the unit's own type is magical: burning uses the explosion colour.
    EXPECT_EQ(text->color, Color(1, 0, 0, 1));
    EXPECT_EQ(burning->stats()->fontColor, Color(1, 0, 0, 1));

    // Less than the 4 about to burn, so this also checks that health stops at 0 and does not go
    // negative.
    burning->stats()->CurrentHealth = 3;
    burning->stats()->TakeBurningDamage(4);
    EXPECT_TRUE(burning->IsDead);
    EXPECT_EQ(burning->stats()->CurrentHealth, 0);
    EXPECT_EQ(kills, 1);
    // Its own kill: a fresh unit is worth 0.4 of its first threshold, 4 of 10.
    EXPECT_EQ(burning->stats()->currentExp, 4);

    // A corpse in the flames shows nothing more.
    SceneObject* last = burning->stats()->newFont.get();
    // The same number object and an unchanged kill count show that a second burn on the corpse was
    // ignored.
    burning->stats()->TakeBurningDamage(2);
    EXPECT_EQ(burning->stats()->newFont.get(), last);
    EXPECT_EQ(kills, 1);
}

TEST_F(UnitStatsTest, SelectionOutlinesAndDeselectionRestoresTheVeryMaterial) {
    auto* unit = MakeUnit("BlueUnit", {0, 0});
    MaterialPtr own = Material::FromShader("Sprites/Default");
    unit->sr()->material = own;
    Start();
    unit->SelectedUnit();
    EXPECT_TRUE(unit->isSelected);
    EXPECT_TRUE(unit->HealthBar->activeFlag());
    ASSERT_NE(unit->sr()->material, nullptr);
    EXPECT_TRUE(unit->sr()->material->IsOutline());
    // Pointer equality: the outline must be the shared loaded material, not a copy made for this
    // unit.
    EXPECT_EQ(unit->sr()->material, Resources::LoadMaterial("Image/OutlineMaterial"));
    unit->UnselectedUnit();
    EXPECT_FALSE(unit->isSelected);
    EXPECT_FALSE(unit->HealthBar->activeFlag());
    // The same object must come back, since an equal copy would lose any link to the material the
    // unit was given.
    EXPECT_EQ(unit->sr()->material, own);
}

TEST_F(UnitStatsTest, EnabledUnitsRegisterExceptTreesAndSheepAndDeathLeavesTheRegistry) {
    auto* blue = MakeUnit("BlueUnit", {0, 0});
    auto* tree = MakeUnit<Unit>("Tree", {1, 0});
    auto* sheep = MakeUnit("Sheep", {2, 0});
    auto* red = MakeUnit("RedUnit", {3, 0});
    Start();
    ASSERT_EQ(manager->RegisteredUnits.size(), 2u);
    // The registry keeps the order in which the units were made; the tree and the sheep leave no
    // gaps.
    EXPECT_EQ(manager->RegisteredUnits[0].get(), blue);
    EXPECT_EQ(manager->RegisteredUnits[1].get(), red);
    EXPECT_FALSE(Registered(manager, tree));
    EXPECT_FALSE(Registered(manager, sheep));

    // Enabled again (a worker leaving a mine): appended again, no duplicate check.
    blue->sceneObject()->SetActive(false);
    blue->sceneObject()->SetActive(true);
    // The list is now blue, red, blue. Red's death below removes one entry and brings it back to
    // two.
    EXPECT_EQ(manager->RegisteredUnits.size(), 3u);
    // Selecting turns the health bar on, so the check after the death proves that dying hides it.
    red->SelectedUnit();
    red->Death();  // no killing blow, as in water
    EXPECT_EQ(manager->RegisteredUnits.size(), 2u);
    EXPECT_FALSE(red->HealthBar->activeFlag());
    EXPECT_FALSE(red->stats()->LevelUI->activeFlag());
    EXPECT_FALSE(red->sceneObject()->IsPendingDestroy());  // death never destroys by itself
    // A Ref turns false once its object is gone, which a raw pointer cannot show. The object goes
    // during the frame after DestroyUnit, hence the extra step.
    Ref<Unit> gone(red);
    red->DestroyUnit();
    Frames(1);
    EXPECT_FALSE(gone);
}
