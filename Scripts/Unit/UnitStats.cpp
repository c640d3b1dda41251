/*
 * Carries out hits, burns, healing and levelling on a unit's numbers. Hits and burns both end in
 * DecreaseHealth, which alone lowers health and settles a kill: experience, death, then
 * notifications. Experience may lead on to new levels and a refreshed badge. The damage numbers
 * come from a shared pool, and a missing one never stops the change of health.
 */
#include "Unit/UnitStats.h"

#include <cmath>
#include <string>

#include "Manager/AudioManager.h"
#include "Manager/GameObjectPool.h"
#include "UI/DamageFontUI.h"
#include "Unit/Unit.h"
#include "Unit/VFX.h"
#include "platform/CapsuleCollider.h"
#include "platform/SceneObject.h"
#include "platform/Random.h"
#include "platform/WorldText.h"

using namespace cf;

namespace {
constexpr int kHitFontSize = 6;
constexpr int kBurnFontSize = 4;
constexpr int kLevelUpSound = 35;

int FloorTimes(int value, float factor) {
    return static_cast<int>(std::floor(static_cast<float>(value) * factor));
}
}  // namespace

Unit* UnitStats::unit() const {
    return GetComponent<Unit>();
}

void UnitStats::Start() {
    // Overwrites whatever CurrentHealth held before Start ran.
    CurrentHealth = MaxHealth.GetValue();
}

// Null, or statistics without a Unit beside them, also count as dead, so callers may use the
// target's unit unchecked after this test.
bool UnitStats::TargetIsDead(const UnitStats* target) const {
    Unit* u = target ? target->unit() : nullptr;
    return !u || u->IsDead;
}

int UnitStats::ComputeDealtDamage(int damage, bool critical, int armor, int damageReduction) {
    // Doubling comes before armour. A critical 10 against armour 3 leaves 17, and a reduction of
    // 25 makes that 12.75, floored to 12.
    int raw = (critical ? damage * 2 : damage) - armor;
    // Above 100 the reduction factor turns negative, and a blow that armour already stopped
    // would come out as real damage; such a blow stays at 1.
    if (raw <= 0) return 1;
    float factor = 1.0f - static_cast<float>(damageReduction) / 100.0f;
    int dealt = static_cast<int>(std::floor(factor * static_cast<float>(raw)));
    return dealt <= 1 ? 1 : dealt;
}

int UnitStats::KillExperience(const UnitStats& victim) {
    // Adds the thresholds already spent to the experience left over. With thresholds 10 and 20,
    // one level gained and 5 in hand, the total is 15 and the kill is worth 6.
    int total = victim.currentExp;
    for (int i = 0; i < victim.m_ExpIndex && i < static_cast<int>(victim.ExpList.size()); ++i)
        total += victim.ExpList[i];
    // A victim that never fought is still worth its first threshold; a victim without a list
    // (never in our content) is worth nothing.
    if (total == 0 && !victim.ExpList.empty()) total = victim.ExpList[0];
    return FloorTimes(total, 0.4f);
}

void UnitStats::TakeDamage(UnitStats* target) {
    TakeDamage(target, Damage.GetValue());
}

void UnitStats::TakeDamage(UnitStats* target, int damage) {
    if (TargetIsDead(target)) return;
    int roll = Random::Range(0, 100);
    bool critical = roll <= CritChance.GetValue();
    int dealt = ComputeDealtDamage(damage, critical, target->Armor.GetValue(),
                                   target->DamageReduction.GetValue());
    Unit* victim = target->unit();
    if (VFX* fx = victim->fx()) fx->Injured();
    victim->ShowHealthBar();
    PopupDamageFont(target, dealt, kHitFontSize);
    DecreaseHealth(target, dealt);
}

void UnitStats::DecreaseHealth(UnitStats* target, int amount) {
    if (TargetIsDead(target)) return;
    target->CurrentHealth -= amount;
    Unit* self = unit();
    if (target->CurrentHealth <= 0) {
        // Experience first, then the victim's death (which takes it off the registry), then the
        // killer's notification, so a listener looking for a new target no longer finds it.
        GetExp(target);
        // Death sees a health of exactly 0, not the overshoot. The target is still used after
        // Death returns, so Death must not free it at once.
        target->CurrentHealth = 0;
        target->Death();
        if (self) self->onKilledTarget.Invoke();
        if (target->LevelUI) target->LevelUI->SetActive(false);
    } else if (self) {
        // Raised on the unit that dealt the damage, and only when the target survives.
        self->onTakedDamage.Invoke();
    }
    target->onHealthChanged.Invoke();
}

void UnitStats::GetExp(UnitStats* victim) {
    Unit* self = unit();
    if (!self || self->IsDead) return;
    // Experience keeps adding up after the last level, which in turn raises what this unit is
    // worth when killed.
    currentExp += KillExperience(*victim);
    const int levels = static_cast<int>(ExpList.size());
    if (m_ExpIndex >= levels) return;
    if (currentExp < ExpList[m_ExpIndex]) return;
    // One kill can pass several thresholds. With 10 and 20, a gain of 35 leaves 25 and then 5;
    // only the first level adds statistics, and LevelUp runs once, showing level 3.
    while (m_ExpIndex < levels && currentExp >= ExpList[m_ExpIndex]) {
        currentExp -= ExpList[m_ExpIndex];
        ++m_ExpIndex;
        // The last threshold grants the level but no statistics.
        if (m_ExpIndex == levels) break;
        // Bonuses are floored, so small values gain nothing: an armour of 9 gives 0.9, which
        // becomes 0.
        Damage.AddModifier(FloorTimes(Damage.GetValue(), 0.2f));
        MaxHealth.AddModifier(FloorTimes(MaxHealth.GetValue(), 0.2f));
        Armor.AddModifier(FloorTimes(Armor.GetValue(), 0.1f));
    }
    LevelUp();
}

void UnitStats::LevelUp() {
    if (LevelUpPrefab) Clone(LevelUpPrefab, transform().position());
    AudioManager::Get()->PlaySFX(kLevelUpSound);
    if (LevelUI)
        if (auto* text = LevelUI->FindInChildren<WorldText>(true))
            text->text = std::to_string(m_ExpIndex + 1);
}

void UnitStats::TakeHealing(UnitStats* target, float fraction) {
    if (!target || !target->isInjured()) return;
    const int max = target->MaxHealth.GetValue();
    int heal = FloorTimes(max, fraction);
    // Cuts the heal to what is missing, so the number shown is the health really gained: a quarter
    // of 80 is 20, but at 70 only 10 is given.
    if (target->CurrentHealth + heal >= max) heal = max - target->CurrentHealth;
    target->CurrentHealth += heal;
    if (target->CurrentHealth > max) target->CurrentHealth = max;
    target->onHealthChanged.Invoke();
    PopupDamageFont(target, heal, kHitFontSize);
}

void UnitStats::TakeBurningDamage(int damage) {
    // A corpse still lies in the flames until its clip removes it; it shows no numbers.
    if (TargetIsDead(this)) return;
    PopupDamageFont(this, damage, Color::Red(), kBurnFontSize);
    DecreaseHealth(this, damage);
}

void UnitStats::Death() {
    if (Unit* u = unit()) u->Death();
}

void UnitStats::PopupDamageFont(UnitStats* target, int amount, int fontSize) {
    if (amount <= 0) return;
    // The colour follows the acting unit's damage type, not the target's; healing numbers use it
    // too.
    fontColor = DamageTypeColor(damageType);
    PopFont(target, amount, fontColor, fontSize);
}

void UnitStats::PopupDamageFont(UnitStats* target, int amount, Color color, int fontSize) {
    if (amount <= 0) return;
    fontColor = color;
    newFont = PopFont(target, amount, color, fontSize);
}

SceneObject* UnitStats::PopFont(UnitStats* target, int amount, Color color, int fontSize) {
    GameManager* gm = GameManager::Get();
    if (!gm->damageFont) return nullptr;
    // The pool is asked by the template's name, so that name must match the pool's key.
    SceneObject* font = GameObjectPool::Get()->GetFromPool(gm->damageFont->name());
    if (!font) return nullptr;
    float xOffset = 0.f;
    if (auto* capsule = target->GetComponent<CapsuleCollider>())
        xOffset = capsule->size().x * target->transform().lossyScale().x * 0.5f;
    if (auto* ui = font->GetComponent<DamageFontUI>())
        ui->SetFontValue(amount, fontSize, Vector2(target->transform().position()), color,
                         std::fabs(xOffset));
    return font;
}
