// A picture or a flat colour over the element's rectangle; also bars (fillAmount).
//
// Without a sprite the rectangle is filled with `color`; with one, the sprite is drawn tinted by
// `color`: stretched (Simple), nine-sliced by the sprite's border (Sliced), or cut to
// fillAmount of its length (Filled, from the left or bottom, or from the right or top with
// fillFromEnd). preserveAspect fits the picture inside the rectangle, centred.
#pragma once

#include <string>

#include "platform/SceneObject.h"
#include "platform/Math.h"
#include "platform/Sprite.h"
#include "platform/Tween.h"
#include "platform/ui/UIElement.h"

namespace cf {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical };

class Image : public UIElement, public IColorTarget {
public:
    SpritePtr sprite;
    Color color = Color::White();
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    bool fillFromEnd = false;
    float fillAmount = 1.f;  // 0..1, Filled only
    bool preserveAspect = false;
    // Sliced only: screen pixels per texture pixel of the border at canvas scale 1.
    float borderScale = 1.f;

    // A new image object under `parent`, centred, sized to the sprite (or 100x100).
    static Image* Create(LayoutRect* parent, const std::string& name, SpritePtr sprite = nullptr,
                         Color color = Color::White());
    // The same on an existing object (object templates build their root this way).
    static Image* AddTo(SceneObject& obj, SpritePtr sprite = nullptr, Color color = Color::White());

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
    // Sizes the rectangle to the sprite's pixels.
    void SetNativeSize();

    // The part of `rect` the picture covers (all of it unless preserveAspect).
    Rect PictureRect(const Rect& rect) const;
    // The filled part of `picture` (all of it unless Filled).
    Rect FilledRect(const Rect& picture) const;

    void OnDraw(const Rect& rect, Vector2 scale) override;
};

}  // namespace cf
