// The privacy prompt: shown at every start until the player agrees once. Agreeing stores
// "PrivacyAccepted" = 1 and writes the stored settings at once; disagreeing quits and stores
// nothing, so the prompt comes back next time.
#pragma once

#include "platform/Component.h"
#include "platform/Object.h"

namespace cf {
class SceneObject;
}

class PrivacyPopup : public cf::Component {
public:
    static constexpr const char* kAcceptedKey = "PrivacyAccepted";

    cf::Ref<cf::SceneObject> privacyPanel;

    void OnAgree();
    void OnDisagree();

protected:
    void Start() override;

private:
    // Maintenance only: forgets every stored setting, so the prompt shows again next start.
    void ClearPrefs();

    friend class PrivacyPopupTestAccess;
};
