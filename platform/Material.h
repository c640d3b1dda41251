// How a renderer draws its picture: a shader by name plus its colour settings.
//
// Shaders known to the renderer:
//   "Sprites/Default"  the picture tinted by the renderer's colour times the material colour
//   "Sprites/Outline"  the same, with an outline of `outlineColor`, `outlineWidth` texels wide,
//                      around the picture's opaque pixels (the selection outline)
// An unknown shader name is logged once and draws as "Sprites/Default". Materials are shared
// values: renderers hold a MaterialPtr and compare them by pointer, so restoring a remembered
// material restores exactly that one.
#pragma once

#include <memory>
#include <string>

#include "platform/Math.h"

namespace cf {

struct Material;
using MaterialPtr = std::shared_ptr<Material>;

struct Material {
    std::string name;
    std::string shader = "Sprites/Default";
    Color color = Color::White();
    Color outlineColor{1, 1, 1, 1};
    float outlineWidth = 1.f;

    // A fresh material on the named shader ("new material from a shader").
    static MaterialPtr FromShader(const std::string& shaderName);
    // The one shared default material ("Sprites/Default").
    static const MaterialPtr& Default();
    bool IsOutline() const { return shader == "Sprites/Outline"; }
    // True when the renderer knows the shader name.
    static bool IsKnownShader(const std::string& shaderName);
};

}  // namespace cf
