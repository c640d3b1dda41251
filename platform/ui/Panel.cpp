/*
 * Builds a full-size background whose look, picture or flat colour, is picked at creation by
 * whether the skin has a frame; drawing then adds an edge when there is no sprite.
 */
#include "platform/ui/Panel.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/Graphics.h"
#include "platform/ui/UISkin.h"

namespace cf {

Panel* Panel::Create(LayoutRect* parent, const std::string& name) {
    return AddTo(*LayoutRect::Create(name, parent)->sceneObject());
}

Panel* Panel::AddTo(SceneObject& obj) {
    WiringScope wiring;
    auto* rt = LayoutRect::Of(&obj);
    // Overwrites any placement the object had, so position the panel after this call.
    rt->Stretch();
    auto* panel = rt->sceneObject()->AddComponent<Panel>();
    panel->sprite = UISkin::Frame("panel");
    panel->type = ImageType::Sliced;
    panel->borderScale = 3.f;
    panel->color = panel->sprite ? Color::White() : UISkin::Panel;
    panel->edgeColor = UISkin::PanelEdge;
    return panel;
}

void Panel::OnDraw(const Rect& rect, Vector2 scale) {
    Image::OnDraw(rect, scale);
    // At least one pixel thick: scale 0.2 would give 0.6.
    if (!sprite && edgeColor.a > 0 && color.a > 0)
        Graphics::DrawRect(rect, edgeColor, std::max(1.f, 3.f * scale.y));
}

}  // namespace cf
