// The set-up screen: the confirmed map's picture and name, the two drop-down columns rebuilt for
// it (opponent difficulties and start positions), the error panel, and the ways out: back to the
// main menu, or into the match through a loading overlay while the match scene loads in the
// background. Once a scene change is under way, a second press of either does nothing.
#pragma once

#include <memory>
#include <string>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Recipe.h"
#include "platform/Routine.h"
#include "platform/SceneLoader.h"
#include "platform/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class ChooseMapUI;

class LevelUI : public cf::Component {
public:
    cf::Ref<cf::SceneObject> ChooseMapUI;  // the chooser panel, which carries ::ChooseMapUI
    cf::Ref<cf::SceneObject> ErrorPanel;
    cf::Ref<cf::SceneObject> PlayerDropParent;
    cf::RecipePtr PlayerDropPrefab;
    cf::Ref<cf::SceneObject> PositionDropParent;
    cf::RecipePtr PositionDropPrefab;
    cf::Ref<cf::Image> MapImage;
    cf::Ref<cf::Text> MapName;
    cf::Ref<cf::Image> LoadPanel;
    int MapIndex = 0;

    void ChooseEnemy();
    void ShowMapChooseUI();
    // Closing without confirming returns the chooser to the confirmed map.
    void CloseMapChooseUI();
    void UpdateMapPreview(cf::SpritePtr picture, const std::string& name);
    void UpdateDropDownScroll(int count);
    cf::Routine UpdatePositionUIWithDelay();
    void BackToMainMenu();
    void EnterGame();
    void HideError();

    // True from a press of back or enter that changes the scene until the scene changes.
    bool loadPending() const { return m_loadPending; }

private:
    cf::Routine LoadSceneProcess(std::shared_ptr<cf::SceneLoadHandle> process);
    ::ChooseMapUI* Chooser() const;
    void SetLoadScreen(bool shown);

    bool m_loadPending = false;
};
