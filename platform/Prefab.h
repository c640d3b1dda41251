// Object templates: a named recipe that wires a fresh object. An instance is named "Name(Clone)";
// its components wake only after the whole recipe ran, so fields set by the recipe are in place
// when Awake runs (as with a template made in an editor).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/GameObject.h"
#include "platform/Math.h"

namespace cf {

class Prefab {
public:
    Prefab(std::string name, std::function<void(GameObject&)> recipe)
        : m_name(std::move(name)), m_recipe(std::move(recipe)) {}
    const std::string& name() const { return m_name; }

    GameObject* Instantiate(Vector3 position = {}, Vector3 eulerAngles = {}) const;
    GameObject* Instantiate(Transform* parent) const;
    // Runs the recipe on `obj` without renaming (used to build a named scene object).
    void Build(GameObject& obj) const;

private:
    std::string m_name;
    std::function<void(GameObject&)> m_recipe;
};

using PrefabPtr = std::shared_ptr<const Prefab>;

inline GameObject* Instantiate(const PrefabPtr& p, Vector3 position = {}, Vector3 euler = {}) {
    return p ? p->Instantiate(position, euler) : nullptr;
}
inline GameObject* Instantiate(const PrefabPtr& p, Transform* parent) {
    return p ? p->Instantiate(parent) : nullptr;
}

}  // namespace cf
