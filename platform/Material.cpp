/*
 * Makes materials by shader name and holds the shared default one.
 */
#include "platform/Material.h"

#include <set>

#include "platform/Debug.h"

namespace cf {

bool Material::IsKnownShader(const std::string& shaderName) {
    return shaderName == "Sprites/Default" || shaderName == "Sprites/Outline";
}

MaterialPtr Material::FromShader(const std::string& shaderName) {
    auto m = std::make_shared<Material>();
    m->shader = shaderName;
    m->name = shaderName;
    if (!IsKnownShader(shaderName)) {
        static std::set<std::string> warned;
        // insert reports true the first time a name is seen, which limits the warning to one per
        // name. The material keeps the unknown name.
        if (warned.insert(shaderName).second)
            Debug::LogWarning("Unknown shader " + shaderName + ", drawing as Sprites/Default");
    }
    return m;
}

const MaterialPtr& Material::Default() {
    // Built on the first call. Changing it changes every renderer that holds it.
    static MaterialPtr def = FromShader("Sprites/Default");
    return def;
}

}  // namespace cf
