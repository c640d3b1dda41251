// Object templates: a named recipe that wires a fresh object. An instance is named "Name(Clone)";
// its components wake only after the whole recipe ran, so fields set by the recipe are in place
// when OnCreate runs (as with a template made in an editor).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/SceneObject.h"
#include "platform/Math.h"

namespace cf {

class Recipe {
public:
    Recipe(std::string name, std::function<void(SceneObject&)> recipe)
        : m_name(std::move(name)), m_recipe(std::move(recipe)) {}
    const std::string& name() const { return m_name; }

    SceneObject* Clone(Vector3 position = {}, Vector3 eulerAngles = {}) const;
    SceneObject* Clone(Transform* parent) const;
    // Runs the recipe on `obj` without renaming (used to build a named scene object).
    void Build(SceneObject& obj) const;

private:
    std::string m_name;
    std::function<void(SceneObject&)> m_recipe;
};

using RecipePtr = std::shared_ptr<const Recipe>;

inline SceneObject* Clone(const RecipePtr& p, Vector3 position = {}, Vector3 euler = {}) {
    return p ? p->Clone(position, euler) : nullptr;
}
inline SceneObject* Clone(const RecipePtr& p, Transform* parent) {
    return p ? p->Clone(parent) : nullptr;
}

}  // namespace cf
