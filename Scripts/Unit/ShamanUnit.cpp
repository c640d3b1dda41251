/*
 * Starts the cast when an attack is due; the clip's event then places the explosion and names this
 * shaman as its owner.
 */
#include "Unit/ShamanUnit.h"

#include "Object/MagicController.h"
#include "Unit/CombatCheck.h"
#include "platform/Animator.h"
#include "platform/SceneObject.h"

using namespace cf;

void ShamanUnit::UpdateBehaviour() {
    if (!CombatCheck::Engage(*this) || !CombatCheck::AttackDue(*this)) return;
    anim()->SetBool("Attack", true);
}

void ShamanUnit::GenerateMagicExplosion() {
    // Must come first: it drops a dead target, and Target is dereferenced below. The explosion
    // takes the target's position once and does not follow it.
    if (!HasRegisteredTarget()) return;
    PlayAttackSound();
    GameManager* gm = Manager();
    SceneObject* magic = CombatCheck::TakeFromPool(gm ? gm->magicExplosion : nullptr);
    if (!magic) return;
    magic->transform().SetPosition(Target->transform().position());
    magic->transform().SetEulerAngles({});
    if (Animator* a = magic->GetComponent<Animator>()) a->SetTrigger("Boom");
    if (auto* controller = magic->GetComponent<MagicController>()) controller->owner = this;
}
