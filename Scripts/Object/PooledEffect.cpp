#include "Object/PooledEffect.h"

#include "Manager/GameObjectPool.h"
#include "platform/AnimationGraph.h"
#include "platform/Animator.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"

using namespace cf;

void PooledEffect::OnEnable() {
    // A copy back from the pool stopped somewhere in its clip; a new one is at its start.
    if (m_shownBefore)
        if (auto* a = GetComponent<Animator>(); a && a->controller())
            a->Play(a->controller()->defaultState);
    m_shownBefore = true;
    m_endsAt = Time::time() + lifetime;
}

void PooledEffect::Update() {
    if (Time::time() >= m_endsAt) End();
}

void PooledEffect::End() {
    // Looked up, not made: a copy made on its own must not bring a pool into the scene.
    SceneObject* holder = SceneObject::FindByTag(GameObjectPool::kClassName);
    GameObjectPool* pool = holder ? holder->GetComponent<GameObjectPool>() : nullptr;
    const std::string key = GameObjectPool::KeyOf(sceneObject());
    if (pool && pool->prefabDict.count(key))
        pool->ReturnToPool(key, sceneObject());
    else
        cf::Destroy(sceneObject());
}
