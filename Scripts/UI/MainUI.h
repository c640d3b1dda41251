// The main menu: its buttons slide in one after another when it opens, and out again before the
// set-up scene loads; it starts the menu music, quits the program, and shows or closes the
// warning panel.
//
// Start is taken once: a second press while the set-up scene is on its way does nothing.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Routine.h"

class BlackScreenController;
class ButtonAnimation;
namespace cf {
class SceneObject;
}

class MainUI : public cf::Component {
public:
    static constexpr float kEnterDelay = 0.3f;
    static constexpr float kEnterGap = 0.1f;
    static constexpr float kOffGap = 0.05f;
    static constexpr float kLoadDelay = 0.5f;
    static constexpr int kStartSound = 1;
    static constexpr int kMenuMusic = 0;

    cf::Ref<BlackScreenController> BlackScreen;
    std::vector<cf::Ref<ButtonAnimation>> Buttons;
    cf::Ref<cf::SceneObject> Warning;

    void StartGame();
    void QuitGame();
    void ShowWarning();
    void CloseWarning();

protected:
    void Start() override;

private:
    cf::Routine EnterAnimation();
    cf::Routine StartGameProcess();
    cf::Routine OffAnimation();

    bool m_Starting = false;
};
