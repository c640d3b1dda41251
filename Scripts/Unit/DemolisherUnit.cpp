/*
 * Splits the attack in two: UpdateBehaviour starts the clip, and ThrowFirecraker later launches a
 * pooled grenade towards wherever the target stands at that moment.
 */
#include "Unit/DemolisherUnit.h"

#include "Object/GrenadeController.h"
#include "Unit/CombatCheck.h"
#include "platform/Animator.h"
#include "platform/SceneObject.h"

using namespace cf;

void DemolisherUnit::UpdateBehaviour() {
    // AttackDue is reached only after Engage succeeds, which also guarantees the Target
    // dereferenced below.
    if (!CombatCheck::Engage(*this) || !CombatCheck::AttackDue(*this)) return;
    FlipController(CombatCheck::Position(*Target));
    anim()->SetBool("Attack", true);
}

void DemolisherUnit::ThrowFirecraker() {
    PlayAttackSound();
    if (!HasRegisteredTarget()) return;
    GameManager* gm = Manager();
    SceneObject* grenade = CombatCheck::TakeFromPool(gm ? gm->firecraker : nullptr);
    if (!grenade) return;
    if (auto* controller = grenade->GetComponent<GrenadeController>())
        controller->ThrowAnimation(transform().position(), Target->transform().position(), this);
}
