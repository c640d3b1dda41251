// The resource bar: the commander's wood, gold, meat and crystal, each counting up or down to its
// new amount over half a second whenever the match controller raises onResourcesChanged.
//
// A count starts from the number its text shows, so a change during a running count carries on
// from where the player sees it; counts are never stopped, and as the newest one ends last every
// text settles on the newest amount. Cost: four value tweens per change.
#pragma once

#include "platform/Component.h"
#include "platform/Object.h"

class GameManager;
namespace cf {
class Text;
}

class ResourcesUI : public cf::Component {
public:
    static constexpr float kCountDuration = 0.5f;

    cf::Ref<cf::Text> WoodAmount;
    cf::Ref<cf::Text> GoldAmount;
    cf::Ref<cf::Text> MeatAmount;
    cf::Ref<cf::Text> CrystalAmount;
    cf::Ref<GameManager> m_GameManager;

protected:
    void Start() override;

private:
    void ResourcesChange();
    void InitializeResourcesValue();
    void CountTo(cf::Text* text, int amount);

    friend class ResourcesUITestAccess;
};
