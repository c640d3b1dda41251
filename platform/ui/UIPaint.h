// Drawing helpers shared by the widgets: frames of the UI atlas nine-sliced with their borders
// scaled (pixel-art frames would look hair-thin at their native size on a 1080p canvas).
#pragma once

#include "platform/Math.h"
#include "platform/Sprite.h"

namespace cf {

class UIPaint {
public:
    // Nine-sliced: corners keep their shape at `borderScale` screen pixels per texture pixel
    // (shrunk where the rectangle is too small for them), edges and middle stretch.
    static void Sliced(const Sprite& sprite, Rect dst, Color tint, float borderScale);
    // A bar-shaped frame (button, drop-down, slider track): sliced with the border scaled so the
    // sprite's height fits `dst`, so only the middle stretches sideways. Flat `tint` without one.
    static void Bar(const SpritePtr& sprite, Rect dst, Color tint);
    // A picture fitted inside `dst` keeping its aspect, centred.
    static void Fitted(const Sprite& sprite, Rect dst, Color tint);
};

}  // namespace cf
