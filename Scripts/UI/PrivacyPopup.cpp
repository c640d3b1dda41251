/*
 * Derives the panel's visibility from one stored flag, where a missing value counts as not
 * accepted.
 */
#include "UI/PrivacyPopup.h"

#include "platform/Debug.h"
#include "platform/Files.h"
#include "platform/SceneObject.h"
#include "platform/StoredSettings.h"

using namespace cf;

void PrivacyPopup::Start() {
    if (privacyPanel) privacyPanel->SetActive(StoredSettings::GetInt(kAcceptedKey, 0) == 0);
}

void PrivacyPopup::OnAgree() {
    StoredSettings::SetInt(kAcceptedKey, 1);
    // Written out here, so the stored answer does not depend on a later save.
    StoredSettings::Save();
    if (privacyPanel) privacyPanel->SetActive(false);
}

void PrivacyPopup::OnDisagree() {
    Application::Quit();
}

void PrivacyPopup::ClearPrefs() {
    StoredSettings::DeleteAll();
    StoredSettings::Save();
    Debug::Log("stored settings cleared");
}
