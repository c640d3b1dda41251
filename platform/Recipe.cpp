/*
 * Makes objects from a stored wiring function: both Clone overloads create the object, run Build
 * on it and only then place it, so the caller's position or parent overrides what the recipe set.
 */
#include "platform/Recipe.h"

#include "platform/Engine.h"

namespace cf {

void Recipe::Build(SceneObject& obj) const {
    // An empty function leaves the object as created.
    if (m_recipe) m_recipe(obj);
}

SceneObject* Recipe::Clone(Vector3 position, Vector3 eulerAngles) const {
    WiringScope wiring;
    SceneObject* obj = SceneObject::Create(m_name + "(Clone)");
    Build(*obj);
    obj->transform().SetPosition(position);
    obj->transform().SetEulerAngles(eulerAngles);
    return obj;
}

SceneObject* Recipe::Clone(Transform* parent) const {
    WiringScope wiring;
    SceneObject* obj = SceneObject::Create(m_name + "(Clone)");
    Build(*obj);
    if (parent) obj->transform().SetParent(parent, false);
    return obj;
}

}  // namespace cf
