// Inactive copies of often-used templates (projectiles, damage numbers, pop-ups, effects, order
// rays) in named first-in-first-out queues. The pool's object survives scene loads, so its copies
// and registrations outlive the match that made them.
//
// Keys are template names; a user hands a copy back under its own name without "(Clone)". A copy
// handed back while it already waits in its queue is ignored, so two users can never be given the
// same copy. Cost: registration makes every copy up front; hand-back searches the holder by name.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <unordered_set>

#include "Manager/SingletonManager.h"
#include "platform/Recipe.h"

class GameObjectPool : public SingletonManager<GameObjectPool> {
public:
    static constexpr const char* kClassName = "GameObjectPool";

    std::map<std::string, std::deque<cf::Ref<cf::SceneObject>>> poolDict;
    std::map<std::string, cf::RecipePtr> prefabDict;

    void RegisterPool(const std::string& key, const cf::RecipePtr& prefab, int initSize);
    // None (and "Not Found!" logged) for an unregistered key; a new copy when the queue is empty.
    cf::SceneObject* GetFromPool(const std::string& key);
    void ReturnToPool(const std::string& key, cf::SceneObject* obj);
    void ClearPool(const std::string& key);
    void ClearAllPools();

    // The key a user hands a copy back under: its name without "(Clone)".
    static std::string KeyOf(const cf::SceneObject* obj);
    size_t QueuedCount(const std::string& key) const;

protected:
    void OnCreate() override;

private:
    cf::SceneObject* MakeCopy(const std::string& key, cf::SceneObject* holder);
    std::map<std::string, std::unordered_set<uint64_t>> m_queuedIds;
};
