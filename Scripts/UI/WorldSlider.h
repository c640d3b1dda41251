// A bar drawn in the world over a unit: a background and a fill that covers `value` (0..1) of it
// from the left. Under a mirrored parent the fill grows from the right, so a bar that forgets to
// turn itself back shows it. Pictures are optional; without them the bar draws plain colours.
#pragma once

#include "platform/Math.h"
#include "platform/Renderer.h"
#include "platform/Sprite.h"

class WorldSlider : public cf::Renderer {
public:
    WorldSlider() { sortingLayerName = "Overlay"; }

    float value = 1.f;
    // Size of the background in world units, centred on the object.
    cf::Vector2 size{1.f, 0.1875f};
    // Space between the background's edge and the fill, in world units.
    cf::Vector2 padding{0.03125f, 0.03125f};
    cf::SpritePtr backgroundSprite;
    cf::SpritePtr fillSprite;
    cf::Color backgroundColor{0.1f, 0.1f, 0.1f, 0.85f};
    cf::Color fillColor{0.25f, 0.85f, 0.3f, 1.f};

    // The world rectangle the fill covers now (zero width at value 0).
    cf::Rect FillRect() const;

    void Draw(cf::RenderContext& ctx) override;
    cf::Rect WorldBounds() const override;
};
