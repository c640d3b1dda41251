// A unit's numbers: health, damage, armour, critical chance, damage reduction, experience and
// levels, and every way health changes (a hit, a raw hit, healing, fire). The receiver of each
// operation is the acting unit; the target is another unit's statistics, so the attacker's
// damage, critical chance, damage type and experience apply to the blow.
//
// Cost: a hit is a handful of integer steps plus one pooled number; a kill worth several levels
// loops once per level. Nothing is allocated per frame.
#pragma once

#include <vector>

#include "Manager/GameManager.h"
#include "Unit/DamageType.h"
#include "Unit/Stats.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Recipe.h"

class Unit;

class UnitStats : public cf::Component {
public:
    Stats Damage;
    Stats Armor;
    Stats MaxHealth;
    // Critical when a roll of 0..99 is at most this value.
    Stats CritChance;
    // Percent taken off a hit after armour.
    Stats DamageReduction;
    int CurrentHealth = 0;
    DamageType damageType = DamageType::Physical;
    // The number most recently popped for fire (recorded only).
    cf::Ref<cf::SceneObject> newFont;
    cf::Color fontColor{0, 0, 0, 0};
    cf::RecipePtr LevelUpPrefab;
    // The level badge; a WorldText among its children shows the level. May be absent.
    cf::Ref<cf::SceneObject> LevelUI;
    // Experience needed for each level-up, in order.
    std::vector<int> ExpList;
    int currentExp = 0;
    Notification onHealthChanged;

    // Level-ups so far; the level shown is ExpIndex() + 1.
    int ExpIndex() const { return m_ExpIndex; }
    Unit* unit() const;
    bool isInjured() const { return CurrentHealth < MaxHealth.GetValue(); }
    int GetMaxHealthValue() const { return MaxHealth.GetValue(); }

    // This unit hits `target` with its own damage, or with `damage` (area and special blows).
    void TakeDamage(UnitStats* target);
    void TakeDamage(UnitStats* target, int damage);
    // This unit heals `target` by `fraction` of the target's maximum health.
    void TakeHealing(UnitStats* target, float fraction);
    // This unit loses health to fire: no attacker, armour, reduction or critical roll.
    void TakeBurningDamage(int damage);
    // Runs the owning unit's Death.
    void Death();

    // The hit after the critical roll: armour, then reduction in single precision, at least 1.
    static int ComputeDealtDamage(int damage, bool critical, int armor, int damageReduction);
    // Experience a kill of `victim` is worth to its killer.
    static int KillExperience(const UnitStats& victim);

protected:
    void Start() override;

private:
    void DecreaseHealth(UnitStats* target, int amount);
    void GetExp(UnitStats* victim);
    void LevelUp();
    void PopupDamageFont(UnitStats* target, int amount, int fontSize);
    void PopupDamageFont(UnitStats* target, int amount, cf::Color color, int fontSize);
    cf::SceneObject* PopFont(UnitStats* target, int amount, cf::Color color, int fontSize);
    bool TargetIsDead(const UnitStats* target) const;

    int m_ExpIndex = 0;
};
