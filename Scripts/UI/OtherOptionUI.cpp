/*
 * Inverts the mark's own active flag, so no separate ticked state is kept.
 */
#include "UI/OtherOptionUI.h"

#include "Manager/AudioManager.h"
#include "platform/SceneObject.h"

void OtherOptionUI::PutTick() {
    if (AudioManager* audio = AudioManager::Get()) audio->PlaySFX(kTickSound);
    if (Tick) Tick->SetActive(!Tick->activeFlag());
}
