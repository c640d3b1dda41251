// What an action button offers: a picture and a name, and what pressing it does. Action assets
// are shared, read-only records loaded once from Content/actions (ActionCatalog); many unit
// templates hold the same asset, so it is never copied.
#pragma once

#include <memory>
#include <string>

#include "platform/Sprite.h"

class ActionSO {
public:
    virtual ~ActionSO();

    cf::SpritePtr Icon;
    std::string UnitName;

    // Run by the action button of the active unit; each kind hands over to its own process.
    virtual void ExecuteAction() const = 0;
};

using ActionSOPtr = std::shared_ptr<const ActionSO>;
