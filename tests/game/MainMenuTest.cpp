// The main menu's parts on small fixtures: the buttons' slide timings, start (its sound, the
// slide out, the load half a second later, a second press ignored), the privacy prompt across
// two runs, the tutorial's steps and the black screen's fade.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Manager/TutorialManager.h"
#include "Object/BlackScreenController.h"
#include "UI/ButtonAnimation.h"
#include "UI/MainUI.h"
#include "UI/PrivacyPopup.h"
#include "platform/AnimationGraph.h"
#include "platform/Animator.h"
#include "platform/Debug.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Resources.h"
#include "platform/SceneLoader.h"
#include "platform/StoredSettings.h"
#include "platform/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/UnitFixture.h"

using namespace cf;

// Passes the call on to the popup's ClearPrefs. It stands outside the unnamed namespace below,
// because a class inside one could not be named as a friend from a header.
class PrivacyPopupTestAccess {
public:
    static void ClearPrefs(PrivacyPopup& p) { p.ClearPrefs(); }
};

namespace {

// Fine enough to tell apart slides that begin 0.05 seconds after one another; the timing checks
// allow one and a half of these steps.
constexpr float kStep = 0.01f;
constexpr float kOffX = -1500.f;

class MainMenuTest : public UnitFixture {
protected:
    void SetUp() override {
        // The base comes first, since the canvas has to be created in the world it prepares.
        UnitFixture::SetUp();
        canvas = Canvas::Create("Menu");
    }

    // A menu of `count` buttons in the order they slide; each rests at x 0 and waits at kOffX.
    MainUI* MakeMenu(int count) {
        // Held until the return, so the marks and the menu's button list are filled in while the
        // scope is open.
        WiringScope wiring;
        LayoutRect* root = canvas->rectTransform();
        auto* menu = root->sceneObject()->AddComponent<MainUI>();
        for (int i = 0; i < count; ++i) {
            const float y = -120.f * static_cast<float>(i);
            LayoutRect* on = LayoutRect::Create("On" + std::to_string(i), root);
            on->anchoredPosition = {0, y};
            LayoutRect* off = LayoutRect::Create("Off" + std::to_string(i), root);
            off->anchoredPosition = {kOffX, y};
            LayoutRect* button = LayoutRect::Create("Button" + std::to_string(i), root);
            button->anchoredPosition = {300.f, y};  // anywhere: it starts at the outside mark
            auto* slide = button->sceneObject()->AddComponent<ButtonAnimation>();
            slide->OnScreenPosition = on;
            slide->OffScreenPosition = off;
            menu->Buttons.emplace_back(slide);
            // Kept in the same order as the menu's own list, so index i means the same button in
            // the timing results.
            buttons.push_back(button);
        }
        return menu;
    }

    // Runs frames of kStep up to `until` seconds of game time and records, per button, the
    // first time it is seen away from where it was (start of a slide) and the first time it is
    // at `target` x.
    struct Timing {
        std::vector<float> left, arrived;
    };
    // Times count from the call, and -1 means not seen yet. A slide's start is stamped with the
    // time before the frame that first shows movement, its arrival with the time after the frame
    // that reaches the target. Both keep their first value, so later movement does not overwrite
    // them.
    Timing Watch(float until, float fromX, float targetX) {
        Timing t{std::vector<float>(buttons.size(), -1.f),
                 std::vector<float>(buttons.size(), -1.f)};
        const float start = Time::time();
        while (Time::time() - start < until) {
            const float before = Time::time() - start;
            Frames(1, kStep);
            for (size_t i = 0; i < buttons.size(); ++i) {
                const float x = buttons[i]->anchoredPosition.x;
                if (t.left[i] < 0 && std::fabs(x - fromX) > 1e-3f) t.left[i] = before;
                if (t.arrived[i] < 0 && std::fabs(x - targetX) < 1e-3f)
                    t.arrived[i] = Time::time() - start;
            }
        }
        return t;
    }

    Canvas* canvas = nullptr;
    // MakeMenu appends and never clears this, so a second menu in one test would add to the first
    // one's buttons.
    std::vector<LayoutRect*> buttons;
};

TEST_F(MainMenuTest, FourButtonsStartSlidingInAtPointFourToPointSeven) {
    MakeMenu(4);
    Frames(1, kStep);  // the menu and its buttons start; every button waits outside
    for (LayoutRect* b : buttons) EXPECT_NEAR(b->anchoredPosition.x, kOffX, 1e-3f);
    Timing t = Watch(1.2f, kOffX, 0.f);
    // Measured from the start step; a slide is seen moving in the frame after it begins.
    for (size_t i = 0; i < 4; ++i) {
        // The first button begins at 0.4 seconds and the fourth at 0.7, each 0.1 after the one
        // before.
        const float begins = 0.3f + 0.1f * static_cast<float>(i + 1);
        EXPECT_NEAR(t.left[i], begins, kStep * 1.5f) << "button " << i;
        EXPECT_NEAR(t.arrived[i], begins + ButtonAnimation::kInDuration, kStep * 1.5f)
            << "button " << i;
    }
}

TEST_F(MainMenuTest, AButtonSlidesInLinearly) {
    MakeMenu(1);
    Frames(1, kStep);
    // Every whole frame of the slide moves the button by the same distance.
    std::vector<float> steps;
    float last = buttons[0]->anchoredPosition.x;
    // One second of frames; a single button begins its slide at 0.4, so the waiting time before it
    // is covered as well.
    for (int i = 0; i < 100; ++i) {
        Frames(1, kStep);
        const float x = buttons[0]->anchoredPosition.x;
        // Frames in which the button rests are left out, so the list holds the moving frames
        // alone.
        if (x != last) steps.push_back(x - last);
        last = x;
    }
    const float perFrame = -kOffX * kStep / ButtonAnimation::kInDuration;
    ASSERT_GE(steps.size(), 19u);
    // The first and last entries are skipped: the slide may begin or end inside a frame and move
    // the button by less than a full step.
    for (size_t i = 1; i + 1 < steps.size(); ++i) EXPECT_NEAR(steps[i], perFrame, 0.01f) << i;
    EXPECT_NEAR(last, 0.f, 1e-3f);
}

TEST_F(MainMenuTest, StartPlaysItsSoundSlidesOutAndLoadsTheNextSceneHalfASecondLater) {
    int menuBuilt = 0, setUpBuilt = 0;
    // The builders only count how often each scene is built. The menu itself is put into the
    // loaded scene by hand below.
    SceneLoader::RegisterScene({0, "Menu", [&] { ++menuBuilt; }, {}});
    SceneLoader::RegisterScene({1, "SetUp", [&] { ++setUpBuilt; }, {}});
    SceneLoader::LoadSceneImmediate(0);
    // The canvas from SetUp belongs to the scene before the load, so the menu needs a new one.
    canvas = Canvas::Create("Menu");
    MainUI* menu = MakeMenu(3);
    Frames(1, kStep);
    const float enterStart = Time::time();
    while (Time::time() - enterStart < 1.f) Frames(1, kStep);
    // All slides in must be over, or their movement would be taken for the slide out, which is
    // recognised by leaving x 0.
    for (LayoutRect* b : buttons) ASSERT_NEAR(b->anchoredPosition.x, 0.f, 1e-3f);

    // Plays are compared with this count, so sounds from earlier on do not matter.
    const int soundsBefore = PlaysOf(MainUI::kStartSound);
    menu->StartGame();
    menu->StartGame();  // a second press while the set-up scene is on its way
    EXPECT_EQ(PlaysOf(MainUI::kStartSound), soundsBefore + 1);
    const float pressed = Time::time();
    std::vector<float> left(buttons.size(), -1.f);
    float loadedAt = -1.f;
    while (Time::time() - pressed < 0.8f) {
        const float before = Time::time() - pressed;
        // Presses again before every frame until the load. None of these presses may restart the
        // slides, put off the load or play the sound again. The menu goes away with its scene, so
        // it is not touched once the next one is built.
        if (loadedAt < 0 && setUpBuilt == 0) menu->StartGame();
        Frames(1, kStep);
        if (loadedAt < 0 && setUpBuilt > 0) loadedAt = Time::time() - pressed;
        for (size_t i = 0; i < buttons.size(); ++i)
            if (left[i] < 0 && buttons[i] && std::fabs(buttons[i]->anchoredPosition.x) > 1e-3f)
                left[i] = before;
        if (setUpBuilt > 0) break;
    }
    // The slides out begin 0.05 seconds apart: at 0.05, 0.10 and 0.15 for the three buttons.
    for (size_t i = 0; i < left.size(); ++i)
        EXPECT_NEAR(left[i], 0.05f * static_cast<float>(i + 1), kStep * 1.5f) << "button " << i;
    EXPECT_NEAR(loadedAt, MainUI::kLoadDelay, kStep * 1.5f);
    EXPECT_EQ(setUpBuilt, 1);
    EXPECT_EQ(SceneLoader::ActiveScene().buildPosition, 1);
    EXPECT_EQ(PlaysOf(MainUI::kStartSound), soundsBefore + 1);
    // Still the one build from the load at the top; the menu scene was not built again.
    EXPECT_EQ(menuBuilt, 1);
}

TEST_F(MainMenuTest, TheWarningPanelShowsAndCloses) {
    MainUI* menu = MakeMenu(0);
    menu->Warning = SceneObject::Create("Warning");
    // Hidden first, so that showing it is a real change. No frame runs in this test: both calls
    // take effect at once.
    menu->Warning->SetActive(false);
    menu->ShowWarning();
    EXPECT_TRUE(menu->Warning->activeFlag());
    menu->CloseWarning();
    EXPECT_FALSE(menu->Warning->activeFlag());
}

// ---- The privacy prompt -----------------------------------------------------------------------

class PrivacyTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The settings file outlives a test, and the values already read outlive the file. Both
        // are cleared, file first, so that the reload finds nothing.
        std::filesystem::remove(StoredSettings::FilePath());
        StoredSettings::Reload();
    }
    void TearDown() override {
        std::filesystem::remove(StoredSettings::FilePath());
        // Done here as well, so that tests of other fixtures do not start with this one's
        // settings.
        StoredSettings::Reload();
        EngineTest::TearDown();
    }
    // One start of the program as far as the prompt goes: a fresh engine and settings read anew.
    static PrivacyPopup* Run() {
        // The world starts anew while the settings file stays, which is how one run passes its
        // answer to the next. A popup from an earlier run must not be used after this.
        Engine::Reset();
        StoredSettings::Reload();
        SceneObject* panel = SceneObject::Create("PrivacyPanel");
        auto* popup = SceneObject::Create("PrivacyPopup")->AddComponent<PrivacyPopup>();
        popup->privacyPanel = panel;
        Frames(1);
        return popup;
    }
    static std::string FileText() {
        // A missing file reads as empty text, so searching it simply finds nothing.
        return FileSystem::ReadAllText(StoredSettings::FilePath()).value_or("");
    }
};

TEST_F(PrivacyTest, ThePromptShowsUntilAgreedAndNeverAfterAcrossRuns) {
    PrivacyPopup* first = Run();
    EXPECT_TRUE(first->privacyPanel->activeFlag());
    first->OnAgree();
    EXPECT_FALSE(first->privacyPanel->activeFlag());
    // On disk at once, not at exit.
    EXPECT_NE(FileText().find("\"PrivacyAccepted\": 1"), std::string::npos) << FileText();

    PrivacyPopup* second = Run();
    EXPECT_FALSE(second->privacyPanel->activeFlag());
    // The second run did not agree again, so this shows that merely reading the answer leaves it
    // stored.
    PrivacyPopup* third = Run();
    EXPECT_FALSE(third->privacyPanel->activeFlag());
}

TEST_F(PrivacyTest, DisagreeingQuitsAndStoresNothing) {
    PrivacyPopup* first = Run();
    first->OnDisagree();
    EXPECT_TRUE(Application::quitRequested());
    // SetUp removed the file, so its absence means that disagreeing wrote none.
    EXPECT_FALSE(FileSystem::Exists(StoredSettings::FilePath()));
    EXPECT_TRUE(Run()->privacyPanel->activeFlag());
}

TEST_F(PrivacyTest, ClearingThePreferencesBringsThePromptBack) {
    Run()->OnAgree();
    PrivacyPopup* agreed = Run();
    ASSERT_FALSE(agreed->privacyPanel->activeFlag());
    PrivacyPopupTestAccess::ClearPrefs(*agreed);
    EXPECT_TRUE(Debug::Contains("stored settings cleared"));
    // The file is checked apart from the prompt, since clearing only the values in memory would
    // leave the answer on disk for the next run.
    EXPECT_EQ(FileText().find("PrivacyAccepted"), std::string::npos) << FileText();
    EXPECT_TRUE(Run()->privacyPanel->activeFlag());
}

TEST_F(PrivacyTest, ABrokenSettingsFileReadsAsNoSettingsAndAgreeingRepairsIt) {
    // An unclosed object, an empty file, an array where an object belongs, bytes that are no JSON,
    // and finally valid JSON whose value has the wrong type.
    const std::vector<std::string> broken = {"{\"PrivacyAccepted\": 1", "", "[1, 2]", "\x01\x02",
                                             "{\"PrivacyAccepted\": \"yes\"}"};
    for (const std::string& bytes : broken) {
        // The stream is a temporary, so it is closed at the end of this statement and the bytes
        // are in the file before the run reads them. Opening it also discards the good file left
        // by the previous pass.
        std::ofstream(StoredSettings::FilePath(), std::ios::binary) << bytes;
        PrivacyPopup* popup = Run();
        EXPECT_TRUE(popup->privacyPanel->activeFlag()) << bytes;
        popup->OnAgree();
        // A new run, so the answer has to come from the repaired file and not from the popup that
        // was just agreed to.
        EXPECT_FALSE(Run()->privacyPanel->activeFlag()) << bytes;
    }
    // Nothing but the settings file is left in the folder: the write went through a temporary.
    const auto dir = std::filesystem::path(StoredSettings::FilePath()).parent_path();
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_TRUE(e.path().filename() == "settings.json" || e.is_directory()) << e.path();
}

// ---- The tutorial ------------------------------------------------------------------------------

class TutorialTest : public EngineTest {
protected:
    // Every tip starts hidden. Each entry in steps is the end of a group, not included in it: {2,
    // 5} shows tips 0 and 1 at the first press, then 2 to 4 at the second.
    TutorialManager* MakeTutorial(int tips, std::vector<int> steps) {
        WiringScope wiring;
        Canvas* canvas = Canvas::Create("HUD");
        auto* t = canvas->sceneObject()->AddComponent<TutorialManager>();
        for (int i = 0; i < tips; ++i) {
            Text* text = Text::Create(canvas->rectTransform(), "Tip" + std::to_string(i), "");
            text->sceneObject()->SetActive(false);
            t->tipList.emplace_back(text);
        }
        t->tipIndexList = std::move(steps);
        return t;
    }
    // One frame with the button down and one with it up. Without the second frame, the next call
    // would look like a button still held and not like a new press.
    static void Press() {
        const Vector2 at{400.f, 300.f};
        Input::InjectMouseMove(at);
        Input::InjectMouseButton(0, true, at);
        Frames(1);
        Input::InjectMouseButton(0, false, at);
        Frames(1);
    }
    static std::vector<int> Shown(const TutorialManager& t) {
        std::vector<int> out;
        for (size_t i = 0; i < t.tipList.size(); ++i)
            if (t.tipList[i]->sceneObject()->activeFlag()) out.push_back(static_cast<int>(i));
        return out;
    }
};

TEST_F(TutorialTest, StepsTwoAndFiveShowTheirGroupsAndThenOnlyHideTheClosingTip) {
    TutorialManager* t = MakeTutorial(11, {2, 5});
    Frames(1);
    EXPECT_TRUE(Shown(*t).empty()) << "nothing before the first press";
    Press();
    EXPECT_EQ(Shown(*t), (std::vector<int>{0, 1}));
    Press();
    EXPECT_EQ(Shown(*t), (std::vector<int>{2, 3, 4}));
    // The end of the last group shown, one past tip 4, while tipIndex counts the steps taken.
    EXPECT_EQ(t->lastShowedIndex, 5);
    EXPECT_EQ(t->tipIndex, 2);
    // Neither group contains tip 10, so it is switched on by hand to give the third press
    // something to hide.
    t->tipList[10]->sceneObject()->SetActive(true);
    Press();
    EXPECT_EQ(Shown(*t), (std::vector<int>{2, 3, 4})) << "the third press hides tip 10 only";
    // Both steps are used up, so further presses no longer advance the index.
    EXPECT_EQ(t->tipIndex, 2);
    Press();
    EXPECT_EQ(Shown(*t), (std::vector<int>{2, 3, 4}));
}

TEST_F(TutorialTest, AStepPastTheLastTipShowsTheTipsThatExist) {
    TutorialManager* t = MakeTutorial(4, {2, 9});
    Frames(1);
    Press();
    Press();
    EXPECT_EQ(Shown(*t), (std::vector<int>{2, 3}));
    // The group is cut short at the four tips there are, but the step's own value is stored
    // unchanged.
    EXPECT_EQ(t->lastShowedIndex, 9);
    // With fewer than eleven tips there is no closing tip to hide.
    Press();
    EXPECT_EQ(Shown(*t), (std::vector<int>{2, 3}));
}

TEST_F(TutorialTest, AHeldOrReleasedPointerIsNoStep) {
    TutorialManager* t = MakeTutorial(11, {2, 5});
    Frames(1);
    Input::InjectMouseButton(0, true, {10.f, 10.f});
    // The button stays down for five frames, and only the change from up to down may count as a
    // step.
    Frames(5);
    EXPECT_EQ(t->tipIndex, 1) << "one step for the press, none while held";
    Input::InjectMouseButton(0, false, {10.f, 10.f});
    Frames(2);
    EXPECT_EQ(t->tipIndex, 1);
}

// ---- The black screen --------------------------------------------------------------------------

TEST(BlackScreenTest, FadeInDarkensToBlackAndFadeOutClearsAgain) {
    // This test uses no fixture, so it resets the engine itself, here and again at the end.
    Engine::Reset();
    // Created with new so that the scope can be ended in the middle of the test, once the animator
    // and the controller are both in place.
    WiringScope* wiring = new WiringScope;
    Canvas* canvas = Canvas::Create("Fade");
    Image* black = Image::Create(canvas->rectTransform(), "BlackScreen");
    auto* anim = black->sceneObject()->AddComponent<Animator>();
    std::string error;
    AnimationGraphPtr graph = AnimationGraph::Load("black_screen", "", &error);
    ASSERT_TRUE(graph) << error;
    anim->SetController(graph);
    auto* screen = black->sceneObject()->AddComponent<BlackScreenController>();
    delete wiring;
    EXPECT_EQ(screen->anim(), anim);
    // Reads the fade from the sprite being shown: 1 for the black end, 0 for the clear end, -1 for
    // any other sprite and -2 for none.
    auto alpha = [&] {
        return black->sprite ? Resources::LoadSprite("ui/fade_5") == black->sprite
                                   ? 1
                                   : (Resources::LoadSprite("ui/fade_0") == black->sprite ? 0 : -1)
                             : -2;
    };
    // Half a second without a request: the screen has to rest clear and not start a fade by
    // itself.
    Engine::Get().RunFrames(10, 0.05f);
    EXPECT_EQ(alpha(), 0);
    screen->FadeIn();
    // Read before a frame runs, so the parameter must change within the call. The picture follows
    // later; 30 frames of 0.05 give it 1.5 seconds.
    EXPECT_TRUE(anim->GetBool(BlackScreenController::kFadeParameter));
    Engine::Get().RunFrames(30, 0.05f);
    EXPECT_EQ(alpha(), 1);
    screen->FadeOut();
    EXPECT_FALSE(anim->GetBool(BlackScreenController::kFadeParameter));
    Engine::Get().RunFrames(30, 0.05f);
    EXPECT_EQ(alpha(), 0);
    Engine::Reset();
}

}  // namespace
