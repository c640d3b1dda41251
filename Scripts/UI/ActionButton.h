// One button of the action bar: the action's picture and name, and what pressing it does.
// Made fresh for every selection and destroyed with it; a destroyed button drops its handlers so
// nothing it captured outlives it.
#pragma once

#include <functional>
#include <string>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Sprite.h"

namespace cf {
class Button;
class Image;
class Text;
}  // namespace cf

class ActionButton : public cf::Component {
public:
    cf::Ref<cf::Image> buttonIcon;

    // The button widget on this object.
    cf::Button* button() const;
    // The first text among the descendants: the name under the picture.
    cf::Text* unitName() const;

    // Replaces every click handler with `action`.
    void InitializeButton(cf::SpritePtr icon, const std::string& name,
                          std::function<void()> action);

protected:
    void OnDestroy() override;
};
