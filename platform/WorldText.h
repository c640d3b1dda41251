// Text placed in the world (damage numbers, labels over units). fontSize is in points where
// 10 points are one world unit of line height, so it scales with the camera like a sprite.
// The anchor says which point of the text box sits on the object's position. Text stays
// readable when a parent mirrors (it is never drawn flipped).
#pragma once

#include <string>

#include "platform/Graphics.h"
#include "platform/Math.h"
#include "platform/ProjectSettings.h"
#include "platform/Renderer.h"
#include "platform/Tween.h"

namespace cf {

class WorldText : public Renderer, public IColorTarget {
public:
    WorldText() { sortingLayerName = ProjectSettings::Get().worldTextSortingLayer; }

    std::string text;
    float fontSize = 6.f;
    Color color = Color::White();
    TextAlign anchor = TextAlign::MiddleCenter;

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }

    // Size of the text box in world units.
    Vector2 worldSize() const;

    void Draw(RenderContext& ctx) override;
    Rect WorldBounds() const override;
};

}  // namespace cf
