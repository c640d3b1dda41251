/*
 * Paints a picture, a nine-slice or a flat colour, optionally cut to a bar. OnDraw narrows the
 * element's rectangle twice, through PictureRect for the aspect and then FilledRect for the fill,
 * and the drawing calls work from those two results.
 */
#include "platform/ui/Image.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/Graphics.h"
#include "platform/ui/UIPaint.h"

namespace cf {

Image* Image::Create(LayoutRect* parent, const std::string& name, SpritePtr sprite,
                     Color color) {
    return AddTo(*LayoutRect::Create(name, parent)->sceneObject(), std::move(sprite), color);
}

Image* Image::AddTo(SceneObject& obj, SpritePtr sprite, Color color) {
    WiringScope wiring;
    auto* rt = LayoutRect::Of(&obj);
    auto* img = rt->sceneObject()->AddComponent<Image>();
    img->sprite = std::move(sprite);
    img->color = color;
    if (img->sprite)
        img->SetNativeSize();
    else
        rt->sizeDelta = {100, 100};
    return img;
}

void Image::SetNativeSize() {
    if (sprite) rectTransform()->sizeDelta = {sprite->rect.w, sprite->rect.h};
}

Rect Image::PictureRect(const Rect& rect) const {
    if (!preserveAspect || !sprite || sprite->rect.w <= 0 || sprite->rect.h <= 0) return rect;
    float aspect = sprite->rect.w / sprite->rect.h;
    float w = rect.w, h = rect.h;
    // The side with room to spare is shortened. A 200x100 sprite in 300x300 has aspect 2 against
    // 1, so the height becomes 150 and the picture starts 75 up. The lower bound avoids dividing
    // by a zero height.
    if (w / std::max(h, 1e-6f) > aspect)
        w = h * aspect;
    else
        h = w / aspect;
    return {rect.x + (rect.w - w) * 0.5f, rect.y + (rect.h - h) * 0.5f, w, h};
}

Rect Image::FilledRect(const Rect& pic) const {
    if (type != ImageType::Filled) return pic;
    float f = MathUtil::Clamp01(fillAmount);
    Rect r = pic;
    // A fillAmount of 0.25 on a 200-wide picture gives 50, starting at x + 150 with fillFromEnd.
    if (fillMethod == FillMethod::Horizontal) {
        r.w = pic.w * f;
        if (fillFromEnd) r.x = pic.x + pic.w - r.w;
    } else {
        r.h = pic.h * f;
        if (fillFromEnd) r.y = pic.y + pic.h - r.h;
    }
    return r;
}

void Image::OnDraw(const Rect& rect, Vector2 scale) {
    if (color.a <= 0) return;
    Rect pic = PictureRect(rect);
    Rect filled = FilledRect(pic);
    if (filled.w <= 0 || filled.h <= 0) return;
    if (!sprite) {
        Graphics::FillRect(filled, color);
        return;
    }
    // The sprite is drawn at its full size under a clip, because drawing it into the filled part
    // would squeeze it.
    bool cut = type == ImageType::Filled && fillAmount < 1.f;
    if (cut) Graphics::PushClip(filled);
    if (type == ImageType::Sliced) {
        UIPaint::Sliced(*sprite, pic, color, borderScale * scale.y);
    } else {
        DrawOptions opt;
        opt.tint = color;
        Graphics::DrawSprite(*sprite, pic, opt);
    }
    if (cut) Graphics::PopClip();
}

}  // namespace cf
