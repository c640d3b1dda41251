// Draws one sprite at its object's transform: position at the sprite's pivot, rotation and scale
// from the transform, mirrored when the transform is turned 180° about y (Transform::IsMirrored),
// and flipX/flipY on top of that. The colour (with alpha) tints the picture; fades and colour
// tweens reach it through IColorTarget.
#pragma once

#include "platform/Math.h"
#include "platform/Renderer.h"
#include "platform/Sprite.h"
#include "platform/Tween.h"

namespace cf {

class SpriteRenderer : public Renderer, public IColorTarget {
public:
    SpritePtr sprite;  // null draws nothing
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;

    // World-space axis-aligned box of the drawn picture (centre and half-extents); a zero box at
    // the position when there is no sprite.
    Bounds bounds() const;

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }

    void Draw(RenderContext& ctx) override;
    Rect WorldBounds() const override;
};

}  // namespace cf
