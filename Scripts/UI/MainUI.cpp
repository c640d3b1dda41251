/*
 * Times the menu's entrance and exit with routines that wait between buttons. Start launches the
 * entrance; StartGame launches the exit, which ends by loading the scene one build position after
 * the active one. A missing button still takes up its gap but nothing is moved.
 */
#include "UI/MainUI.h"

#include "Manager/AudioManager.h"
#include "Object/BlackScreenController.h"
#include "UI/ButtonAnimation.h"
#include "platform/Files.h"
#include "platform/SceneLoader.h"
#include "platform/SceneObject.h"

using namespace cf;

void MainUI::Start() {
    StartRoutine(EnterAnimation());
    if (AudioManager* audio = AudioManager::Get()) audio->PlayBGM(kMenuMusic);
}

Routine MainUI::EnterAnimation() {
    co_await WaitSeconds(kEnterDelay);
    for (size_t i = 0; i < Buttons.size(); ++i) {
        co_await WaitSeconds(kEnterGap);
        if (ButtonAnimation* b = Buttons[i].get()) b->MoveInScreen();
    }
}

void MainUI::StartGame() {
    if (m_Starting) return;
    m_Starting = true;
    StartRoutine(StartGameProcess());
}

Routine MainUI::StartGameProcess() {
    if (AudioManager* audio = AudioManager::Get()) audio->PlaySFX(kStartSound);
    // Started rather than awaited, so the buttons leave during the load delay. Button i starts
    // after (i + 1) * 0.05 s, so with ten buttons the last starts at about 0.5 s, as the scene
    // loads.
    StartRoutine(OffAnimation());
    co_await WaitSeconds(kLoadDelay);
    SceneLoader::LoadScene(SceneLoader::ActiveScene().buildPosition + 1);
}

Routine MainUI::OffAnimation() {
    for (size_t i = 0; i < Buttons.size(); ++i) {
        co_await WaitSeconds(kOffGap);
        if (ButtonAnimation* b = Buttons[i].get()) b->MoveOffScreen();
    }
}

void MainUI::QuitGame() {
    Application::Quit();
}

void MainUI::ShowWarning() {
    if (Warning) Warning->SetActive(true);
}

void MainUI::CloseWarning() {
    if (Warning) Warning->SetActive(false);
}
