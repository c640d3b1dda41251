/*
 * Both queries pass the screen point to the EventSystem, found anew on each call, and answer false
 * or empty without one.
 */
#include "platform/ui/UI.h"

#include "platform/Input.h"
#include "platform/ui/EventSystem.h"

namespace cf {

bool UI::IsPointerOverUIElement() {
    EventSystem* es = EventSystem::Find();
    return es && es->IsMouseOverUI(Vector2(Input::pointerPosition()));
}

std::vector<UIElement*> UI::RaycastAll(Vector2 screenPoint) {
    EventSystem* es = EventSystem::Find();
    if (!es) return {};
    return es->RaycastThisFrame(screenPoint);
}

}  // namespace cf
