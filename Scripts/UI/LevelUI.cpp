/*
 * Runs the set-up screen: it opens and closes the map chooser, rebuilds the drop-down rows for a
 * player count, and leaves for the menu or the match. A rebuild spans two frames and ends with a
 * call back into the chooser. EnterGame saves, has the configuration checked, shows the load
 * screen and hands the load to LoadSceneProcess. m_loadPending blocks both exits while a scene
 * change is under way, and a failed load clears it.
 */
#include "UI/LevelUI.h"

#include "Manager/AudioManager.h"
#include "Manager/SettingsManager.h"
#include "Serializable/SaveManager.h"
#include "UI/ChooseMapUI.h"
#include "UI/SetUpWidgets.h"
#include "platform/SceneObject.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"

using namespace cf;

namespace {

// The sound numbers go to PlaySFX; the two music numbers below go to PlayBGM and StopPlayBGM.
constexpr int kButtonSound = 2;
constexpr int kOpponentSound = 3;
constexpr int kPositionSound = 4;
constexpr int kEnterSound = 20;
constexpr int kMenuMusic = 0;
constexpr int kBattleMusic = 1;
// A load that may not activate stops here.
constexpr float kReadyProgress = 0.9f;
constexpr float kLoadScreenSeconds = 2.f;

void PlaySFX(int index) {
    AudioManager::Get()->PlaySFX(index);
}

void PlayOnChange(SceneObject* row, int sound) {
    if (!row) return;
    if (auto* drop = row->FindInChildren<Dropdown>(true))
        drop->onValueChanged.AddListener([sound](int) { PlaySFX(sound); });
}

}  // namespace

::ChooseMapUI* LevelUI::Chooser() const {
    // Inside this class ChooseMapUI names the member that holds the panel object, so the component
    // type of the same name needs the leading "::".
    SceneObject* panel = ChooseMapUI.get();
    return panel ? panel->GetComponent<::ChooseMapUI>() : nullptr;
}

void LevelUI::ChooseEnemy() {
    PlaySFX(kOpponentSound);
}

void LevelUI::ShowMapChooseUI() {
    PlaySFX(kButtonSound);
    if (SceneObject* panel = ChooseMapUI.get()) panel->SetActive(true);
}

void LevelUI::CloseMapChooseUI() {
    PlaySFX(kButtonSound);
    // After a confirm MapIndex already names the chosen map, so this changes nothing; after a
    // plain close it undoes the preview.
    if (::ChooseMapUI* chooser = Chooser()) chooser->ReturnToConfirmedMap();
    if (SceneObject* panel = ChooseMapUI.get()) panel->SetActive(false);
}

void LevelUI::UpdateMapPreview(SpritePtr picture, const std::string& name) {
    if (Image* image = MapImage.get()) image->sprite = std::move(picture);
    if (Text* text = MapName.get()) text->text = name;
}

void LevelUI::UpdateDropDownScroll(int count) {
    SceneObject* players = PlayerDropParent.get();
    SceneObject* positions = PositionDropParent.get();
    if (players) {
        // Row 0 stays and the others are replaced. A count of 4 ends with row 0 plus three new
        // rows here, and four new position rows.
        const auto rows = SetUpWidgets::LiveChildren(players);
        for (size_t k = 1; k < rows.size(); ++k) Destroy(rows[k]);
    }
    if (positions)
        for (SceneObject* row : SetUpWidgets::LiveChildren(positions)) Destroy(row);
    for (int k = 0; players && k < count - 1; ++k)
        PlayOnChange(Clone(PlayerDropPrefab, &players->transform()), kOpponentSound);
    for (int i = 0; positions && i < count; ++i)
        PlayOnChange(Clone(PositionDropPrefab, &positions->transform()), kPositionSound);
    StartRoutine(UpdatePositionUIWithDelay());
}

Routine LevelUI::UpdatePositionUIWithDelay() {
    // The rows destroyed above leave at the end of this frame.
    co_await NextFrame();
    if (::ChooseMapUI* chooser = Chooser()) chooser->ApplyPositionUIUpdate();
}

void LevelUI::HideError() {
    if (SceneObject* panel = ErrorPanel.get()) panel->SetActive(false);
}

void LevelUI::BackToMainMenu() {
    if (m_loadPending) return;
    PlaySFX(kButtonSound);
    // Saved before the scene change is asked for, while the drop-downs that ChooseMapUI::SaveData
    // reads still exist.
    if (SaveManager* save = SaveManager::Get()) save->SaveGame();
    m_loadPending = true;
    SceneLoader::LoadScene(SceneLoader::ActiveScene().buildPosition - 1);
}

void LevelUI::EnterGame() {
    if (m_loadPending) return;
    if (SaveManager* save = SaveManager::Get()) save->SaveGame();
    SettingsManager* settings = SettingsManager::Get();
    bool ok = false;
    settings->ConfigEnemyInfo(ok);
    // A refused configuration leaves before m_loadPending is set, so the player can change the
    // set-up and press again. The save has been made by then.
    if (!ok) return;
    m_loadPending = true;
    SetLoadScreen(true);
    if (Image* overlay = LoadPanel.get()) overlay->sprite = MapImage ? MapImage->sprite : nullptr;
    PlaySFX(kEnterSound);
    settings->RecordFinalResource();
    // The match uses the start positions of the map that loads.
    if (::ChooseMapUI* chooser = Chooser()) settings->SetSelectedMap(chooser->ConfirmedMap());
    // Match scenes follow this one in build order, in the order of Maps: from build position 1,
    // MapIndex 2 loads position 4.
    auto process =
        SceneLoader::LoadSceneInBackground(SceneLoader::ActiveScene().buildPosition + MapIndex + 1);
    StartRoutine(LoadSceneProcess(process));
}

void LevelUI::SetLoadScreen(bool shown) {
    Image* overlay = LoadPanel.get();
    if (!overlay) return;
    // The overlay sits on a backdrop of its own that covers the screen (and takes the pointer).
    if (SceneObject* backdrop = overlay->sceneObject()->parent();
        backdrop && backdrop != sceneObject())
        backdrop->SetActive(shown);
    overlay->sceneObject()->SetActive(shown);
}

Routine LevelUI::LoadSceneProcess(std::shared_ptr<SceneLoadHandle> process) {
    AudioManager::Get()->StopPlayBGM(kMenuMusic);
    // Set before the loop first waits, so a quick load cannot switch scenes before the load screen
    // has had its time.
    process->mayActivate = false;
    Slider* bar = LoadPanel ? LoadPanel->sceneObject()->FindInChildren<Slider>(true) : nullptr;
    while (process->progress() < 1.f) {
        // Being done while progress is still below 1 is the sign of failure; without this test the
        // loop could wait forever.
        if (process->isDone()) {
            // The scene could not load (it was logged): give the screen back.
            SetLoadScreen(false);
            // Lets EnterGame and BackToMainMenu respond again.
            m_loadPending = false;
            AudioManager::Get()->PlayBGM(kMenuMusic);
            co_return;
        }
        if (bar) bar->SetValue(process->progress());
        if (process->progress() >= kReadyProgress) {
            // The load is ready here, but the screen stays for two more seconds, with the bar at
            // its last value until it jumps to full just before activation.
            co_await WaitSeconds(kLoadScreenSeconds);
            if (bar) bar->SetValue(1.f);
            process->mayActivate = true;
            AudioManager::Get()->PlayBGM(kBattleMusic);
            co_return;
        }
        co_await NextFrame();
    }
}
