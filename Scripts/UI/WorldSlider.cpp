/*
 * Draws a bar in two layers, the background and then the fill on top. Both rectangles are worked
 * out afresh from the object's position on each draw, so a moved object or a changed value needs
 * no further call.
 */
#include "UI/WorldSlider.h"

#include <algorithm>

#include "platform/SceneObject.h"
#include "platform/Graphics.h"
#include "platform/RenderContext.h"

using namespace cf;

Rect WorldSlider::WorldBounds() const {
    Vector3 p = transform().position();
    return {p.x - size.x / 2, p.y - size.y / 2, size.x, size.y};
}

Rect WorldSlider::FillRect() const {
    Rect back = WorldBounds();
    // With the default size and padding the full width is 1 - 0.0625 = 0.9375, so a value of 0.5
    // fills 0.46875.
    float full = std::max(0.f, back.w - 2 * padding.x);
    float w = full * std::clamp(value, 0.f, 1.f);
    float x = transform().IsMirrored() ? back.x + back.w - padding.x - w : back.x + padding.x;
    return {x, back.y + padding.y, w, std::max(0.f, back.h - 2 * padding.y)};
}

void WorldSlider::Draw(RenderContext& ctx) {
    Rect back = WorldBounds();
    if (backgroundSprite)
        ctx.DrawSpriteRect(*backgroundSprite, back, backgroundColor, &EffectiveMaterial());
    else
        Graphics::FillRect(ctx.WorldToScreen(back), backgroundColor);

    Rect fill = FillRect();
    if (fill.w <= 0.f) return;
    if (fillSprite) {
        // Crop the picture rather than squeeze it, so its ends keep their shape.
        Sprite part = *fillSprite;
        float fraction = std::clamp(value, 0.f, 1.f);
        // At value 0.25 a picture 64 wide loses 48 and keeps 16.
        float cut = part.rect.w * (1.f - fraction);
        part.rect.w -= cut;
        if (transform().IsMirrored()) part.rect.x += cut;
        ctx.DrawSpriteRect(part, fill, fillColor, &EffectiveMaterial());
    } else {
        Graphics::FillRect(ctx.WorldToScreen(fill), fillColor);
    }
}
