// A picture: a rectangle of a texture with a pivot and a pixels-per-world-unit scale.
//
// `rect` is in texture pixels from the top-left of the image (as atlas files store it). `pivot` is
// the fraction of the rectangle, from its left and bottom edges, that sits on the transform's
// position (0.5, 0 is the bottom centre, where a unit stands). `border` marks the edges, in
// pixels, that a sliced draw keeps unscaled (panels and buttons).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Texture.h"

namespace cf {

struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
};

struct Sprite {
    std::string name;
    TexturePtr texture;
    Rect rect;  // pixels, top-left origin
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 64.f;
    SpriteBorder border;
    // Every pixel of the rectangle is opaque: drawn without blending when untinted by alpha,
    // which the software renderer does several times faster (tile maps). Known once the
    // texture's pixels are decoded; false (blended, which looks the same) until then.
    bool opaque = false;

    // Size in world units.
    Vector2 worldSize() const { return {rect.w / pixelsPerUnit, rect.h / pixelsPerUnit}; }
    // The local-space box around the pivot, in world units (before the transform).
    Rect localRect() const {
        Vector2 s = worldSize();
        return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
    }

    // A sprite showing a whole texture, pivot at the centre.
    static std::shared_ptr<const Sprite> Create(TexturePtr texture, float pixelsPerUnit = 64.f,
                                                Vector2 pivot = {0.5f, 0.5f});
    // Fills in `opaque` of sprites of one texture when its pixels are decoded.
    static void FindOpaqueWhenDecoded(const Texture& texture,
                                      std::vector<std::weak_ptr<Sprite>> sprites);
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace cf
