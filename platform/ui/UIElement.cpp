#include "platform/ui/UIElement.h"

#include "platform/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"

namespace cf {

RectTransform* UIElement::rectTransform() const {
    return RectTransform::Of(gameObject());
}

Canvas* UIElement::canvas() const {
    return gameObject()->GetComponentInParent<Canvas>();
}

bool UIElement::IsHovered() const {
    EventSystem* es = EventSystem::Find();
    return es && es->hovered() == this;
}

}  // namespace cf
