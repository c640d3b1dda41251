/*
 * Runs the barrel from target search to explosion. UpdateBehaviour looks for an enemy at intervals
 * and calls Death once one is in reach; TakeBomb then gathers the units around, damages them by
 * distance or sets them off, and rolls for fire last.
 */
#include "Unit/BarrelUnit.h"

#include <algorithm>
#include <cmath>

#include "Manager/TilemapManager.h"
#include "PathFinding/Node.h"
#include "Unit/AI.h"
#include "Unit/CombatCheck.h"
#include "Unit/UnitStats.h"
#include "platform/Animator.h"
#include "platform/CapsuleCollider.h"
#include "platform/Random.h"
#include "platform/Time.h"

using namespace cf;

void BarrelUnit::UpdateBehaviour() {
    if (IsDead) return;
    const float now = Time::time();
    if (now - CheckTimer < CheckFrequency) return;
    FindClosestEnemyInRange();
    // Restarted even when no enemy was found, so the search keeps to its interval.
    CheckTimer = now;
    if (!HasRegisteredTarget()) return;
    if (Animator* a = anim()) a->SetTrigger("Select");
    if (CanAttackTarget()) {
        if (AI* walker = ai()) walker->ClearPath();
        Death();
    }
}

void BarrelUnit::SelectedUnit() {
    HumanoidUnit::SelectedUnit();
    if (Animator* a = anim()) a->SetTrigger("Select");
}

void BarrelUnit::UnselectedUnit() {
    HumanoidUnit::UnselectedUnit();
    if (Animator* a = anim()) a->SetTrigger("Unselect");
}

float BarrelUnit::FalloffFactor(float distance) {
    // The flat part meets the slope without a jump, since 1 - 0.1 is 0.9 as well.
    if (distance < 0.1f) return 0.9f;
    return 1.f - std::min(distance, 0.95f);
}

int BarrelUnit::FalloffDamage(float distance, int damage) {
    // 1 - 0.95 is a hair above 0.05 in binary; without the tolerance the rim's 5% of 100 would
    // round up to 6.
    double amount = static_cast<double>(FalloffFactor(distance)) * damage;
    return static_cast<int>(std::ceil(amount - 1e-4));
}

void BarrelUnit::TakeBomb() {
    const Vector2 centre = CombatCheck::Position(*this);
    const std::vector<Unit*> hit =
        CombatCheck::UnitsInCircle(centre, ObjectCheckRadius, GetComponent<CapsuleCollider>());
    PlayAttackSound();
    UnitStats* mine = stats();
    const int damage = mine ? mine->Damage.GetValue() : 0;
    // Damage and deaths inside the loop may remove units still waiting in the list; a reference
    // can be tested for that, a raw pointer cannot.
    std::vector<Ref<Unit>> targets(hit.begin(), hit.end());
    for (const Ref<Unit>& r : targets) {
        Unit* u = r.get();
        if (!u) continue;
        auto* barrel = dynamic_cast<BarrelUnit*>(u);
        // Another live barrel dies outright instead of taking damage, whatever its health.
        // Skipping dead ones keeps two barrels from setting each other off again.
        if (barrel && barrel != this && !barrel->IsDead) {
            barrel->Death();
            continue;
        }
        UnitStats* theirs = u->stats();
        // A radius of 0 would divide by zero below.
        if (!mine || !theirs || ObjectCheckRadius <= 0.f) continue;
        // With a radius of 2, a unit 1 away stands at 0.5, so 40 damage becomes 20.
        float d = Vector2::Distance(centre, CombatCheck::Position(*u)) / ObjectCheckRadius;
        mine->TakeDamage(theirs, FalloffDamage(d, damage));
    }

    TilemapManager* tilemap = TilemapManager::Get();
    Node* cell = tilemap->FindNode(transform().position());
    if (!cell || !flamePrefab) return;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) {
            // Every cell rolls for itself, so a blast leaves between zero and nine fires, about
            // two on average.
            if (Random::Range(0, 100) > kFireRoll) continue;
            Vector3 at{cell->CenterX + static_cast<float>(i), cell->CenterY + static_cast<float>(j),
                       0.f};
            cf::Clone(flamePrefab, at);
            CombatCheck::PlaySFX(13);
        }
}
