/*
 * Lends out copies of registered templates and takes them back for reuse. A copy leaves from the
 * front of its key's queue, is detached and activated, and on return is deactivated and put at the
 * back. The queue, the template and the set of waiting instance ids share one key and have to
 * change together. A key must be registered before copies can be taken or returned under it.
 */
#include "Manager/GameObjectPool.h"

#include "platform/Debug.h"

using namespace cf;

void GameObjectPool::OnCreate() {
    SingletonManager<GameObjectPool>::OnCreate();
    KeepAcrossScenes(sceneObject());
}

// Removes every "(Clone)", so "Arrow(Clone)(Clone)" gives "Arrow". Null gives an empty key.
std::string GameObjectPool::KeyOf(const SceneObject* obj) {
    if (!obj) return {};
    std::string name = obj->name();
    const std::string clone = "(Clone)";
    for (size_t pos; (pos = name.find(clone)) != std::string::npos;) name.erase(pos, clone.size());
    return name;
}

// The key must already be registered, since the lookup would otherwise add it with a null
// template. A null template yields a bare object whose name still leads KeyOf back to the key.
SceneObject* GameObjectPool::MakeCopy(const std::string& key, SceneObject* holder) {
    const RecipePtr& prefab = prefabDict[key];
    SceneObject* copy = prefab ? prefab->Clone() : SceneObject::Create(key + "(Clone)");
    if (holder) copy->transform().SetParent(&holder->transform(), false);
    return copy;
}

// The first registration of a key stands; a later one changes neither the template nor the number
// of copies.
void GameObjectPool::RegisterPool(const std::string& key, const RecipePtr& prefab, int initSize) {
    if (prefabDict.count(key)) return;
    poolDict[key];
    prefabDict[key] = prefab;
    SceneObject* holder = SceneObject::Create(key + "Parent");
    holder->transform().SetParent(&transform(), false);
    for (int i = 0; i < initSize; ++i) {
        SceneObject* copy = MakeCopy(key, holder);
        copy->SetActive(false);
        poolDict[key].emplace_back(copy);
        m_queuedIds[key].insert(copy->GetInstanceID());
    }
}

SceneObject* GameObjectPool::GetFromPool(const std::string& key) {
    if (!prefabDict.count(key)) {
        Debug::Log("Not Found!");
        return nullptr;
    }
    auto& queue = poolDict[key];
    SceneObject* obj = nullptr;
    // A queued copy can have been destroyed with a scene it was placed in; skip such ones.
    while (!queue.empty() && !obj) {
        Ref<SceneObject> front = queue.front();
        queue.pop_front();
        if (front) {
            obj = front.get();
            m_queuedIds[key].erase(obj->GetInstanceID());
        }
    }
    // An empty queue is no limit: the pool grows by one copy, which joins the queue when it is
    // handed back.
    if (!obj) obj = MakeCopy(key, nullptr);
    obj->transform().SetParent(nullptr);
    obj->SetActive(true);
    return obj;
}

void GameObjectPool::ReturnToPool(const std::string& key, SceneObject* obj) {
    if (!obj) return;
    if (!prefabDict.count(key)) {
        Debug::Log("Not found : " + key);
        // With no queue to take it, the copy is destroyed so that it does not linger in the scene.
        Destroy(obj);
        return;
    }
    auto& queued = m_queuedIds[key];
    if (queued.count(obj->GetInstanceID())) return;  // already back: never queue a copy twice
    if (SceneObject* holder = SceneObject::Find(key + "Parent"))
        obj->transform().SetParent(&holder->transform());
    obj->SetActive(false);
    poolDict[key].emplace_back(obj);
    queued.insert(obj->GetInstanceID());
}

// Destroys only the copies waiting in the queue. One still in use lives on, and if the key is
// still unregistered when it comes back, ReturnToPool destroys it.
void GameObjectPool::ClearPool(const std::string& key) {
    if (!prefabDict.count(key)) return;
    for (auto& r : poolDict[key])
        if (r) Destroy(r.get());
    poolDict.erase(key);
    prefabDict.erase(key);
    m_queuedIds.erase(key);
}

void GameObjectPool::ClearAllPools() {
    for (auto& [key, queue] : poolDict)
        for (auto& r : queue)
            if (r) Destroy(r.get());
    poolDict.clear();
    prefabDict.clear();
    m_queuedIds.clear();
}

size_t GameObjectPool::QueuedCount(const std::string& key) const {
    auto it = poolDict.find(key);
    return it == poolDict.end() ? 0 : it->second.size();
}
