// The set-up screen played with injected pointer input, as a commander would: the four-player
// map picked in the chooser, difficulties, positions and amounts set with the widgets, enter,
// the loading overlay, and a match that starts with exactly the chosen sides, positions and
// amounts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Manager/AudioManager.h"
#include "Manager/GameManager.h"
#include "Manager/SettingsManager.h"
#include "Scenes/MatchScene.h"
#include "Serializable/DataHandler.h"
#include "UI/ChooseMapUI.h"
#include "UI/LevelUI.h"
#include "UI/SelectSourceUI.h"
#include "Unit/CastleUnit.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/UnitKind.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/SceneLoader.h"
#include "platform/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "support/MatchSceneFixture.h"

using namespace cf;

namespace {

// Drives the real set-up scene through taps, slides and touches, then reads widgets, managers and
// units to see what came of them. The helpers find objects by name on each call, because loading a
// scene or confirming a map replaces what an earlier pointer referred to. A test opens the set-up
// first, changes the widgets, presses a button, runs frames and then checks. The save folder on
// disk is the state that could pass from one test to the next, so it is removed before and after
// each one.
class SetUpE2ETest : public MatchSceneTest {
protected:
    void SetUp() override {
        MatchSceneTest::SetUp();
        Screen::SetSize(1280, 720);
        // Every test starts as a first visit: no saved set-up.
        std::filesystem::remove_all(SavedDirectory());
    }
    void TearDown() override {
        std::filesystem::remove_all(SavedDirectory());
        MatchSceneTest::TearDown();
    }
    static std::filesystem::path SavedDirectory() {
        return std::filesystem::path(Application::persistentDataPath()) / "GameData";
    }

    // Scene 1 is the set-up screen. Tests that write their own save must do so before the scene
    // loads, since the saved choices are applied during its first frames.
    static void OpenSetUp() {
        SceneLoader::LoadSceneImmediate(1);
        // The saved set-up is applied, the chooser closes and the settings bind themselves.
        Frames(12, kStep);
    }

    // A missing name is reported but does not stop the test, and null is returned. Callers that
    // dereference the result at once rely on the object being there.
    static SceneObject* Named(const std::string& name) {
        SceneObject* obj = SceneObject::Find(name);
        EXPECT_NE(obj, nullptr) << name;
        return obj;
    }
    // Goes through the pointer at the button's centre instead of calling its handler, so the
    // button must be on screen. The assertion leaves this helper only; the calling test carries on
    // after a failure.
    static void TapButton(const std::string& name) {
        SceneObject* obj = Named(name);
        ASSERT_TRUE(obj && obj->GetComponent<Button>()) << name;
        Tap(Center(obj->GetComponent<Button>()->screenRect()));
    }
    static LevelUI* Level() { return Named("LevelUI")->GetComponent<LevelUI>(); }
    static ChooseMapUI* Chooser() { return Level()->ChooseMapUI->GetComponent<ChooseMapUI>(); }

    // Collects the drop-downs in row order, skipping rows without one. Index i of the opponents'
    // column belongs to slot i + 1, because slot 0 is the player, while index i of the positions'
    // column is slot i. Fetch the column again after a map is confirmed.
    static std::vector<Dropdown*> Column(const std::string& name) {
        std::vector<Dropdown*> out;
        for (SceneObject* row : Named(name)->children())
            if (auto* d = row->FindInChildren<Dropdown>()) out.push_back(d);
        return out;
    }

    // Opens the drop-down with a tap and taps the option with this text in its list.
    static void Choose(Dropdown* drop, const std::string& option) {
        Tap(Center(drop->screenRect()));
        ASSERT_TRUE(drop->IsExpanded());
        const auto& options = drop->options();
        auto it = std::find(options.begin(), options.end(), option);
        ASSERT_NE(it, options.end()) << option;
        const int index = static_cast<int>(it - options.begin());
        // The list is not scrolled here, so an option above the first shown item could not be
        // tapped.
        ASSERT_GE(index, drop->firstShownItem());
        const Rect list = drop->ListRect();
        // The list is as tall as its visible items, so its height is divided by the smaller of the
        // option count and the visible limit.
        const float item = list.h / static_cast<float>(std::min<int>(
                                        static_cast<int>(options.size()), drop->maxVisibleItems));
        // Screen y grows upwards and the first shown item is at the top, so the distance is taken
        // down from the upper edge, plus half an item to hit the middle. With list.y 100, height
        // 200 and five visible items of 40, index 1 gives 100 + 200 - 1.5 * 40 = 240.
        const float y =
            list.y + list.h - (static_cast<float>(index - drop->firstShownItem()) + 0.5f) * item;
        Tap({list.x + list.w * 0.5f, y});
        // A tap on an item must both close the list and set the value; checking the text as well
        // catches a tap that landed on a neighbour.
        ASSERT_FALSE(drop->IsExpanded());
        ASSERT_EQ(drop->options()[static_cast<size_t>(drop->value())], option);
    }

    // A tap on the slider's track where it stands for the fraction t.
    static void Slide(Slider* slider, float t) {
        const Rect r = slider->screenRect();
        // The knob's centre travels between points half a knob in from either end, a knob being as
        // wide as the shorter side. For x 100, width 220, height 20 and t 0.25, the tap lands at
        // 100 + 10 + 0.25 * 200 = 160.
        const float side = std::min(r.w, r.h);
        Tap({r.x + side * 0.5f + t * (r.w - side), r.y + r.h * 0.5f});
    }

    // Row order is wood, meat, gold, then the army amount, and the tests index by it. Unlike the
    // drop-down columns, a row without the component gives a null entry, so the indexes never
    // shift.
    static std::vector<SelectSourceUI*> Selectors() {
        std::vector<SelectSourceUI*> out;
        for (SceneObject* row : Named("Resources")->children())
            out.push_back(row->GetComponent<SelectSourceUI>());
        return out;
    }

    // Track 0 plays in the set-up scene and track 1 in a match. An index past the end or an empty
    // entry counts as not playing.
    static bool Playing(int track) {
        const auto& bgm = AudioManager::Get()->BGM;
        return track < static_cast<int>(bgm.size()) && bgm[static_cast<size_t>(track)] &&
               bgm[static_cast<size_t>(track)]->isPlaying();
    }

    struct Side {
        Vector3 castle;
        std::vector<Vector3> units;
    };
    // Groups castles and humanoids by tag. An entry appears as soon as one of either is found, so
    // a missing tag means the side has neither a castle nor a humanoid in the match.
    static std::map<std::string, Side> Sides() {
        std::map<std::string, Side> out;
        for (CastleUnit* c : Engine::Get().FindAllOfType<CastleUnit>())
            out[c->sceneObject()->tag()].castle = c->transform().position();
        for (HumanoidUnit* h : Engine::Get().FindAllOfType<HumanoidUnit>())
            out[h->sceneObject()->tag()].units.push_back(h->transform().position());
        return out;
    }
};

TEST_F(SetUpE2ETest, TheChosenSetUpIsTheMatchThatStarts) {
    OpenSetUp();
    ASSERT_EQ(SceneLoader::ActiveScene().name, "选择关卡");
    EXPECT_TRUE(Playing(0));
    EXPECT_FALSE(Playing(1));
    ASSERT_FALSE(Level()->ChooseMapUI->activeFlag()) << "the chooser closes once the set-up is in";

    // The four-player map, from the chooser's list.
    TapButton("ChooseMapButton");
    ASSERT_TRUE(Level()->ChooseMapUI->activeInTree());
    const auto& maps = Chooser()->Maps;
    const auto four = std::find_if(maps.begin(), maps.end(),
                                   [](const MapSOPtr& m) { return m->PlayerCount() == 4; });
    ASSERT_NE(four, maps.end());
    // The index found in Maps also picks the list entry, the expected MapIndex and later the match
    // scene, so list entries must keep the order of Maps.
    const int mapIndex = static_cast<int>(four - maps.begin());
    const MapSOPtr fourKeeps = *four;  // the chooser goes with its scene
    SceneObject* entry = Chooser()->MapScrollParent->children()[static_cast<size_t>(mapIndex)];
    EXPECT_EQ(entry->FindInChildren<Text>()->text, fourKeeps->MapName + "   (2-4)");
    Tap(Center(entry->GetComponent<Button>()->screenRect()));
    // Tapping an entry changes the preview; the level's own map index and name are checked after
    // the confirm button.
    EXPECT_EQ(Named("MapPreview")->GetComponent<Image>()->sprite, fourKeeps->MapImage);
    TapButton("ConfirmButton");
    Frames(2, kStep);
    ASSERT_FALSE(Level()->ChooseMapUI->activeFlag());
    EXPECT_EQ(Level()->MapIndex, mapIndex);
    EXPECT_EQ(Level()->MapName->text, fourKeeps->MapName);

    auto opponents = Column("PlayerDropParent");
    auto positions = Column("PositionDropParent");
    // Four players give three opponent rows, as the player has no difficulty, but four position
    // rows.
    ASSERT_EQ(opponents.size(), 3u);
    ASSERT_EQ(positions.size(), 4u);
    // The second opponent and the third position are left alone on purpose: that is slot 2, the
    // yellow side, which must stay out of the match.
    Choose(opponents[0], "困难");
    Choose(opponents[2], "简单");
    Choose(positions[0], "三号位");
    Choose(positions[1], "一号位");
    Choose(positions[3], "随机");

    auto selectors = Selectors();
    ASSERT_EQ(selectors.size(), 4u);
    Slide(selectors[0]->slider(), 0.25f);
    Slide(selectors[1]->slider(), 0.1f);
    Slide(selectors[2]->slider(), 0.8f);
    Slide(selectors[3]->slider(), 0.2f);
    // The amounts are read back from the widgets, not computed, because a tap gives only an
    // approximate value. Later checks compare the match and the restored screen with these
    // numbers.
    int amounts[4];
    for (int r = 0; r < 4; ++r) {
        amounts[r] = selectors[static_cast<size_t>(r)]->resourceAmount;
        EXPECT_EQ(selectors[static_cast<size_t>(r)]->ResourcesFont->text,
                  std::to_string(amounts[r]));
    }
    // The wood slider runs from 2000 to 30000, so a quarter of the track is about 9000; the
    // tolerance of 100 leaves room for rounding to steps of 50.
    EXPECT_NEAR(amounts[0], 2000 + 0.25 * 28000, 100);
    EXPECT_EQ(amounts[0] % 50, 0);
    EXPECT_EQ(amounts[3], 2);

    TapButton("EnterButton");
    // Kept in a pointer because the overlay is inspected again while the load waits; it must not
    // be used once the match scene has replaced this one.
    SceneObject* overlay = Level()->LoadPanel->sceneObject();
    EXPECT_TRUE(overlay->activeInTree());
    EXPECT_EQ(Level()->LoadPanel->sprite, fourKeeps->MapImage);
    // A second press of enter, or back, while the load waits does nothing.
    TapButton("EnterButton");
    Level()->BackToMainMenu();
    // These 60 frames must end before the 2 s wait is over, and the 75 that follow must carry it
    // past the end. Changing kStep or either count can break both checks.
    Frames(60, kStep);
    ASSERT_EQ(SceneLoader::ActiveScene().buildPosition, 1) << "the overlay stays for 2 s";
    Slider* bar = overlay->FindInChildren<Slider>();
    // The bar holds at 0.9 while the load waits for the overlay's time to run out.
    EXPECT_FLOAT_EQ(bar->value(), 0.9f);
    EXPECT_FALSE(Playing(0)) << "the menu music stops when the load starts";
    Frames(75, kStep);
    // Match scenes follow the main menu at 0 and the set-up at 1, so map index 2, for example, is
    // build position 4.
    ASSERT_EQ(SceneLoader::ActiveScene().buildPosition, 2 + mapIndex);
    Frames(1, kStep);
    EXPECT_TRUE(Playing(1));

    GameManager* gm = GameManager::Get();
    EXPECT_EQ(gm->WoodAmount, amounts[0]);
    EXPECT_EQ(gm->MeatAmount, amounts[1]);
    EXPECT_EQ(gm->GoldAmount, amounts[2]);
    SettingsManager* settings = SettingsManager::Get();
    // One entry per slot, the player first: slot 1 hard, slot 2 untouched and therefore None, slot
    // 3 easy.
    EXPECT_EQ(settings->enemyTypes, (std::vector<EnemyType>{EnemyType::Player, EnemyType::Hard,
                                                            EnemyType::None, EnemyType::Easy}));

    const auto& starts = fourKeeps->PlayerPositions;
    auto sides = Sides();
    EXPECT_EQ(sides.count("YellowUnit"), 0u) << "a side set to None takes no part";
    ASSERT_EQ(sides.count("BlueUnit"), 1u);
    ASSERT_EQ(sides.count("RedUnit"), 1u);
    ASSERT_EQ(sides.count("PurpleUnit"), 1u);
    // Compares x and y only and ignores z, with a hundredth of a unit allowed.
    auto at = [](Vector3 p, Vector2 q) { return std::hypot(p.x - q.x, p.y - q.y) < 0.01f; };
    // Positions are named from one but stored from zero: 三号位 is starts[2] and 一号位 is starts[0].
    EXPECT_TRUE(at(sides["BlueUnit"].castle, starts[2]));
    EXPECT_TRUE(at(sides["RedUnit"].castle, starts[0]));
    // Purple asked for a random position. With the first and third taken, the second and fourth
    // remain, and either is correct.
    const bool purpleOnTwo = at(sides["PurpleUnit"].castle, starts[1]);
    const bool purpleOnFour = at(sides["PurpleUnit"].castle, starts[3]);
    EXPECT_TRUE(purpleOnTwo || purpleOnFour);
    for (const char* tag : {"BlueUnit", "RedUnit", "PurpleUnit"}) {
        const Side& side = sides[tag];
        // The army amount applies to each side taking part, opponents included, and its units
        // stand in a ring about 4 units from their castle.
        EXPECT_EQ(static_cast<int>(side.units.size()), amounts[3]) << tag;
        for (Vector3 u : side.units)
            EXPECT_NEAR(std::hypot(u.x - side.castle.x, u.y - side.castle.y), 4.f, 0.5f) << tag;
    }

    // The opponents' last structures fall: the match is won, and 2 s later the set-up scene is
    // back with every choice as it was saved on enter.
    int setUpLoads = 0;
    // Counts loads of the set-up scene from here on, so that the return after the victory is shown
    // to happen exactly once.
    SceneLoader::AddSceneLoaded([&setUpLoads](Scene s) {
        if (s.name == "选择关卡") ++setUpLoads;
    });
    // Loops over a copy of references, because a death may change the registered list during the
    // loop, and a unit may be gone by its turn. Blue structures are spared so that the player
    // wins.
    for (const Ref<Unit>& u : std::vector<Ref<Unit>>(gm->RegisteredUnits))
        if (u && UnitKind::IsStructure(u.get()) && !u->HasTag("BlueUnit") && !u->IsDead) u->Death();
    // The same split as before: after 60 frames the match is still up with the winning panel
    // shown, and after 75 more the set-up scene must be back.
    Frames(60, kStep);
    ASSERT_EQ(SceneLoader::ActiveScene().buildPosition, 2 + mapIndex);
    ASSERT_TRUE(gm->WiningUI);
    EXPECT_TRUE(gm->WiningUI->activeInTree());
    EXPECT_FALSE(gm->FaliureUI && gm->FaliureUI->activeInTree());
    Frames(75, kStep);
    ASSERT_EQ(SceneLoader::ActiveScene().name, "选择关卡");
    EXPECT_EQ(setUpLoads, 1);
    Frames(12, kStep);
    EXPECT_TRUE(Playing(0));
    EXPECT_FALSE(Playing(1));

    EXPECT_EQ(Level()->MapIndex, mapIndex);
    EXPECT_EQ(Level()->MapName->text, fourKeeps->MapName);
    EXPECT_FALSE(Level()->ChooseMapUI->activeFlag());
    std::vector<int> difficulties;
    for (Dropdown* d : Column("PlayerDropParent")) difficulties.push_back(d->value());
    // Values are option indexes: 3 is 困难, 0 is the untouched None and 1 is 简单.
    EXPECT_EQ(difficulties, (std::vector<int>{3, 0, 1}));
    std::vector<std::string> shown;
    for (Dropdown* d : Column("PositionDropParent"))
        shown.push_back(d->options()[static_cast<size_t>(d->value())]);
    EXPECT_EQ(shown, (std::vector<std::string>{"三号位", "一号位", "无", "随机"}));
    // The earlier selectors went with their scene, so they are fetched again from the reloaded
    // one.
    selectors = Selectors();
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(selectors[static_cast<size_t>(r)]->resourceAmount, amounts[r]) << r;
        EXPECT_EQ(selectors[static_cast<size_t>(r)]->ResourcesFont->text,
                  std::to_string(amounts[r]));
    }
}

// A set-up saved with slot 0 on 三号位 and slot 1 on 一号位 of the three-position map comes back
// as saved, with frames far longer than the screen's own delays.
TEST_F(SetUpE2ETest, SavedChoicesComeBackEvenAfterSlowFrames) {
    // Takes the first match entry whose map has three players, or an empty pointer if there is
    // none, which the assertion below turns into a failure.
    const MapSOPtr three = [] {
        for (const auto& e : Scenes::MatchEntries())
            if (e.map->PlayerCount() == 3) return e.map;
        return MapSOPtr();
    }();
    ASSERT_TRUE(three);
    GameData saved;
    saved.selectedMapID = three->MapID;
    saved.woodAmount = 4075;  // not a multiple of 50: shown as 4050
    // Above the slider's top, so it must come back as 30000.
    saved.meatAmount = 99999;
    saved.goldAmount = 2500;
    saved.armyAmount = 3;
    // The first entry is the player's own slot and has no drop-down, so the opponents' column
    // shows just 2 and 1.
    saved.playerDropValues = {0, 2, 1};
    saved.positionDropValues = {3, 2, 0};
    // Written before the scene loads, since that is when the screen reads it.
    DataHandler(Application::persistentDataPath(), "GameData").Save(saved);

    SceneLoader::LoadSceneImmediate(1);
    // Four frames of 0.3 s cover 1.2 s in very few updates, so set-up steps that wait on time and
    // steps that wait on frames come due in an unusual mix.
    Frames(4, 0.3f);
    EXPECT_EQ(Level()->MapName->text, three->MapName);
    std::vector<std::string> shown;
    for (Dropdown* d : Column("PositionDropParent"))
        shown.push_back(d->options()[static_cast<size_t>(d->value())]);
    // The text is checked as well as the saved index further down: an index could survive while
    // pointing at a different position in the list.
    EXPECT_EQ(shown, (std::vector<std::string>{"三号位", "一号位", "无"}));
    std::vector<int> difficulties;
    for (Dropdown* d : Column("PlayerDropParent")) difficulties.push_back(d->value());
    EXPECT_EQ(difficulties, (std::vector<int>{2, 1}));
    std::vector<std::string> amounts;
    for (SelectSourceUI* s : Selectors()) amounts.push_back(s->ResourcesFont->text);
    EXPECT_EQ(amounts, (std::vector<std::string>{"4050", "30000", "2500", "3"}));

    // Saving again writes what is shown.
    TapButton("BackButton");
    // Reads the file afresh, which shows that leaving with the back button saved the corrected
    // amounts, 4050 and 30000, and not the 4075 and 99999 it was given.
    const auto again = DataHandler(Application::persistentDataPath(), "GameData").Load();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->positionDropValues[0], 3);
    EXPECT_EQ(again->positionDropValues[1], 2);
    EXPECT_EQ(again->woodAmount, 4050);
    EXPECT_EQ(again->meatAmount, 30000);
}

// The same widgets with a finger: taps on buttons, list entries and drop-down items, a drag of
// a slider's knob.
TEST_F(SetUpE2ETest, EveryControlAnswersAFinger) {
    OpenSetUp();
    // Press and release fall on separate frames, so the controls see a finger go down before it
    // lifts.
    auto touch = [](Vector2 p) {
        Input::InjectTouch(0, FingerPhase::Began, p);
        Frames(1, kStep);
        Input::InjectTouch(0, FingerPhase::Ended, p);
        Frames(1, kStep);
    };
    auto button = [](const std::string& name) {
        return Center(SceneObject::Find(name)->GetComponent<Button>()->screenRect());
    };
    touch(button("ChooseMapButton"));
    ASSERT_TRUE(Level()->ChooseMapUI->activeInTree());
    SceneObject* third = Chooser()->MapScrollParent->children()[2];
    touch(Center(third->GetComponent<Button>()->screenRect()));
    ASSERT_EQ(Chooser()->currentSelectedMap(), Chooser()->Maps[2]);
    touch(button("ConfirmButton"));
    Frames(2, kStep);
    ASSERT_EQ(Level()->MapIndex, 2);

    // The second opponent row exists only on a map with at least three players, so the third map
    // in the list must have that many.
    Dropdown* yellow = Column("PlayerDropParent")[1];
    touch(Center(yellow->screenRect()));
    ASSERT_TRUE(yellow->IsExpanded());
    const Rect list = yellow->ListRect();
    // Divides by the full option count, which holds as long as the whole list is visible without
    // scrolling.
    const float item = list.h / static_cast<float>(yellow->options().size());
    // Two and a half items below the top edge is the middle of the third item, which is index 2.
    touch({list.x + list.w * 0.5f, list.y + list.h - 2.5f * item});
    EXPECT_EQ(yellow->value(), 2);

    Slider* wood = Selectors()[0]->slider();
    const Rect track = wood->screenRect();
    // The knob is measured once, before the drag. Each later point is an offset from that start,
    // so the moving knob does not shift the path.
    const Rect knob = wood->KnobRect(track);
    const float y = track.y + track.h * 0.5f;
    Input::InjectTouch(0, FingerPhase::Began, Center(knob));
    Frames(1, kStep);
    // Six moves of 30 pixels take the finger 180 to the left, and it lifts exactly where the last
    // move left it.
    for (int i = 1; i <= 6; ++i) {
        Input::InjectTouch(0, FingerPhase::Moved,
                           {Center(knob).x - 30.f * static_cast<float>(i), y});
        Frames(1, kStep);
    }
    Input::InjectTouch(0, FingerPhase::Ended, {Center(knob).x - 180.f, y});
    Frames(1, kStep);
    EXPECT_LT(Selectors()[0]->resourceAmount, 12500);
    EXPECT_EQ(Selectors()[0]->ResourcesFont->text, std::to_string(Selectors()[0]->resourceAmount));
}

TEST_F(SetUpE2ETest, ConfirmingAMapRebuildsBothColumnsForIt) {
    OpenSetUp();
    const auto& maps = Chooser()->Maps;
    for (size_t m = 0; m < maps.size(); ++m) {
        SCOPED_TRACE(maps[m]->MapName);
        TapButton("ChooseMapButton");
        SceneObject* entry = Chooser()->MapScrollParent->children()[m];
        Tap(Center(entry->GetComponent<Button>()->screenRect()));
        TapButton("ConfirmButton");
        Frames(2, kStep);
        const auto opponents = Column("PlayerDropParent");
        const auto positions = Column("PositionDropParent");
        const int players = maps[m]->PlayerCount();
        ASSERT_EQ(static_cast<int>(opponents.size()), players - 1);
        ASSERT_EQ(static_cast<int>(positions.size()), players);
        // One option per position plus 无 and 随机: a four-player map offers six.
        ASSERT_EQ(static_cast<int>(positions[0]->options().size()), players + 2);
        // Both columns are moved off their first options, otherwise the reset checked below would
        // pass without anything having been reset.
        Choose(opponents[0], "困难");
        Choose(positions[0], "一号位");

        // The same map again: both columns back to their first options.
        TapButton("ChooseMapButton");
        // No entry is tapped this time; the chooser still has the confirmed map selected, and
        // confirming it again must rebuild the columns too.
        TapButton("ConfirmButton");
        Frames(2, kStep);
        for (Dropdown* d : Column("PlayerDropParent")) EXPECT_EQ(d->value(), 0);
        for (Dropdown* d : Column("PositionDropParent")) {
            EXPECT_EQ(d->value(), 0);
            EXPECT_EQ(static_cast<int>(d->options().size()), players + 2);
        }
    }
}

// Needs no scene, as the text depends on the map alone. The player count is the number of start
// positions; two give a plain "(2)" and more give a range starting at 2.
TEST(ChooseMapEntry, NamesTheMapsPlayerCount) {
    MapSO map;
    map.MapName = "双子渡口";
    map.PlayerPositions = {{0, 0}, {1, 1}};
    EXPECT_EQ(ChooseMapUI::EntryText(map), "双子渡口   (2)");
    map.PlayerPositions.push_back({2, 2});
    EXPECT_EQ(ChooseMapUI::EntryText(map), "双子渡口   (2-3)");
    map.PlayerPositions.push_back({3, 3});
    EXPECT_EQ(ChooseMapUI::EntryText(map), "双子渡口   (2-4)");
}

TEST_F(SetUpE2ETest, ARefusedSetUpShowsItsMessageUntilDismissed) {
    OpenSetUp();
    // A new set-up: every opponent on None.
    TapButton("EnterButton");
    SceneObject* error = Named("Error");
    ASSERT_TRUE(error && error->activeInTree());
    EXPECT_EQ(error->FindInChildren<Text>()->text, "您至少需要选择一名玩家才能进入对战!\n");
    EXPECT_FALSE(Level()->loadPending());
    TapButton("OkButton");
    // Uses the scene lookup directly, because the Named helper would report the expected absence
    // as a failure.
    EXPECT_FALSE(SceneObject::Find("Error"));
    EXPECT_EQ(SceneLoader::ActiveScene().buildPosition, 1);
}

TEST_F(SetUpE2ETest, ClosingTheChooserKeepsTheConfirmedMap) {
    OpenSetUp();
    const MapSOPtr confirmed = Chooser()->ConfirmedMap();
    TapButton("ChooseMapButton");
    SceneObject* last = Chooser()->MapScrollParent->children().back();
    Tap(Center(last->GetComponent<Button>()->screenRect()));
    // Proves that the tap really changed the selection; without that, closing would have nothing
    // to undo and the checks below would pass for no reason.
    ASSERT_NE(Chooser()->currentSelectedMap(), confirmed);
    TapButton("CloseButton");
    EXPECT_FALSE(Level()->ChooseMapUI->activeFlag());
    EXPECT_EQ(Chooser()->currentSelectedMap(), confirmed);
    EXPECT_EQ(Level()->MapName->text, confirmed->MapName);
    EXPECT_EQ(static_cast<int>(Column("PositionDropParent").size()), confirmed->PlayerCount());
}

// A match scene that cannot load (it was logged) hands the screen back instead of leaving the
// overlay up for good.
TEST_F(SetUpE2ETest, AMatchSceneThatCannotLoadGivesTheScreenBack) {
    OpenSetUp();
    // An opponent and positions for both sides make the set-up acceptable, so that enter reaches
    // the load instead of the refusal message.
    Choose(Column("PlayerDropParent")[0], "简单");
    Choose(Column("PositionDropParent")[0], "随机");
    Choose(Column("PositionDropParent")[1], "随机");
    Level()->MapIndex = 90;  // no scene at build position 92
    TapButton("EnterButton");
    // Three frames are far fewer than the 2 s overlay wait, so the screen has to come back as soon
    // as the load fails.
    Frames(3, kStep);
    EXPECT_EQ(SceneLoader::ActiveScene().buildPosition, 1);
    EXPECT_FALSE(Level()->LoadPanel->sceneObject()->activeInTree());
    EXPECT_FALSE(Level()->loadPending());
    EXPECT_TRUE(Debug::Contains("no scene at build position 92"));
    // Starting a load stops the menu music, so a failed one must leave it playing.
    EXPECT_TRUE(Playing(0));
}

TEST_F(SetUpE2ETest, BackOpensTheMainMenu) {
    OpenSetUp();
    TapButton("BackButton");
    EXPECT_EQ(SceneLoader::ActiveScene().buildPosition, 0);
}

}  // namespace
