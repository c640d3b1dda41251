#include "platform/Prefab.h"

#include "platform/Engine.h"

namespace cf {

void Prefab::Build(GameObject& obj) const {
    if (m_recipe) m_recipe(obj);
}

GameObject* Prefab::Instantiate(Vector3 position, Vector3 eulerAngles) const {
    Engine& e = Engine::Get();
    e.BeginConstruct();
    GameObject* obj = GameObject::Create(m_name + "(Clone)");
    Build(*obj);
    obj->transform().SetPosition(position);
    obj->transform().SetEulerAngles(eulerAngles);
    e.EndConstruct();
    return obj;
}

GameObject* Prefab::Instantiate(Transform* parent) const {
    Engine& e = Engine::Get();
    e.BeginConstruct();
    GameObject* obj = GameObject::Create(m_name + "(Clone)");
    Build(*obj);
    if (parent) obj->transform().SetParent(parent, false);
    e.EndConstruct();
    return obj;
}

}  // namespace cf
