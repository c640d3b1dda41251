/*
 * Retreat goes through time scale, music, match data and panel in that order and asks for the
 * scene load last, when the match's state has been dealt with.
 */
#include "UI/GameOptionUI.h"

#include "Manager/AudioManager.h"
#include "Manager/GameManager.h"
#include "platform/SceneLoader.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"

using namespace cf;

void GameOptionUI::Continue() {
    Time::SetTimeScale(1.f);
    sceneObject()->SetActive(false);
}

void GameOptionUI::Retreat() {
    Time::SetTimeScale(1.f);
    if (AudioManager* audio = AudioManager::Get()) {
        audio->StopPlayBGM(1);
        audio->PlayBGM(0);
    }
    if (GameManager* gm = GameManager::Get()) gm->ClearGameData();
    sceneObject()->SetActive(false);
    SceneLoader::LoadScene(kSetUpScene);
}
