// The way into the game from a fresh data directory, with injected pointer input only: the
// privacy prompt shows, the player agrees; the next start shows no prompt; the menu's buttons
// slide in; start leads to the set-up screen, enter to the first map, whose tips step on each
// press; pause, retreat, and the set-up screen is back at normal speed with the menu music.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Manager/AudioManager.h"
#include "Manager/EventCenter.h"
#include "Manager/GameManager.h"
#include "Manager/TutorialManager.h"
#include "Scenes/SceneRegistry.h"
#include "UI/ButtonAnimation.h"
#include "UI/GameOptionUI.h"
#include "UI/LevelUI.h"
#include "UI/MainUI.h"
#include "UI/PrivacyPopup.h"
#include "Unit/UnitCatalog.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/SceneLoader.h"
#include "platform/SceneObject.h"
#include "platform/StoredSettings.h"
#include "platform/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Text.h"
#include "support/MatchSceneFixture.h"

using namespace cf;
namespace fs = std::filesystem;

namespace {

// These tests play the menu scenes through injected taps and read the result back from live scene
// objects, the settings file and the audio play record. SetUp gives every test its own empty data
// directory, so the first start really has no stored answer, and Restart swaps the engine while
// keeping that directory. The static helpers look up objects afresh on each call, because a scene
// load or a restart replaces them. Time passes only when a test steps frames, so the waits between
// taps are part of what is checked.
class MenuFlowE2ETest : public MatchSceneTest {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's directory;
        // the removal below clears what an earlier run with the same id left.
        m_dir = fs::temp_directory_path() / ("cf-menu-flow-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        const char* old = std::getenv("CASTLEFRONT_DATA_DIR");
        // Copied into a string before the setenv below, which may invalidate the pointer getenv
        // returned.
        m_oldDir = old ? old : "";
        ::setenv("CASTLEFRONT_DATA_DIR", m_dir.c_str(), 1);
        // Must come after the variable is changed and before the base SetUp, so that the engine
        // starts on this directory's settings.
        StoredSettings::Reload();
        MatchSceneTest::SetUp();
    }
    void TearDown() override {
        // The engine goes down while the variable still names the test directory; the directory
        // itself is deleted last, once the settings have been reloaded from the old place.
        MatchSceneTest::TearDown();
        ::setenv("CASTLEFRONT_DATA_DIR", m_oldDir.c_str(), 1);
        StoredSettings::Reload();
        fs::remove_all(m_dir);
    }

    // A new start of the program: a fresh engine that reads the settings from disk again.
    void Restart() {
        // Calls the base class versions on purpose: this class's own SetUp would delete the
        // directory and with it the stored answer. Scene pointers taken before a restart must not
        // be used after it.
        MatchSceneTest::TearDown();
        StoredSettings::Reload();
        MatchSceneTest::SetUp();
    }
    static Button* ButtonNamed(const std::string& name) {
        SceneObject* obj = SceneObject::Find(name);
        return obj ? obj->GetComponent<Button>() : nullptr;
    }
    static void TapButton(const std::string& name) {
        Button* b = ButtonNamed(name);
        // A fatal assertion leaves just this helper; the calling test records the failure and runs
        // on.
        ASSERT_TRUE(b) << name;
        // The tap goes to a screen position, not to the button's handler, so whatever lies over
        // the button can take it. The prompt and warning checks depend on this.
        Tap(Center(b->screenRect()));
    }
    // Counts game time in whole frames, so it can overshoot by up to one step. It needs a moving
    // clock: with time stopped the loop would not end.
    static void RunSeconds(float seconds) {
        const float start = Time::time();
        while (Time::time() - start < seconds) Frames(1, kStep);
    }
    // Opens the drop-down with a tap and taps the option with this text in its list.
    static void Choose(Dropdown* drop, const std::string& option) {
        Tap(Center(drop->screenRect()));
        ASSERT_TRUE(drop->IsExpanded());
        const auto& options = drop->options();
        auto it = std::find(options.begin(), options.end(), option);
        ASSERT_NE(it, options.end()) << option;
        const int index = static_cast<int>(it - options.begin());
        const Rect list = drop->ListRect();
        // The list's height is shared by the rows on view, not by all options. With 6 options, 4
        // visible and a height of 120, a row is 30 high.
        const float item = list.h / static_cast<float>(std::min<int>(
                                        static_cast<int>(options.size()), drop->maxVisibleItems));
        // Rows count down from the top edge while y grows upwards, and the half aims at the row's
        // middle. With rows 30 high in a list of 120, index 3 and first shown 1 give list.y + 120
        // - 2.5 * 30 = list.y + 45.
        const float y =
            list.y + list.h - (static_cast<float>(index - drop->firstShownItem()) + 0.5f) * item;
        Tap({list.x + list.w * 0.5f, y});
        // Compares texts, so a tap that landed on a neighbouring row or outside the list fails
        // here.
        ASSERT_EQ(drop->options()[static_cast<size_t>(drop->value())], option);
    }
    static SceneObject* PrivacyPanel() {
        auto popups = Engine::Get().FindAllOfType<PrivacyPopup>();
        return popups.empty() ? nullptr : popups[0]->privacyPanel.get();
    }
    // Indices come out in ascending order, so callers can compare the result directly with an
    // expected range. Empty entries are skipped.
    static std::vector<int> ShownTips(const TutorialManager& t) {
        std::vector<int> out;
        for (size_t i = 0; i < t.tipList.size(); ++i)
            if (t.tipList[i] && t.tipList[i]->sceneObject()->activeFlag())
                out.push_back(static_cast<int>(i));
        return out;
    }
    static int StartSounds() {
        // Plays are matched by the source's instance id. The count covers the whole record, so
        // callers compare it before and after a press.
        const uint64_t id = AudioManager::Get()->SFX[MainUI::kStartSound]->GetInstanceID();
        int n = 0;
        for (const AudioPlayRecord& r : Audio::Get().played()) n += r.sourceId == id;
        return n;
    }
    static bool Playing(int bgm) {
        AudioManager* audio = AudioManager::Get();
        // An index past the end of the list reads as not playing.
        return static_cast<size_t>(bgm) < audio->BGM.size() &&
               audio->BGM[static_cast<size_t>(bgm)]->isPlaying();
    }

    fs::path m_dir;
    std::string m_oldDir;
};

TEST_F(MenuFlowE2ETest, FromAFreshStartThroughThePromptTheMenuAndTheTutorialMapAndBack) {
    ASSERT_FALSE(FileSystem::Exists(StoredSettings::FilePath()));
    // Position 0 means the path begins with the test directory, which guards the player's real
    // settings from being written.
    ASSERT_EQ(StoredSettings::FilePath().find(m_dir.string()), 0u);

    // First start: the prompt shows over the menu, and a press on the menu behind it is taken
    // by the prompt's shade.
    SceneLoader::LoadSceneImmediate(0);
    Frames(2, kStep);
    ASSERT_TRUE(PrivacyPanel());
    EXPECT_TRUE(PrivacyPanel()->activeInTree());
    EXPECT_TRUE(Playing(0)) << "the menu music";
    RunSeconds(1.f);
    TapButton("StartGame");
    // A working start button changes scene well within this second, so still being on scene 0
    // shows that the press was blocked.
    RunSeconds(1.f);
    EXPECT_EQ(SceneLoader::ActiveScene().buildPosition, 0) << "start is behind the prompt";
    TapButton("Agree");
    EXPECT_FALSE(PrivacyPanel()->activeInTree());
    auto text = FileSystem::ReadAllText(StoredSettings::FilePath());
    ASSERT_TRUE(text) << "agreeing writes the settings at once";
    // Matches the exact text, including the space after the colon, so a change in how the settings
    // are formatted breaks this check.
    EXPECT_NE(text->find("\"PrivacyAccepted\": 1"), std::string::npos) << *text;

    // Second start: no prompt; the buttons wait outside and slide in.
    Restart();
    SceneLoader::LoadSceneImmediate(0);
    // One frame only, since the checks below need the buttons still at their starting places.
    Frames(1, kStep);
    ASSERT_TRUE(PrivacyPanel());
    EXPECT_FALSE(PrivacyPanel()->activeInTree());
    std::vector<ButtonAnimation*> slides;
    // Keeps the order of Buttons, which the staggering check relies on: the first has left by 0.45
    // seconds, the third has not.
    for (const Ref<ButtonAnimation>& b : Engine::Get().FindAllOfType<MainUI>()[0]->Buttons)
        slides.push_back(b.get());
    ASSERT_EQ(slides.size(), 3u);
    for (ButtonAnimation* s : slides) {
        EXPECT_EQ(s->UiTransform->anchoredPosition, s->OffScreenPosition->anchoredPosition);
        EXPECT_LT(s->UiTransform->screenRect().x + s->UiTransform->screenRect().w, 0.f)
            << "outside the screen";
    }
    RunSeconds(0.45f);
    EXPECT_NE(slides[0]->UiTransform->anchoredPosition,
              slides[0]->OffScreenPosition->anchoredPosition);
    EXPECT_EQ(slides[2]->UiTransform->anchoredPosition,
              slides[2]->OffScreenPosition->anchoredPosition)
        << "one after another";
    RunSeconds(0.6f);
    for (ButtonAnimation* s : slides)
        EXPECT_EQ(s->UiTransform->anchoredPosition, s->OnScreenPosition->anchoredPosition);

    // Start, pressed twice: one load of the set-up scene, half a second later.
    const int menuHandle = SceneLoader::ActiveScene().handle;
    const int soundsBefore = StartSounds();
    TapButton("StartGame");
    TapButton("StartGame");
    EXPECT_EQ(StartSounds(), soundsBefore + 1) << "the second press did nothing";
    RunSeconds(0.3f);
    EXPECT_EQ(SceneLoader::ActiveScene().handle, menuHandle) << "not yet";
    RunSeconds(0.4f);
    EXPECT_EQ(SceneLoader::ActiveScene().buildPosition, 1);
    EXPECT_EQ(SceneLoader::ActiveScene().name, GameOptionUI::kSetUpScene);
    // The handle tells two loads of the same scene apart, where buildPosition would be 1 both
    // times.
    const int setUpHandle = SceneLoader::ActiveScene().handle;
    RunSeconds(1.f);
    EXPECT_EQ(SceneLoader::ActiveScene().handle, setUpHandle) << "the second press did nothing";

    // The set-up screen: the first map is the one offered; one opponent, both sides placed, then
    // enter.
    Frames(12, kStep);
    LevelUI* level = SceneObject::Find("LevelUI")->GetComponent<LevelUI>();
    ASSERT_TRUE(level);
    EXPECT_EQ(level->MapIndex, 0);
    std::vector<Dropdown*> opponents;
    for (SceneObject* row : SceneObject::Find("PlayerDropParent")->children())
        if (auto* d = row->FindInChildren<Dropdown>()) opponents.push_back(d);
    ASSERT_FALSE(opponents.empty());
    Choose(opponents[0], "简单");
    // Collected after the opponent is chosen, as two rows are expected: one for each side.
    std::vector<Dropdown*> positions;
    for (SceneObject* row : SceneObject::Find("PositionDropParent")->children())
        if (auto* d = row->FindInChildren<Dropdown>()) positions.push_back(d);
    ASSERT_EQ(positions.size(), 2u);
    Choose(positions[0], "一号位");
    Choose(positions[1], "二号位");
    TapButton("EnterButton");
    if (SceneObject* e = SceneObject::Find("Error"))
        ADD_FAILURE() << "refused: " << e->FindInChildren<Text>()->text;
    // Leaves as soon as the scene changes and gives up after 300 frames, so a load that never
    // comes fails below instead of hanging.
    for (int k = 0; k < 60 * 5 && SceneLoader::ActiveScene().buildPosition == 1; ++k)
        Frames(1, kStep);
    ASSERT_EQ(SceneLoader::ActiveScene().buildPosition, 2) << "the tutorial map";
    Frames(2, kStep);
    auto tutorials = Engine::Get().FindAllOfType<TutorialManager>();
    ASSERT_EQ(tutorials.size(), 1u);
    TutorialManager& tutorial = *tutorials[0];
    ASSERT_GE(tutorial.tipIndexList.size(), 2u);
    EXPECT_TRUE(ShownTips(tutorial).empty());
    const Vector2 ground{700.f, 640.f};
    Tap(ground);
    std::vector<int> first;
    // Each entry of tipIndexList is the end of a group, not included in it. With entries 2 and 5,
    // the first press shows tips 0 and 1, the second 2, 3 and 4.
    for (int i = 0; i < tutorial.tipIndexList[0]; ++i) first.push_back(i);
    EXPECT_EQ(ShownTips(tutorial), first);
    Tap(ground);
    std::vector<int> second;
    for (int i = tutorial.tipIndexList[0]; i < tutorial.tipIndexList[1]; ++i) second.push_back(i);
    EXPECT_EQ(ShownTips(tutorial), second);
    // Without this, two equal bounds would make both lists empty and the comparison above would
    // pass.
    EXPECT_FALSE(ShownTips(tutorial).empty());
    for (int i : second) EXPECT_FALSE(tutorial.tipList[static_cast<size_t>(i)]->text.empty());

    // Pause, then retreat while paused.
    EXPECT_TRUE(Playing(1)) << "the battle music";
    TapButton("PauseGame");
    EXPECT_EQ(Time::timeScale(), 0.f);
    GameManager* gm = GameManager::Get();
    ASSERT_TRUE(gm->OptionsUI);
    EXPECT_TRUE(gm->OptionsUI->activeInTree());
    TapButton("Retreat");
    Frames(1, kStep);
    EXPECT_EQ(SceneLoader::ActiveScene().name, GameOptionUI::kSetUpScene);
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_TRUE(Playing(0));
    EXPECT_FALSE(Playing(1));
    // Measures the clock itself, not just the scale: ten frames must add ten full steps.
    const float before = Time::time();
    Frames(10, kStep);
    EXPECT_NEAR(Time::time() - before, 10 * kStep, 1e-4f) << "normal speed";
    EXPECT_TRUE(SceneObject::Find("EnterButton")) << "the set-up screen itself";
}

TEST_F(MenuFlowE2ETest, TheWarningCoversTheMenuUntilClosed) {
    // Every test starts with an empty directory, so the answer is stored before the scene loads to
    // keep the prompt from covering the menu.
    StoredSettings::SetInt(PrivacyPopup::kAcceptedKey, 1);
    SceneLoader::LoadSceneImmediate(0);
    RunSeconds(1.f);
    TapButton("ShowWarning");
    SceneObject* warning = Engine::Get().FindAllOfType<MainUI>()[0]->Warning.get();
    ASSERT_TRUE(warning);
    EXPECT_TRUE(warning->activeInTree());
    TapButton("StartGame");
    RunSeconds(1.f);
    EXPECT_EQ(SceneLoader::ActiveScene().buildPosition, 0) << "start is under the warning";
    TapButton("Close");
    EXPECT_FALSE(warning->activeInTree());
    TapButton("StartGame");
    RunSeconds(1.f);
    EXPECT_EQ(SceneLoader::ActiveScene().buildPosition, 1);
}

TEST_F(MenuFlowE2ETest, PauseAndContinueWithThePointer) {
    // Loads the map directly, so this test does not depend on the menu or the set-up screen.
    SceneLoader::LoadSceneImmediate(2);
    Frames(2, kStep);
    TapButton("PauseGame");
    EXPECT_EQ(Time::timeScale(), 0.f);
    TapButton("Continue");
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_FALSE(GameManager::Get()->OptionsUI->activeInTree());
}

}  // namespace
