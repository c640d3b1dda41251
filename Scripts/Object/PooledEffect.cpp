#include "Object/PooledEffect.h"

#include "Manager/GameObjectPool.h"
#include "platform/AnimationGraph.h"
#include "platform/Animator.h"
#include "platform/SceneObject.h"

using namespace cf;

void PooledEffect::OnEnable() {
    // A copy back from the pool stopped somewhere in its clip; a new one is at its start.
    if (m_shownBefore)
        if (auto* a = GetComponent<Animator>(); a && a->controller())
            a->Play(a->controller()->defaultState);
    m_shownBefore = true;
    // Deactivation (the hand-back) ended the last routine.
    StartRoutine(End());
}

Routine PooledEffect::End() {
    co_await WaitSeconds(lifetime);
    // Looked up, not made: a copy made on its own must not bring a pool into the scene.
    SceneObject* holder = SceneObject::FindByTag(GameObjectPool::kClassName);
    GameObjectPool* pool = holder ? holder->GetComponent<GameObjectPool>() : nullptr;
    const std::string key = GameObjectPool::KeyOf(sceneObject());
    if (pool && pool->prefabDict.count(key))
        pool->ReturnToPool(key, sceneObject());
    else
        cf::Destroy(sceneObject());
}
