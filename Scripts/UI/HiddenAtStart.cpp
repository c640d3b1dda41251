/*
 * The flag tells Start whether a caller has already decided the object's visibility.
 */
#include "UI/HiddenAtStart.h"

#include "platform/SceneObject.h"

void HiddenAtStart::SetShown(bool shown) {
    m_ShownOrHiddenByCaller = true;
    sceneObject()->SetActive(shown);
}

void HiddenAtStart::Start() {
    if (!m_ShownOrHiddenByCaller) sceneObject()->SetActive(false);
}
