/*
 * Looks up an element's layout, canvas and hover state on every call, storing none of them;
 * without an EventSystem nothing counts as hovered.
 */
#include "platform/ui/UIElement.h"

#include "platform/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"

namespace cf {

LayoutRect* UIElement::rectTransform() const {
    return LayoutRect::Of(sceneObject());
}

Canvas* UIElement::canvas() const {
    return sceneObject()->FindInParents<Canvas>();
}

bool UIElement::IsHovered() const {
    EventSystem* es = EventSystem::Find();
    return es && es->hovered() == this;
}

}  // namespace cf
