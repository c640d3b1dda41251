// Named physics layers. Every scene object sits on one layer (SceneObject::layer(), 0 to 31);
// physics queries take a mask with one bit per layer. The names are the game's, listed in its
// project settings (ProjectSettings.h): a layer's number is its place in that list.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace cf {

class PhysicsLayers {
public:
    static constexpr int kLayerCount = 32;
    static constexpr int kEverything = ~0;
    static constexpr int kNothing = 0;

    // -1 when no layer has this name (names are case-sensitive).
    static int Index(std::string_view name);
    // "" for an unnamed or out-of-range layer.
    static std::string Name(int layer);
    // The mask of the named layers; unknown names add nothing.
    static int MaskFor(std::initializer_list<std::string_view> names);
    static constexpr int MaskOf(int layer) {
        return layer >= 0 && layer < kLayerCount ? static_cast<int>(1u << layer) : 0;
    }
    static constexpr bool Contains(int mask, int layer) { return (mask & MaskOf(layer)) != 0; }
};

}  // namespace cf
