/*
 * Both Instantiate overloads run the recipe on a new object first and position or parent it after,
 * so the first one overwrites a root position set by the recipe.
 */
#include "platform/Prefab.h"

#include "platform/Engine.h"

namespace cf {

void Prefab::Build(GameObject& obj) const {
    if (m_recipe) m_recipe(obj);
}

GameObject* Prefab::Instantiate(Vector3 position, Vector3 eulerAngles) const {
    // Lives until the return, so the placement below is still inside the scope.
    WiringScope wiring;
    GameObject* obj = GameObject::Create(m_name + "(Clone)");
    Build(*obj);
    obj->transform().SetPosition(position);
    obj->transform().SetEulerAngles(eulerAngles);
    return obj;
}

GameObject* Prefab::Instantiate(Transform* parent) const {
    WiringScope wiring;
    GameObject* obj = GameObject::Create(m_name + "(Clone)");
    Build(*obj);
    if (parent) obj->transform().SetParent(parent, false);
    return obj;
}

}  // namespace cf
