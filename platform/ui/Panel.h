// A framed background that holds other widgets: an Image with the atlas's "panel" frame
// (nine-sliced), or a dark flat panel with a thin edge without it.
#pragma once

#include <string>

#include "platform/ui/Image.h"

namespace cf {

class Panel : public Image {
public:
    // A new panel under `parent`, stretched over it until placed.
    static Panel* Create(LayoutRect* parent, const std::string& name);
    // The same on an existing object (object templates build their root this way).
    static Panel* AddTo(SceneObject& obj);

    Color edgeColor;  // drawn round a flat panel (alpha 0: none)

    void OnDraw(const Rect& rect, Vector2 scale) override;
};

}  // namespace cf
