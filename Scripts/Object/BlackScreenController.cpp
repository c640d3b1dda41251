/*
 * Switches the full-screen fade by writing one animator parameter; on an object without an
 * animator both calls do nothing.
 */
#include "Object/BlackScreenController.h"

#include "platform/Animator.h"
#include "platform/SceneObject.h"

using namespace cf;

Animator* BlackScreenController::anim() const {
    return sceneObject()->GetComponent<Animator>();
}

void BlackScreenController::FadeIn() {
    if (Animator* a = anim()) a->SetBool(kFadeParameter, true);
}

void BlackScreenController::FadeOut() {
    if (Animator* a = anim()) a->SetBool(kFadeParameter, false);
}
