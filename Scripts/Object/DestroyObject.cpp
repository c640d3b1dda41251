#include "Object/DestroyObject.h"

#include "Manager/GameObjectPool.h"
#include "platform/Animator.h"
#include "platform/AnimationGraph.h"
#include "platform/SceneObject.h"

using namespace cf;

DestroyObject::DestroyObject() {
    BindEvent("HidePrefab", [this] { HidePrefab(); });
    BindEvent("ReturnToPool", [this] { ReturnToPool(); });
}

void DestroyObject::OnEnable() {
    // A pooled effect left at the end of its clip starts from its first state when taken again,
    // so its trigger plays the whole clip.
    if (auto* a = GetComponent<Animator>())
        if (a->controller() && a->GetCurrentStateName() != a->controller()->defaultState)
            a->Play(a->controller()->defaultState);
}

void DestroyObject::HidePrefab() {
    cf::Destroy(sceneObject());
}

void DestroyObject::ReturnToPool() {
    transform().SetParent(nullptr);
    GameObjectPool::Get()->ReturnToPool(GameObjectPool::KeyOf(sceneObject()), sceneObject());
}
