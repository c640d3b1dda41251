// The match HUD as the match scene wires it: the amount format, the resource bar's counts, the
// cost panels' figures and hooks, the first-run hiding, and the action bar of the selected unit
// driven by injected taps.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Actions/ActionSO.h"
#include "Manager/SettingsManager.h"
#include "Scenes/MatchHud.h"
#include "UI/ActionBar.h"
#include "UI/ActionButton.h"
#include "UI/AmountText.h"
#include "UI/CostEntries.h"
#include "UI/PlaceBuildingUI.h"
#include "UI/ResourcesUI.h"
#include "UI/TrainingUnitUI.h"
#include "platform/Camera.h"
#include "platform/Debug.h"
#include "platform/Input.h"
#include "platform/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/UnitFixture.h"

using namespace cf;

// ---- The amount format ---------------------------------------------------------------------

TEST(AmountTextTest, GroupsThreeDigitsAndReadsItsOwnTextBack) {
    // Each row is checked in both directions. -999 and -100000 have digit groups that end right at
    // the sign, where a comma could slip in behind it. INT_MIN has no positive counterpart in an
    // int, so formatting by a plain change of sign would overflow.
    const struct {
        int amount;
        const char* shown;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {1500, "1,500"},
        {12500, "12,500"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {-1, "-1"},
        {-999, "-999"},
        {-1500, "-1,500"},
        {-100000, "-100,000"},
        {INT_MAX, "2,147,483,647"},
        {INT_MIN, "-2,147,483,648"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AmountText::Format(c.amount), c.shown) << c.amount;
        EXPECT_EQ(AmountText::Parse(c.shown), std::optional<int>(c.amount)) << c.shown;
    }
}

TEST(AmountTextTest, ReadsByRemovingEveryCommaAndRefusesTheRest) {
    // An empty optional means that the text is refused. A lone comma is refused just as "" is,
    // because nothing is left once it has been removed, and 3,000,000,000 is above the largest
    // int, 2,147,483,647.
    const struct {
        const char* text;
        std::optional<int> read;
    } cases[] = {
        {"1,2,3", 123},  // every "," goes, wherever it stands
        {",500", 500},
        {"12500", 12500},
        {"", std::nullopt},
        {",", std::nullopt},
        {"abc", std::nullopt},
        {"12 500", std::nullopt},
        {"1.5", std::nullopt},
        {"150x", std::nullopt},
        {"3,000,000,000", std::nullopt},  // beyond an int
    };
    for (const auto& c : cases) EXPECT_EQ(AmountText::Parse(c.text), c.read) << c.text;
}

namespace {

// An action that counts its presses.
class CountingAction : public ActionSO {
public:
    // Mutable because ExecuteAction is const and still has to count.
    mutable int runs = 0;
    void ExecuteAction() const override { ++runs; }
};

std::shared_ptr<CountingAction> MakeAction(const std::string& name) {
    auto a = std::make_shared<CountingAction>();
    a->UnitName = name;
    auto icon = std::make_shared<Sprite>();
    // The picture's name is derived from the action's name, so a button that pairs one action's
    // icon with another's label is noticed.
    icon->name = "icon of " + name;
    a->Icon = icon;
    return a;
}

SpritePtr NamedSprite(const std::string& name) {
    auto s = std::make_shared<Sprite>();
    s->name = name;
    return s;
}

// The point at which tests press a button: a rect at (100, 40) of 80 x 60 gives (140, 70), as far
// from every edge as possible.
Vector2 Center(const Rect& r) {
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

// Asks for the state in the tree, so an element below a hidden parent counts as hidden, and so
// does a null component.
bool Visible(const Component* c) {
    return c && c->sceneObject()->activeInTree();
}

// The children of `parent` that stay after this frame.
std::vector<SceneObject*> Staying(const LayoutRect* parent) {
    std::vector<SceneObject*> out;
    // Destroyed objects stay in the child list until the frame ends. Skipping them lets a test
    // read the new content in the same frame in which it replaced the old.
    for (SceneObject* g : parent->sceneObject()->children())
        if (!g->IsPendingDestroy()) out.push_back(g);
    return out;
}

}  // namespace

// The HUD of a match over a screen of 1920 x 1080 pixels, one world unit per pixel with the
// world's origin in the middle.
class HudTest : public UnitFixture {
protected:
    // Builds the HUD but runs no frame. Its parts are thus still before their first run when a
    // test begins, and a test that wants them settled and hidden starts with Frames(1).
    void SetUp() override {
        UnitFixture::SetUp();
        Screen::SetSize(1920, 1080);
        SceneObject* cam = SceneObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        // 540 is half the screen's 1080 pixels, so a view 1080 units high covers 1080 pixels.
        cam->AddComponent<Camera>()->orthographicSize = 540.f;
        canvas = Canvas::Create("HUD");
        Scenes::BuildMatchHud(*canvas, *manager);
        resources = canvas->sceneObject()->FindInChildren<ResourcesUI>(true);
        // The builder stores the bar and the panels in the manager, and the tests take them from
        // there, so they work on the same objects that the game code reaches.
        bar = manager->ActionBar.get();
        place = manager->PlaceBuildingUI.get();
        training = manager->TrainingUnitUI.get();
        // Stops the test here if a part was not built, before the lines below use the pointers.
        ASSERT_TRUE(resources && bar && place && training);
        // Pictures of our own, so an entry's picture tells which resource it stands for.
        place->goldIcon = training->goldIcon = NamedSprite("gold");
        place->woodIcon = NamedSprite("wood");
        training->meatIcon = NamedSprite("meat");
        place->crystalIcon = training->crystalIcon = NamedSprite("crystal");
    }

    // The order is wood, gold, meat, crystal, which differs from SettingsManager::SetAmounts,
    // where meat comes before gold. It raises no event, so the counters do not start moving until
    // onResourcesChanged is invoked.
    void SetAmounts(int wood, int gold, int meat, int crystal) {
        manager->WoodAmount = wood;
        manager->GoldAmount = gold;
        manager->MeatAmount = meat;
        manager->CrystalAmount = crystal;
    }
    // Reads a counter back as a number. Text that is no amount fails the test at once and gives
    // INT_MIN, far from the values compared here.
    int Shown(const Ref<Text>& text) const {
        std::optional<int> v = AmountText::Parse(text->text);
        EXPECT_TRUE(v) << text->text;
        return v.value_or(INT_MIN);
    }
    // Moves the origin from the middle of the world to the corner of the screen: world (-200, 0)
    // becomes pixel (760, 540).
    static Vector2 ToScreen(Vector2 world) { return {world.x + 960.f, world.y + 540.f}; }
    // Aims a little above the unit's position, at the unit itself.
    static Vector2 Body(const Unit* u) {
        return Vector2(u->transform().position()) + Vector2(0.f, 0.45f);
    }
    // A full click. Press and release fall in separate frames, so one frame sees the button down
    // before another sees it come up. Two frames pass in each call.
    static void Tap(Vector2 screen) {
        Input::InjectMouseMove(screen);
        Input::InjectMouseButton(0, true, screen);
        Frames(1);
        Input::InjectMouseButton(0, false, screen);
        Frames(1);
    }
    // The same click by finger, sent as a touch and not as mouse input, so both input paths are
    // tested.
    static void Touch(Vector2 screen) {
        Input::InjectTouch(1, FingerPhase::Began, screen);
        Frames(1);
        Input::InjectTouch(1, FingerPhase::Ended, screen);
        Frames(1);
    }
    Unit* OwnWithActions(Vector2 at, const std::vector<std::shared_ptr<CountingAction>>& actions) {
        auto* u = MakeUnit<HumanoidUnit>("BlueUnit", at);
        // The list is filled before the unit is selected, because the bar makes its buttons from
        // it at the moment of selection.
        for (const auto& a : actions) u->Actions.push_back(a);
        return u;
    }
    std::vector<std::string> ButtonNames() const {
        std::vector<std::string> out;
        // A button that has been destroyed reads "(gone)", so a stale reference shows up in the
        // comparison instead of being dereferenced.
        for (const auto& b : bar->ActionButtons) out.push_back(b ? b->unitName()->text : "(gone)");
        return out;
    }

    Canvas* canvas = nullptr;
    ResourcesUI* resources = nullptr;
    ActionBar* bar = nullptr;
    PlaceBuildingUI* place = nullptr;
    TrainingUnitUI* training = nullptr;
};

// ---- The resource bar ----------------------------------------------------------------------

TEST_F(HudTest, TheBarFirstShowsTheAmountsHeld) {
    // The match starts with the set-up's amounts; crystal is only ever found.
    SettingsManager::Get()->SetAmounts(12500, 1000, 999, 0);
    // Set on the manager directly, because crystal is not taken from the settings.
    manager->CrystalAmount = 1234567;
    // One frame is enough for the final figures: the first display sets the text outright and does
    // not count up from 0.
    Frames(1);
    EXPECT_EQ(resources->WoodAmount->text, "12,500");
    EXPECT_EQ(resources->GoldAmount->text, "999");
    EXPECT_EQ(resources->MeatAmount->text, "1,000");
    EXPECT_EQ(resources->CrystalAmount->text, "1,234,567");
}

TEST_F(HudTest, ACountEasesInQuadToTheNewAmountInHalfASecond) {
    Frames(1);
    ASSERT_EQ(resources->WoodAmount->text, "0");
    SetAmounts(10000, 0, 0, 0);
    manager->onResourcesChanged.Invoke();
    // For instance, 5 frames are 0.1 s, a fifth of the run: 10000 * 0.2 * 0.2 = 400. After 20
    // frames t is 0.8, which gives 6400, and 25 frames complete the half second.
    const struct {
        int frames;  // of 0.02 s, counted from the change
        int shown;   // 10000 * t^2, t = elapsed / 0.5 s
    } steps[] = {{5, 400}, {10, 1600}, {20, 6400}, {25, 10000}};
    int done = 0;
    for (const auto& s : steps) {
        // The table counts frames from the change, so each round runs just the difference to the
        // step before: 5, 5, 10 and 5.
        Frames(s.frames - done);
        done = s.frames;
        // The tolerance of 2 leaves room for rounding to a whole figure and for the sum of the
        // frame times.
        EXPECT_NEAR(Shown(resources->WoodAmount), s.shown, 2) << "after " << s.frames;
    }
    EXPECT_EQ(resources->WoodAmount->text, "10,000");
    // Well past the end, the figure must stay at the target and not run beyond it.
    Frames(10);
    EXPECT_EQ(resources->WoodAmount->text, "10,000");
}

// Two counts can run on one text at once. The checks look at the second count shortly after its
// start and again when both must be over.
TEST_F(HudTest, ACountStartedDuringAnotherSettlesOnTheNewestAmount) {
    const struct {
        int first, second;
        int gapFrames;  // of 0.02 s between the two changes
    } cases[] = {
        {1000, 5000, 10},  // 0.2 s apart: the second starts from what the first shows then
        {5000, 200, 10},   // down again while counting up
        {3000, 3500, 0},   // in the same frame
        {1000, 1200, 24},  // one frame before the first ends
        {2500, 1500, 40},  // after the first has ended
    };
    for (const auto& c : cases) {
        SetAmounts(0, 0, 0, 0);
        // Brings the text back by hand, because no event is raised for the reset. The previous
        // row's counts have ended by now, so nothing overwrites the 0.
        resources->WoodAmount->text = "0";
        Frames(1);
        manager->WoodAmount = c.first;
        manager->onResourcesChanged.Invoke();
        // A gap of 0 runs no frame, so both changes fall in the same frame and the second count
        // starts from the 0 still on show.
        Frames(c.gapFrames);
        const int shownAtSecond = Shown(resources->WoodAmount);
        manager->WoodAmount = c.second;
        manager->onResourcesChanged.Invoke();
        Frames(5);  // 0.1 s into the second count: it runs from what was shown
        const float t = 0.2f;
        // In the first row the first count stands at 1000 * 0.4 * 0.4 = 160 after 10 frames. The
        // second then runs from 160 towards 5000, and 5 frames later it shows 160 + 4840 * 0.04,
        // about 354.
        const float expected = shownAtSecond + (c.second - shownAtSecond) * t * t;
        // The older count may still write first in a frame; the newest writes last.
        EXPECT_NEAR(Shown(resources->WoodAmount), expected, 3) << c.first << " then " << c.second;
        // Another 0.6 s is longer than a whole count, so the older and the newer have both ended
        // and the last writer has left the final text.
        Frames(30);
        EXPECT_EQ(resources->WoodAmount->text, AmountText::Format(c.second))
            << c.first << " then " << c.second;
    }
}

TEST_F(HudTest, EachCounterFollowsItsOwnResource) {
    Frames(1);
    // Four different amounts in one change, so a counter wired to a neighbour's resource shows the
    // wrong figure.
    SetAmounts(150, 2500, 40, 1000000);
    manager->onResourcesChanged.Invoke();
    Frames(30);
    EXPECT_EQ(resources->WoodAmount->text, "150");
    EXPECT_EQ(resources->GoldAmount->text, "2,500");
    EXPECT_EQ(resources->MeatAmount->text, "40");
    EXPECT_EQ(resources->CrystalAmount->text, "1,000,000");
}

TEST_F(HudTest, AResourceTextThatIsNoAmountIsReportedAndCountedFromZero) {
    Frames(1);
    resources->GoldAmount->text = "lots";
    manager->GoldAmount = 800;
    manager->onResourcesChanged.Invoke();
    // The report comes with the event itself, before a frame has run, because the count needs its
    // starting figure right then.
    EXPECT_TRUE(Debug::Contains("ResourcesUI: GoldAmount does not show an amount: \"lots\""));
    Frames(30);
    // The unreadable text stops nothing: the count starts from zero and ends on the right amount.
    EXPECT_EQ(resources->GoldAmount->text, "800");
}

// ---- The cost panels -----------------------------------------------------------------------

namespace {
// What a player sees of one cost: the picture's name, the figure and its colour.
struct Entry {
    std::string icon;
    std::string figure;
    Color color;
};

std::vector<Entry> EntriesOf(const LayoutRect* parent) {
    std::vector<Entry> out;
    for (SceneObject* g : Staying(parent)) {
        // A missing picture or text becomes an empty string, so the comparison reports it as a
        // wrong entry instead of the helper reading a null pointer.
        Image* image = g->FindInChildren<Image>(true);
        Text* text = g->FindInChildren<Text>(true);
        out.push_back({image && image->sprite ? image->sprite->name : "", text ? text->text : "",
                       text ? text->color : Color{}});
    }
    return out;
}

void ExpectEntries(const std::vector<Entry>& actual, const std::vector<Entry>& expected,
                   const std::string& what) {
    // A failed ASSERT leaves just this helper, not the test that called it. It keeps the loop
    // below from reading past the end when the sizes differ.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].icon, expected[i].icon) << what << " #" << i;
        EXPECT_EQ(actual[i].figure, expected[i].figure) << what << " #" << i;
        EXPECT_EQ(actual[i].color, expected[i].color) << what << " #" << i;
    }
}

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlack{0, 0, 0, 1};
}  // namespace

TEST_F(HudTest, ThePlacementPanelShowsEachCostAboveZeroRedWhenShort) {
    Frames(1);
    // Holding exactly the cost is enough: 149 of 150 wood is red, 150 of 150 is black. The order
    // is gold, wood, crystal, a cost of 0 gets no entry, and each colour depends on its own
    // resource alone.
    const struct {
        int gold, wood, crystal;  // costs
        int heldGold, heldWood, heldCrystal;
        std::vector<Entry> entries;
    } cases[] = {
        {0, 150, 0, 0, 149, 0, {{"wood", "150", kRed}}},
        {0, 150, 0, 0, 150, 0, {{"wood", "150", kBlack}}},
        {1500,
         1000,
         20,
         1499,
         5000,
         20,
         {{"gold", "1,500", kRed}, {"wood", "1,000", kBlack}, {"crystal", "20", kBlack}}},
        {2500, 3500, 0, 2500, 3499, 0, {{"gold", "2,500", kBlack}, {"wood", "3,500", kRed}}},
        {0, 0, 5, 0, 0, 0, {{"crystal", "5", kRed}}},
        {0, 0, 0, 0, 0, 0, {}},
    };
    for (const auto& c : cases) {
        manager->GoldAmount = c.heldGold;
        manager->WoodAmount = c.heldWood;
        manager->CrystalAmount = c.heldCrystal;
        manager->MeatAmount = 1000000;  // buildings never cost meat
        // The panel stays open from one row to the next, so each call must replace the entries of
        // the row before and not add to them.
        place->ShowRectangle(c.gold, c.wood, c.crystal);
        EXPECT_TRUE(Visible(place));
        ExpectEntries(EntriesOf(place->telemplateParent.get()), c.entries,
                      std::to_string(c.gold) + "/" + std::to_string(c.wood) + "/" +
                          std::to_string(c.crystal));
        Frames(1);  // the replaced entries leave at the end of the frame
        // Counts the raw children, with no filter for pending ones, so old entries that were
        // merely hidden would be found here.
        EXPECT_EQ(place->telemplateParent->sceneObject()->children().size(), c.entries.size());
    }
}

TEST_F(HudTest, TheTrainingPanelShowsGoldMeatAndCrystal) {
    Frames(1);
    // The second row is short of gold and crystal by one and holds exactly the meat it needs, so
    // two red entries stand around a black one. The third has no gold cost and therefore starts
    // with meat.
    const struct {
        int gold, meat, crystal;
        int heldGold, heldMeat, heldCrystal;
        std::vector<Entry> entries;
    } cases[] = {
        {100, 150, 0, 100, 149, 0, {{"gold", "100", kBlack}, {"meat", "150", kRed}}},
        {600,
         600,
         20,
         599,
         600,
         19,
         {{"gold", "600", kRed}, {"meat", "600", kBlack}, {"crystal", "20", kRed}}},
        {0, 1200, 0, 0, 1200, 0, {{"meat", "1,200", kBlack}}},
    };
    for (const auto& c : cases) {
        manager->GoldAmount = c.heldGold;
        manager->MeatAmount = c.heldMeat;
        manager->CrystalAmount = c.heldCrystal;
        manager->WoodAmount = 0;  // units never cost wood
        training->ShowRectangle(c.gold, c.meat, c.crystal);
        EXPECT_TRUE(Visible(training));
        ExpectEntries(EntriesOf(training->telemplateParent.get()), c.entries,
                      std::to_string(c.gold) + "/" + std::to_string(c.meat) + "/" +
                          std::to_string(c.crystal));
        Frames(1);
    }
}

// The colour is worked out when the panel opens and is not tied to the counters.
TEST_F(HudTest, CostColoursAreThoseOfTheMomentThePanelOpened) {
    Frames(1);
    manager->WoodAmount = 100;
    place->ShowRectangle(0, 150, 0);
    // Now there is more than enough wood, and the counters are told and given time to finish, yet
    // the open panel keeps its red figure.
    manager->WoodAmount = 5000;
    manager->onResourcesChanged.Invoke();
    Frames(30);
    ExpectEntries(EntriesOf(place->telemplateParent.get()), {{"wood", "150", kRed}}, "later");
    // Opening it again without hiding it first makes new entries with the amounts of now.
    place->ShowRectangle(0, 150, 0);
    ExpectEntries(EntriesOf(place->telemplateParent.get()), {{"wood", "150", kBlack}}, "again");
}

TEST_F(HudTest, PlacementHooksAddUpWhileShownAndHidingDropsThem) {
    Frames(1);
    std::vector<std::string> calls;
    // Makes a hook that writes down its name when it runs. The inner lambda copies the name,
    // because the parameter is gone by the time a button is pressed; the list is shared by
    // reference and must outlive the hooks.
    auto hook = [&calls](std::string name) { return [&calls, name] { calls.push_back(name); }; };
    place->ShowRectangle(0, 150, 0);
    place->RegisterHooks(hook("confirm 1"), hook("cancel 1"));
    // Shown a second time without being hidden, so the first pair of hooks stays and the second is
    // added to it.
    place->ShowRectangle(0, 150, 0);
    place->RegisterHooks(hook("confirm 2"), hook("cancel 2"));
    place->confirmButton->onClick.Invoke();
    place->cancleButton->onClick.Invoke();
    // One press runs both hooks of that button in the order of registration. Code that places a
    // building twice without hiding the panel gets both calls.
    EXPECT_EQ(calls, (std::vector<std::string>{"confirm 1", "confirm 2", "cancel 1", "cancel 2"}));

    place->HideRectangle();
    EXPECT_FALSE(Visible(place));
    EXPECT_EQ(place->confirmButton->onClick.listenerCount(), 0);
    EXPECT_EQ(place->cancleButton->onClick.listenerCount(), 0);

    calls.clear();
    place->ShowRectangle(0, 150, 0);
    place->RegisterHooks(hook("confirm 3"), hook("cancel 3"));
    // Hooks from before the hiding must not come back when the panel is used again.
    place->confirmButton->onClick.Invoke();
    EXPECT_EQ(calls, std::vector<std::string>{"confirm 3"});
}

// Differs from the placement panel: registering replaces the earlier pair, so while the panel is
// open the last caller alone is told.
TEST_F(HudTest, TheTrainingPanelAlwaysHoldsExactlyOnePairOfHooks) {
    Frames(1);
    std::vector<std::string> calls;
    auto hook = [&calls](std::string name) { return [&calls, name] { calls.push_back(name); }; };
    training->ShowRectangle(100, 150, 0);
    training->RegisterHooks(hook("confirm 1"), hook("cancel 1"));
    // Opened again without hiding, as in the placement test, so the two panels can be compared
    // directly.
    training->ShowRectangle(100, 150, 0);
    training->RegisterHooks(hook("confirm 2"), hook("cancel 2"));
    training->ConfirmButton->onClick.Invoke();
    training->CancleButton->onClick.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"confirm 2", "cancel 2"}));
    EXPECT_EQ(training->ConfirmButton->onClick.listenerCount(), 1);

    training->HideRectangle();
    // Hiding takes the last pair away too, so a closed panel holds no hooks at all.
    EXPECT_EQ(training->ConfirmButton->onClick.listenerCount(), 0);
    EXPECT_EQ(training->CancleButton->onClick.listenerCount(), 0);
}

TEST_F(HudTest, AConfirmPressedWithTheMouseRunsTheHookOnce) {
    Frames(1);
    int confirmed = 0, cancelled = 0;
    place->ShowRectangle(0, 150, 0);
    place->RegisterHooks([&] { ++confirmed; }, [&] { ++cancelled; });
    // The buttons need a frame of layout after the panel opens, or their screen rects would not
    // yet be where they are drawn.
    Frames(1);
    Tap(Center(place->confirmButton->screenRect()));
    EXPECT_EQ(confirmed, 1);
    // The panel is still open, since this confirm hook does nothing but count. The same frame
    // set-up thus serves the finger press on the other button.
    Touch(Center(place->cancleButton->screenRect()));
    EXPECT_EQ(cancelled, 1);
}

// ---- Hidden at the start, unless a caller showed it first ----------------------------------

TEST_F(HudTest, BarAndPanelsHideThemselvesWhenTheyFirstRun) {
    // Checks the starting point, so that being hidden below is the work of the first run.
    ASSERT_TRUE(Visible(bar) && Visible(place) && Visible(training));  // as the scene made them
    Frames(1);
    EXPECT_FALSE(Visible(bar));
    EXPECT_FALSE(Visible(place));
    EXPECT_FALSE(Visible(training));
    EXPECT_TRUE(Visible(resources));
}

TEST_F(HudTest, WhatACallerShowedBeforeTheFirstRunStaysShownWithItsContent) {
    auto action = MakeAction("城堡");
    int confirmed = 0, trained = 0;
    // The first placement of a match, opened before the HUD has run once.
    bar->ShowActionBar();
    bar->RegisterActionButton(action->Icon, action->UnitName,
                              [action] { action->ExecuteAction(); });
    place->ShowRectangle(0, 150, 0);
    place->RegisterHooks([&] { ++confirmed; }, [] {});
    training->ShowRectangle(100, 150, 0);
    training->RegisterHooks([&] { ++trained; }, [] {});
    // One frame holds the first run, and the second shows that nothing hides the parts afterwards.
    Frames(2);
    EXPECT_TRUE(Visible(bar));
    EXPECT_TRUE(Visible(place));
    EXPECT_TRUE(Visible(training));
    ASSERT_EQ(bar->ActionButtons.size(), 1u);
    ASSERT_TRUE(bar->ActionButtons[0]);
    // Presses through the stored hooks, so content that stayed visible but lost its listeners
    // would fail in the counts below.
    bar->ActionButtons[0]->button()->onClick.Invoke();
    place->confirmButton->onClick.Invoke();
    training->ConfirmButton->onClick.Invoke();
    EXPECT_EQ(action->runs, 1);
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(trained, 1);
}

TEST_F(HudTest, APanelMadeHiddenStartsWhenFirstShownAndStaysShown) {
    Frames(1);
    SceneObject* obj = SceneObject::Create("LatePanel");
    // Switched off before the component is added, so its first run is put off until ShowRectangle
    // makes the object active.
    obj->SetActive(false);
    auto* late = obj->AddComponent<TrainingUnitUI>();
    late->ConfirmButton = training->ConfirmButton;
    // All costs are zero, so no entry is due, and the panel gets by without a parent or icons for
    // them.
    late->ShowRectangle(0, 0, 0);
    // The delayed first run falls in these frames and must not take the showing back.
    Frames(2);
    EXPECT_TRUE(obj->activeInTree());
}

// ---- The action bar of the selected unit ---------------------------------------------------

TEST_F(HudTest, ASelectedUnitShowsOneButtonPerActionInListOrder) {
    Frames(1);
    auto castle = MakeAction("城堡"), barracks = MakeAction("兵营"), tower = MakeAction("箭塔");
    Unit* builder = OwnWithActions({-200, 0}, {castle, barracks, tower});
    auto trainer = MakeAction("工人");
    Unit* other = OwnWithActions({200, 0}, {trainer});

    // Selects by a real tap, so the path from the pointer through the manager to the bar is tested
    // as a whole.
    Tap(ToScreen(Body(builder)));
    ASSERT_EQ(manager->ActiveUnit.get(), builder);
    EXPECT_TRUE(Visible(bar));
    // Compares the full list, so a missing button, a doubled one or a changed order would fail.
    EXPECT_EQ(ButtonNames(), (std::vector<std::string>{"城堡", "兵营", "箭塔"}));
    std::vector<std::string> icons;
    for (const auto& b : bar->ActionButtons) icons.push_back(b->buttonIcon->sprite->name);
    EXPECT_EQ(icons, (std::vector<std::string>{"icon of 城堡", "icon of 兵营", "icon of 箭塔"}));

    // Goes straight from one unit to the other without a reset between, so the bar has to drop the
    // three old buttons by itself.
    Tap(ToScreen(Body(other)));
    ASSERT_EQ(manager->ActiveUnit.get(), other);
    EXPECT_TRUE(Visible(bar));
    EXPECT_EQ(ButtonNames(), std::vector<std::string>{"工人"});
    // Looks at the objects as well as the bar's own list; old buttons left under the bar would
    // still be drawn.
    EXPECT_EQ(Staying(bar->sceneObject()->GetComponent<LayoutRect>()).size(), 1u);

    manager->ResetSelectedUnits();
    EXPECT_FALSE(Visible(bar));
    // The bar is hidden and its list emptied at once, while the button objects leave with the end
    // of the frame, which is why the raw child count is read one frame later.
    EXPECT_TRUE(bar->ActionButtons.empty());
    Frames(1);
    EXPECT_EQ(bar->sceneObject()->children().size(), 0u);
}

TEST_F(HudTest, AUnitWithoutActionsLeavesTheBarHidden) {
    Frames(1);
    Unit* plain = MakeUnit<HumanoidUnit>("BlueUnit", {0, 0});
    // The red unit has an action, so it is its side, and not an empty list, that must keep the bar
    // hidden.
    Unit* foe = OwnWithActions({300, 0}, {MakeAction("战士")});
    foe->sceneObject()->SetTag("RedUnit");
    Tap(ToScreen(Body(plain)));
    ASSERT_EQ(manager->ActiveUnit.get(), plain);
    EXPECT_FALSE(Visible(bar));
    EXPECT_TRUE(bar->ActionButtons.empty());
    // Clears the first selection, so the last check depends on the tap on the red unit alone.
    manager->ResetSelectedUnits();
    Tap(ToScreen(Body(foe)));  // another side's unit is never the active one
    EXPECT_FALSE(Visible(bar));
}

TEST_F(HudTest, PressingAButtonRunsItsActionOnceWithMouseOrFinger) {
    Frames(1);
    auto first = MakeAction("城堡"), second = MakeAction("兵营");
    Unit* builder = OwnWithActions({0, 0}, {first, second});
    Tap(ToScreen(Body(builder)));
    ASSERT_EQ(bar->ActionButtons.size(), 2u);
    Frames(1);  // laid out

    // Takes the second button first, so an action bound to the wrong place in the list would raise
    // the other counter.
    Tap(Center(bar->ActionButtons[1]->button()->screenRect()));
    EXPECT_EQ(second->runs, 1);
    EXPECT_EQ(first->runs, 0);
    // The press belongs to the HUD: the selection and its buttons stay.
    EXPECT_EQ(manager->ActiveUnit.get(), builder);
    ASSERT_EQ(bar->ActionButtons.size(), 2u);

    Touch(Center(bar->ActionButtons[0]->button()->screenRect()));
    EXPECT_EQ(first->runs, 1);
    // Unchanged by the touch: one finger press runs one action, and not again as a mouse click.
    EXPECT_EQ(second->runs, 1);
    EXPECT_EQ(manager->ActiveUnit.get(), builder);
}

TEST_F(HudTest, ButtonsAreBigEnoughForAFingerAndInsideTheScreen) {
    for (Vector2 size : {Vector2{1920, 1080}, Vector2{1280, 720}}) {
        Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
        // Shown before the HUD's first run, which must leave it open; the buttons are then laid
        // out in the frame below.
        bar->ShowActionBar();
        // Five buttons with a long name make a wide row, the hard case for staying inside the
        // screen.
        for (int i = 0; i < 5; ++i) bar->RegisterActionButton(nullptr, "哥布林营地", [] {});
        place->ShowRectangle(1, 1, 1);
        // The layout has to run at the new screen size before the rects are read.
        Frames(1);
        const Rect screen{0, 0, size.x, size.y};
        std::vector<const UIElement*> pressable;
        // The pointers hold until the bar is cleared at the end of this round, and the list is
        // made anew for the next size.
        for (const auto& b : bar->ActionButtons) pressable.push_back(b->button());
        pressable.push_back(place->confirmButton.get());
        pressable.push_back(place->cancleButton.get());
        for (const UIElement* e : pressable) {
            Rect r = e->screenRect();
            // About 9 mm on a 1280 x 720 screen of 13 inches (113 dpi).
            EXPECT_GE(r.w, 40.f * size.y / 720.f) << e->sceneObject()->name();
            EXPECT_GE(r.h, 40.f * size.y / 720.f) << e->sceneObject()->name();
            // Two opposite corners inside the screen are enough to place the whole rect inside it.
            EXPECT_TRUE(screen.Contains({r.x, r.y}) && screen.Contains({r.x + r.w, r.y + r.h}))
                << e->sceneObject()->name() << " at " << size.x;
        }
        // The five-character name fits its button.
        Text* name = bar->ActionButtons[0]->unitName();
        EXPECT_LE(name->preferredSize().x, 150.f) << size.x;
        // Measured in real pixels after the canvas scale, so text that fits by shrinking too far
        // on the small screen would fail.
        EXPECT_GE(name->PixelSize(name->rectTransform()->scale()), 14) << size.x;
        // Empties the bar and lets a frame remove the objects, so the next size starts with its
        // own five buttons.
        bar->ClearAllActionButtons();
        Frames(1);
    }
}
