#include "Unit/VFX.h"

#include "Manager/GameObjectPool.h"
#include "platform/SceneObject.h"

void VFX::Injured() {
    if (!BloodEffect) return;
    GameObjectPool* pool = GameObjectPool::Get();
    // The first hit registers the splash's queue (no copies up front); later ones find it.
    pool->RegisterPool(BloodEffect->name(), BloodEffect, 0);
    if (cf::SceneObject* splash = pool->GetFromPool(BloodEffect->name()))
        splash->transform().SetPosition(transform().position());
}
