/*
 * Drives widgets through injected mouse, wheel and touch input and checks the rectangles, hits,
 * values and callbacks that result. Input takes effect when a frame runs: the UI handles it first
 * and the game components update after it, so the helpers inject and then step one frame. Layout,
 * visibility and raycasts answer from the current tree, so those tests often read them without
 * stepping. The window starts at 1920x1080, the canvas's own reference, which makes canvas units
 * equal to pixels until a test resizes it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/Input.h"
#include "platform/Recipe.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Panel.h"
#include "platform/ui/LayoutRect.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UI.h"
#include "support/EngineFixture.h"

using namespace cf;

namespace {

// The hundredth of a unit allows for float rounding in scaled layouts; what names the failing case
// when one call serves several rows.
void ExpectRect(Rect got, Rect want, const std::string& what = "") {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
    EXPECT_NEAR(got.w, want.w, 0.01f) << what;
    EXPECT_NEAR(got.h, want.h, 0.01f) << what;
}

// Records what game code sees in its frame step.
class PointerProbe : public Component {
public:
    // One entry per game step, so the index is the number of frames since the probe started.
    std::vector<bool> overUI;
    // Kept in step with overUI: a frame without fingers records 0 instead of being skipped.
    std::vector<size_t> hitsAtTouch;

protected:
    void Update() override {
        overUI.push_back(UI::IsPointerOverUIElement());
        hitsAtTouch.push_back(
            Input::fingerCount() > 0 ? UI::RaycastAll(Input::TouchAt(0).position).size() : 0u);
    }
};

}  // namespace

// Gives each test a fresh canvas and helpers that turn one gesture into frames. Positions passed
// to the helpers are screen pixels measured from the bottom-left corner, y up.
class UITest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        canvas = Canvas::Create("Canvas");
    }
    LayoutRect* root() const { return canvas->rectTransform(); }

    // A plain image at a pixel rectangle of the 1920x1080 canvas (scale 1).
    Image* Box(const std::string& name, Rect r, LayoutRect* parent = nullptr) {
        auto* img = Image::Create(parent ? parent : root(), name);
        img->rectTransform()->Place({0, 0}, {r.x, r.y}, {r.w, r.h});
        return img;
    }
    // The frame after the injection lets the UI see the press, so its effects can be checked as
    // soon as this returns. MouseUp, MouseTo and Touch work the same way.
    static void MouseDown(Vector2 p) {
        Input::InjectMouseButton(0, true, p);
        Frames(1);
    }
    static void MouseUp(Vector2 p) {
        Input::InjectMouseButton(0, false, p);
        Frames(1);
    }
    // Takes two frames, one for the press and one for the release. Tests that need both in a
    // single frame inject them directly.
    static void Click(Vector2 p) {
        MouseDown(p);
        MouseUp(p);
    }
    static void MouseTo(Vector2 p) {
        Input::InjectMouseMove(p);
        Frames(1);
    }
    static void Touch(int finger, FingerPhase phase, Vector2 p) {
        Input::InjectTouch(finger, phase, p);
        Frames(1);
    }
    // Keeps the order of the hits, so comparing the result checks the stacking as well as the
    // membership.
    static std::vector<std::string> Names(const std::vector<UIElement*>& hits) {
        std::vector<std::string> out;
        for (auto* h : hits) out.push_back(h->sceneObject()->name());
        return out;
    }

    Canvas* canvas = nullptr;
};

// The scale blends the two window ratios by powers: (w / 1920)^(1 - match) * (h / 1080)^match. At
// 2400x1080 the ratios are 1.25 and 1, so match 0.5 gives the root of 1.25, not the plain average
// 1.125. For 1024x768 it is the root of 0.5333 * 0.7111, about 0.6158.
TEST_F(UITest, CanvasScaleMatchesWidthOrHeightLikeAScaler) {
    struct Row {
        int w, h;
        float match, scale;
    };
    const Row rows[] = {
        {1920, 1080, 0.5f, 1.f},
        {1280, 720, 0.f, 2.f / 3},
        {1280, 720, 1.f, 2.f / 3},
        {3840, 2160, 0.5f, 2.f},
        {2400, 1080, 0.f, 1.25f},
        {2400, 1080, 1.f, 1.f},
        {2400, 1080, 0.5f, std::sqrt(1.25f)},
        {1024, 768, 0.5f, 0.61584f},
    };
    for (const Row& r : rows) {
        Screen::SetSize(r.w, r.h);
        canvas->matchWidthOrHeight = r.match;
        EXPECT_NEAR(canvas->scaleFactor(), r.scale, 1e-4f) << r.w << "x" << r.h << " " << r.match;
        // The canvas size is the window divided by the scale, so the canvas still fills the window
        // exactly: at 2400x1080 with scale 1.25 it is 1920x864 units.
        EXPECT_NEAR(canvas->size().x, r.w / r.scale, 0.05f);
        EXPECT_NEAR(canvas->size().y, r.h / r.scale, 0.05f);
        ExpectRect(canvas->rectTransform()->screenRect(),
                   {0, 0, static_cast<float>(r.w), static_cast<float>(r.h)});
    }
}

TEST_F(UITest, AnchorsPivotAndOffsetsPlaceRectanglesAtAnyWindowSize) {
    auto* pinned = LayoutRect::Create("pinned", root());
    // Place uses the one corner for both anchor and pivot, so the offset runs from the parent's
    // corner to the same corner of the box.
    pinned->Place({0, 1}, {30, -60}, {300, 120});  // top-left corner, 30 in and 60 down
    auto* centred = LayoutRect::Create("centred", root());
    // With no Place call the anchor and pivot stay at the centre, and the offset moves the box
    // from the middle of the canvas.
    centred->sizeDelta = {400, 200};
    centred->anchoredPosition = {100, 0};
    auto* stretched = LayoutRect::Create("stretched", root());
    // The margins are left, bottom, right and top, as the expected rectangle shows: x 10, y 20,
    // and 40 and 60 taken off the width and height.
    stretched->Stretch(10, 20, 30, 40);
    auto* child = LayoutRect::Create("child", pinned);
    child->Place({1, 0}, {-10, 10}, {50, 20});  // inside the pinned box, bottom-right

    struct Row {
        int w, h;
    };
    for (Row win : {Row{1920, 1080}, Row{1280, 720}, Row{3840, 2160}}) {
        Screen::SetSize(win.w, win.h);
        float s = canvas->scaleFactor();
        float W = static_cast<float>(win.w), H = static_cast<float>(win.h);
        std::string at = std::to_string(win.w) + "x" + std::to_string(win.h);
        // The pivot is the top edge, so both the offset and the height come off H. At 1280x720 the
        // scale is 2/3 and y is 720 - 40 - 80 = 600.
        ExpectRect(pinned->screenRect(), {30 * s, H - 60 * s - 120 * s, 300 * s, 120 * s},
                   "pinned " + at);
        ExpectRect(centred->screenRect(),
                   {W / 2 + 100 * s - 200 * s, H / 2 - 100 * s, 400 * s, 200 * s}, "centred " + at);
        ExpectRect(stretched->screenRect(), {10 * s, 20 * s, W - 40 * s, H - 60 * s},
                   "stretched " + at);
        Rect p = pinned->screenRect();
        ExpectRect(child->screenRect(), {p.x + p.w - 10 * s - 50 * s, p.y + 10 * s, 50 * s, 20 * s},
                   "child " + at);
        // rect() stays in canvas units whatever the window.
        ExpectRect(pinned->rect(), {0, -120, 300, 120}, "rect " + at);
    }
}

// The box's pivot is its centre, at (960, 540) on screen, and doubling spreads 200x100 evenly
// around it, down to (760, 440). The child's offset and size double with it: 10 becomes 20 and 20
// becomes 40. The box's own rect() keeps its unscaled size.
TEST_F(UITest, LocalScaleScalesAboutThePivotAndCarriesToChildren) {
    auto* box = LayoutRect::Create("box", root());
    box->sizeDelta = {200, 100};
    box->sceneObject()->transform().SetLocalScale({2, 2, 1});
    auto* child = LayoutRect::Create("child", box);
    child->Place({0, 0}, {10, 10}, {20, 20});
    ExpectRect(box->screenRect(), {960 - 200, 540 - 100, 400, 200});
    ExpectRect(child->screenRect(), {760 + 20, 440 + 20, 40, 40});
    ExpectRect(box->rect(), {-100, -50, 200, 100});
}

TEST_F(UITest, PositionIsThePivotInScreenPixelsAndSettingItMovesTheOffset) {
    Screen::SetSize(1280, 720);
    auto* marker = LayoutRect::Create("marker", root());
    marker->Place({1, 0}, {-200, 100}, {10, 10});
    auto* button = LayoutRect::Create("button", root());
    button->Place({0, 1}, {50, -50}, {260, 90});
    // The two boxes have different anchors and pivots, so the offset cannot simply be copied. The
    // button's top-left pivot must land on the marker's bottom-right one, at about (1146.7, 66.7)
    // pixels, which is an offset of (1720, -980) units from the button's own corner.
    button->SetPosition(marker->position());
    EXPECT_NEAR(button->position().x, marker->position().x, 1e-3f);
    EXPECT_NEAR(button->position().y, marker->position().y, 1e-3f);
    // The offset is in canvas units: the marker sits 200 in from the right at any scale.
    EXPECT_NEAR(marker->position().x, 1280 - 200 * (2.f / 3), 1e-3f);
}

TEST_F(UITest, LayoutGroupStacksActiveChildrenAndFitsItsLength) {
    auto* column = LayoutRect::Create("column", root());
    // The height of 0 is a placeholder that fitContent replaces with the fitted length.
    column->Place({0, 1}, {100, -100}, {400, 0});
    auto* group = column->sceneObject()->AddComponent<LayoutGroup>();
    group->spacing = 10;
    // 5 at each side, 20 at the top and 15 at the bottom.
    group->padding = {5, 5, 20, 15};
    group->controlChildCrossSize = true;
    group->fitContent = true;
    std::vector<LayoutRect*> items;
    for (float h : {50.f, 70.f, 30.f, 40.f}) {
        auto* it = LayoutRect::Create("item", column);
        // The width of 123 must give way to 390, the column's 400 less the side padding, because
        // the group controls the cross size.
        it->sizeDelta = {123, h};
        items.push_back(it);
    }
    // A skipped item takes its gap with it, so two items leave a single spacing of 10. No frame
    // runs before the rectangles are read: the destroyed item must drop out at once and the layout
    // must be current on demand.
    items[2]->sceneObject()->SetActive(false);  // hidden items take no room
    Destroy(items[3]->sceneObject());           // nor do items on their way out

    // Fitted: 20 + 50 + 10 + 70 + 15 = 165, growing down from the top-left pivot.
    Rect c = column->screenRect();
    ExpectRect(c, {100, 1080 - 100 - 165, 400, 165}, "column");
    float top = c.y + c.h;
    ExpectRect(items[0]->screenRect(), {105, top - 20 - 50, 390, 50}, "first");
    ExpectRect(items[1]->screenRect(), {105, top - 20 - 50 - 10 - 70, 390, 70}, "second");

    // A row that centres its run and its children.
    auto* row = LayoutRect::Create("row", root());
    row->Place({0, 0}, {0, 0}, {500, 100});
    auto* rowGroup = row->sceneObject()->AddComponent<LayoutGroup>();
    rowGroup->axis = LayoutAxis::Horizontal;
    rowGroup->spacing = 20;
    rowGroup->mainAlignment = LayoutAlign::Center;
    rowGroup->childAlignment = LayoutAlign::Center;
    auto* a = LayoutRect::Create("a", row);
    a->sizeDelta = {100, 40};
    auto* b = LayoutRect::Create("b", row);
    b->sizeDelta = {140, 60};
    b->anchoredPosition = {0, 5};  // an offset from its slot, as a tween would add
    // The run is 100 + 20 + 140 = 260 long, so centring it in 500 starts it at 120, and b follows
    // at 120 + 100 + 20 = 240. Across, a sits at (100 - 40) / 2 = 30 and b at (100 - 60) / 2 = 20,
    // plus its own offset of 5.
    ExpectRect(a->screenRect(), {120, 30, 100, 40}, "a");
    ExpectRect(b->screenRect(), {240, 25, 140, 60}, "b");
}

TEST_F(UITest, SlideAnchorToSlidesTheOffsetAndDiesWithTheObject) {
    auto* rt = LayoutRect::Create("slide", root());
    rt->anchoredPosition = {-400, 0};
    SlideAnchorTo(rt, {0, 100}, 0.2f)->WithEase(Ease::Linear);
    // Five frames of 0.02 s are half of the 0.2 s slide.
    Frames(5);
    EXPECT_NEAR(rt->anchoredPosition.x, -200, 0.5f);
    EXPECT_NEAR(rt->anchoredPosition.y, 50, 0.5f);
    Frames(5);
    EXPECT_NEAR(rt->anchoredPosition.x, 0, 1e-3f);
    EXPECT_NEAR(rt->anchoredPosition.y, 100, 1e-3f);

    SlideAnchorTo(rt, {500, 0}, 1.f);
    Frames(1);
    Destroy(rt->sceneObject());
    Frames(2);
    // The first slide has finished and the second lost its target long before its one second was
    // up, so neither may stay in the list.
    EXPECT_EQ(engine().tweens().ActiveCount(), 0u);
}

TEST_F(UITest, RaycastListsVisibleTargetsTopmostFirstAcrossCanvases) {
    Box("back", {0, 0, 800, 800});
    Box("front", {100, 100, 200, 200});
    auto* parent = Box("parent", {400, 400, 300, 300});
    Box("kid", {50, 50, 50, 50}, parent->rectTransform());  // 450..500 on screen
    // The hidden, disabled and passive boxes are made after the others and cover the same area, so
    // any one that was wrongly accepted would show up in the lists below.
    auto* hidden = Box("hidden", {0, 0, 800, 800});
    hidden->sceneObject()->SetActive(false);
    auto* disabled = Box("disabled", {0, 0, 800, 800});
    disabled->SetEnabled(false);
    auto* passive = Box("passive", {0, 0, 800, 800});
    passive->raycastTarget = false;

    auto* top = Canvas::Create("Top");
    // The sorting order is compared before the order within a canvas: with 5 the small overlay
    // comes ahead of both boxes, with -5 it comes after them.
    top->sortingOrder = 5;
    auto* overlay = Image::Create(top->rectTransform(), "overlay");
    overlay->rectTransform()->Place({0, 0}, {150, 150}, {20, 20});

    EXPECT_EQ(Names(UI::RaycastAll({160, 160})),
              (std::vector<std::string>{"overlay", "front", "back"}));
    EXPECT_EQ(Names(UI::RaycastAll({460, 460})),
              (std::vector<std::string>{"kid", "parent", "back"}));
    EXPECT_EQ(Names(UI::RaycastAll({50, 50})), (std::vector<std::string>{"back"}));
    // No box reaches (900, 900), and the canvas itself does not count as a hit.
    EXPECT_TRUE(UI::RaycastAll({900, 900}).empty());

    // A lower sorting order puts the other canvas underneath.
    top->sortingOrder = -5;
    EXPECT_EQ(Names(UI::RaycastAll({160, 160})),
              (std::vector<std::string>{"front", "back", "overlay"}));
    top->sceneObject()->SetActive(false);
    EXPECT_EQ(Names(UI::RaycastAll({160, 160})), (std::vector<std::string>{"front", "back"}));
}

TEST_F(UITest, MouseOverUIFollowsActiveRaycastTargetsOnly) {
    auto* box = Box("box", {100, 100, 200, 200});
    auto* label = Text::Create(root(), "label", "提示");
    label->rectTransform()->Place({0, 0}, {500, 100}, {200, 200});
    struct Row {
        Vector2 at;
        bool over;
    };
    // The points are inside the box, in the gap, on the label, and one pixel left of the box's
    // edge at 100.
    for (Row r : {Row{{150, 150}, true}, Row{{350, 150}, false}, Row{{550, 150}, false},
                  Row{{99, 150}, false}}) {
        MouseTo(r.at);
        EXPECT_EQ(UI::IsPointerOverUIElement(), r.over) << r.at.x;
    }
    MouseTo({150, 150});
    box->sceneObject()->SetActive(false);
    // The pointer has not moved, but its state is worked out during a frame, so one must run after
    // the box is hidden.
    Frames(1);
    EXPECT_FALSE(UI::IsPointerOverUIElement());
    label->raycastTarget = true;  // texts block only when asked
    MouseTo({550, 150});
    EXPECT_TRUE(UI::IsPointerOverUIElement());
}

TEST_F(UITest, ButtonClicksOnlyWhenPressedAndReleasedOverIt) {
    auto* b = Button::Create(root(), "ok", "确定");
    b->rectTransform()->Place({0, 0}, {100, 100}, {200, 80});
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    Vector2 on{200, 140}, off{600, 600};

    MouseDown(on);
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(clicks, 0);  // a click is a release
    MouseUp(on);
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(clicks, 1);

    // Leaving the button before the release gives up the click; the next block tries the reverse,
    // arriving with the button already held.
    MouseDown(on);
    MouseTo(off);
    MouseUp(off);
    EXPECT_EQ(clicks, 1) << "released elsewhere";

    MouseDown(off);
    MouseTo(on);
    MouseUp(on);
    EXPECT_EQ(clicks, 1) << "pressed elsewhere";

    // Down and up within one frame still click.
    Input::InjectMouseButton(0, true, on);
    // With both changes in before the frame, a look at the held state alone would find the button
    // up and miss the click.
    Input::InjectMouseButton(0, false, on);
    Frames(1);
    EXPECT_EQ(clicks, 2);

    // Other buttons of the mouse do not click.
    Input::InjectMouseButton(1, true, on);
    Frames(1);
    Input::InjectMouseButton(1, false, on);
    Frames(1);
    EXPECT_EQ(clicks, 2);

    // The UI keeps working while the game is paused (the options panel's buttons).
    Time::SetTimeScale(0);
    Click(on);
    EXPECT_EQ(clicks, 3);
    // Restored here because the remaining clicks are meant to test interactable alone.
    Time::SetTimeScale(1);

    b->interactable = false;
    Click(on);
    EXPECT_EQ(clicks, 3);
    EXPECT_TRUE(UI::IsPointerOverUIElement()) << "a disabled button still covers the map";
}

TEST_F(UITest, ClickOnTheLabelReachesTheButtonAndHandlersCanBeReplaced) {
    auto* b = Button::Create(root(), "ok", "确定");
    b->rectTransform()->Place({0, 0}, {100, 100}, {200, 80});
    // The label lies above the button and now takes the hit itself, so the click has to pass from
    // it to the button that holds it.
    b->label()->raycastTarget = true;
    std::vector<std::string> calls;
    b->onClick.AddPersistentListener([&] { calls.push_back("scene"); });
    b->onClick.AddListener([&] { calls.push_back("a"); });
    b->onClick.AddListener([&] { calls.push_back("b"); });
    Click({200, 140});
    EXPECT_EQ(calls, (std::vector<std::string>{"scene", "a", "b"}));

    calls.clear();
    // Drops the run-time handlers a and b; the persistent one stays, which is why scene is called
    // again below.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([&] { calls.push_back("c"); });
    Click({200, 140});
    EXPECT_EQ(calls, (std::vector<std::string>{"scene", "c"}));

    // A handler that clears the list mid-call does not cut the current click short.
    calls.clear();
    b->onClick.AddListener([&] {
        calls.push_back("clear");
        // The handlers of a click are settled when it starts, so after, added behind this one,
        // still runs although the list has just been emptied.
        b->onClick.RemoveAllListeners();
    });
    b->onClick.AddListener([&] { calls.push_back("after"); });
    Click({200, 140});
    EXPECT_EQ(calls, (std::vector<std::string>{"scene", "c", "clear", "after"}));
}

TEST_F(UITest, TouchTapsClickAndOnlyTheFirstTouchIsThePointer) {
    auto* b = Button::Create(root(), "ok", "确定");
    b->rectTransform()->Place({0, 0}, {100, 100}, {200, 80});
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    Vector2 on{200, 140}, off{900, 900};

    // The finger number does not matter: whichever touch goes down while no other is held becomes
    // the pointer.
    Touch(3, FingerPhase::Began, on);
    EXPECT_TRUE(b->isPressed());
    Touch(3, FingerPhase::Ended, on);
    EXPECT_EQ(clicks, 1);

    // Began and ended within one frame: still a tap.
    Input::InjectTouch(4, FingerPhase::Began, on);
    Input::InjectTouch(4, FingerPhase::Ended, on);
    Frames(1);
    EXPECT_EQ(clicks, 2);

    // A second finger on the button while the first rests elsewhere is ignored.
    Touch(1, FingerPhase::Began, off);
    // Finger 1 is still down on an empty spot and remains the pointer, so finger 2's complete tap
    // on the button counts for nothing.
    Touch(2, FingerPhase::Began, on);
    Touch(2, FingerPhase::Ended, on);
    Touch(1, FingerPhase::Ended, off);
    EXPECT_EQ(clicks, 2);

    // A cancelled touch never clicks.
    Touch(5, FingerPhase::Began, on);
    // Cancelling must also clear the pressed state, or the button would look held with no finger
    // on it.
    Touch(5, FingerPhase::Canceled, on);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(b->isPressed());
}

TEST_F(UITest, APointerTheUIUsedReadsAsOverUIInThatFrameEvenIfTheWidgetHides) {
    auto* panel = Panel::Create(root(), "panel");
    panel->rectTransform()->Place({0, 0}, {100, 100}, {400, 300});
    auto* b = Button::Create(panel->rectTransform(), "confirm", "确定");
    b->rectTransform()->Place({0, 0}, {20, 20}, {200, 80});
    b->onClick.AddListener([&] { panel->sceneObject()->SetActive(false); });
    Vector2 on{200, 150};

    PointerProbe* probe = SceneObject::Create("probe")->AddComponent<PointerProbe>();
    // This frame fills entry 0 of the probe; the press is then entry 1 and the release entry 2.
    Frames(1);  // the probe starts
    MouseDown(on);
    // The UI runs the click before the probe's update, so the panel is already inactive when the
    // probe asks. The answer must still be yes, for otherwise game code would act on the same
    // click.
    MouseUp(on);  // the click hides the panel before any game step runs
    EXPECT_FALSE(panel->sceneObject()->activeFlag());
    ASSERT_GE(probe->overUI.size(), 3u);
    EXPECT_TRUE(probe->overUI[1]);
    EXPECT_TRUE(probe->overUI[2]) << "the game must not take the click as a tap";
    // The hold lasts for that one frame: with the panel hidden, the next frame reports the pointer
    // as free.
    Frames(1);
    EXPECT_FALSE(probe->overUI.back()) << "next frame the panel is gone";

    // The same with a touch, through the raycast the touch helpers use.
    panel->sceneObject()->SetActive(true);
    Frames(1);
    Touch(0, FingerPhase::Began, on);
    Touch(0, FingerPhase::Ended, on);
    EXPECT_FALSE(panel->sceneObject()->activeFlag());
    // The finger still counts in the frame in which it ends, and the raycast must still find the
    // UI although the click has just hidden the panel.
    EXPECT_GT(probe->hitsAtTouch.back(), 0u);
}

TEST_F(UITest, SliderFollowsPressAndDragAndClampsItsValue) {
    auto* s = Slider::Create(root(), "slider");
    // The knob's centre stays 25 from either end, which leaves 550 pixels of travel: x 400 gives
    // 275 / 550 = 0.5 and x 262.5 gives 0.25.
    s->rectTransform()->Place({0, 0}, {100, 100}, {600, 50});  // knob travels 125..675
    std::vector<float> seen;
    s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    Rect r = s->screenRect();

    MouseDown({400, 125});  // on the track, halfway
    EXPECT_NEAR(s->value(), 0.5f, 1e-4f);
    MouseTo({262.5f, 125});
    EXPECT_NEAR(s->value(), 0.25f, 1e-4f);
    // The slider that took the press keeps the pointer until the release, wherever it goes.
    MouseTo({-500, 900});  // far outside, still dragging: clamped, still over the UI
    EXPECT_FLOAT_EQ(s->value(), 0.f);
    EXPECT_TRUE(UI::IsPointerOverUIElement());
    MouseTo({5000, 900});
    EXPECT_FLOAT_EQ(s->value(), 1.f);
    MouseUp({5000, 900});
    EXPECT_TRUE(UI::IsPointerOverUIElement()) << "the release frame still belongs to the UI";
    Frames(1);
    EXPECT_FALSE(UI::IsPointerOverUIElement());
    // Four changes give four calls; the release at the same clamped value adds none.
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 0.25f, 0.f, 1.f}));

    // Grabbing the knob off-centre does not make it jump.
    Rect knob = s->KnobRect(r);
    Vector2 grab{knob.x + 5, knob.y + knob.h / 2};
    MouseDown(grab);
    EXPECT_FLOAT_EQ(s->value(), 1.f);
    // The press point is 20 left of the knob's centre at 675, and that distance is kept through
    // the drag, so 55 pixels left is 55 / 550 = 0.1 off the value. Centring the knob on the press
    // would have dropped it to about 0.96 at once.
    MouseTo({grab.x - 55, grab.y});
    EXPECT_NEAR(s->value(), 0.9f, 1e-4f);
    MouseUp({grab.x - 55, grab.y});

    // Whole numbers over a range; setting raises only on change; the quiet setter never does.
    seen.clear();
    s->SetRange(0, 10, true);  // 0.9 is kept and rounded into the new range
    EXPECT_FLOAT_EQ(s->value(), 1.f);
    s->SetValue(1.f);
    s->SetValue(12.6f);
    s->SetValue(2.5f);  // halves go to the even neighbour
    s->SetValueQuietly(7.f);
    // The 1 comes from rounding 0.9 in SetRange, the repeated 1 raises nothing, 12.6 is clamped to
    // 10, 2.5 becomes 2, and the quiet 7 leaves no entry.
    EXPECT_EQ(seen, (std::vector<float>{1.f, 10.f, 2.f}));
    EXPECT_FLOAT_EQ(s->value(), 7.f);
    EXPECT_NEAR(s->normalizedValue(), 0.7f, 1e-5f);
}

TEST_F(UITest, DropdownOpensPicksAndClosesWhenClickedOutside) {
    auto* d = Dropdown::Create(root(), "difficulty", {"无", "简单", "普通", "困难"});
    d->rectTransform()->Place({0, 0}, {100, 600}, {300, 60});
    auto* under = Button::Create(root(), "under", "下面");  // where the list will open
    // Lies wholly behind the open list, which covers y 360..600, so a pick that fell through would
    // count as a click here.
    under->rectTransform()->Place({0, 0}, {100, 400}, {300, 200});
    int underClicks = 0;
    under->onClick.AddListener([&] { ++underClicks; });
    std::vector<int> seen;
    d->onValueChanged.AddListener([&](int v) { seen.push_back(v); });
    EXPECT_EQ(d->captionText(), "无");

    Click({250, 630});
    ASSERT_TRUE(d->IsExpanded());
    ExpectRect(d->ListRect(), {100, 600 - 240, 300, 240});
    // Rows are 60 high and counted down from the list's top at 600: y 450 is 150 below it, 150 /
    // 60 = 2.5, so row 2.
    EXPECT_EQ(d->ItemAt({250, 600 - 60 * 2 - 30}), 2);
    // While open the whole screen belongs to the drop-down.
    MouseTo({1800, 1000});
    EXPECT_TRUE(UI::IsPointerOverUIElement());
    // The point is far from the drop-down and its list, yet the drop-down comes first, so widgets
    // elsewhere get no input while it is open.
    EXPECT_EQ(UI::RaycastAll({1800, 1000}).front(), d);

    Click({250, 600 - 60 * 2 - 30});  // "普通", over the other button
    EXPECT_FALSE(d->IsExpanded());
    EXPECT_EQ(d->value(), 2);
    EXPECT_EQ(d->captionText(), "普通");
    EXPECT_EQ(seen, (std::vector<int>{2}));
    EXPECT_EQ(underClicks, 0);

    Click({250, 630});
    ASSERT_TRUE(d->IsExpanded());
    // This click only closes the list; the value stays and the listener is not called.
    Click({1500, 200});  // outside: closes, picks nothing, clicks nothing
    EXPECT_FALSE(d->IsExpanded());
    Click({200, 500});
    EXPECT_EQ(underClicks, 1) << "closed, the button underneath works again";
    EXPECT_EQ(seen, (std::vector<int>{2}));

    // Picking the selected option again raises nothing.
    Click({250, 630});
    // The same row again: the list closes with the value unchanged, so seen keeps its single
    // entry.
    Click({250, 600 - 60 * 2 - 30});
    EXPECT_EQ(seen, (std::vector<int>{2}));
}

TEST_F(UITest, DropdownOptionsAndValueRules) {
    auto* d = Dropdown::Create(root(), "pos", {"无", "随机", "一号位", "二号位"});
    std::vector<int> seen;
    d->onValueChanged.AddListener([&](int v) { seen.push_back(v); });

    d->SetValue(9);  // beyond the options: the last one
    EXPECT_EQ(d->value(), 3);
    d->SetValue(3);  // no change, no call
    // Values are held within the options from both sides, 9 to 3 and -4 to 0, and listeners hear
    // the value that was stored, not the one asked for.
    d->SetValue(-4);
    EXPECT_EQ(d->value(), 0);
    EXPECT_EQ(seen, (std::vector<int>{3, 0}));

    d->SetValueQuietly(2);
    EXPECT_EQ(d->captionText(), "一号位");
    // Clearing resets the value from 2 to 0 without calling the listeners, and with no options the
    // value cannot leave 0.
    d->ClearOptions();
    EXPECT_EQ(d->value(), 0);
    EXPECT_TRUE(d->options().empty());
    EXPECT_EQ(d->captionText(), "");
    d->SetValue(1);  // nothing to select
    EXPECT_EQ(d->value(), 0);
    EXPECT_EQ(seen, (std::vector<int>{3, 0}));

    d->AddOptions({"无", "随机"});
    d->AddOption("三号位");
    EXPECT_EQ(d->options(), (std::vector<std::string>{"无", "随机", "三号位"}));
    EXPECT_EQ(d->captionText(), "无");
    d->SetValue(2);
    d->SetOptionText(2, "四号位");
    // The caption is a stored text, so renaming the selected option does not show until
    // RefreshLabel copies it again.
    EXPECT_EQ(d->captionText(), "三号位");  // until refreshed
    d->RefreshLabel();
    EXPECT_EQ(d->captionText(), "四号位");

    // Run-time handlers can be dropped from inside a change, before the next set.
    d->onValueChanged.RemoveAllListeners();
    int quiet = 0;
    d->onValueChanged.AddListener([&](int) {
        ++quiet;
        // Removing the handler before the nested SetValue keeps it from being called again for 0;
        // the count of 1 depends on that order.
        d->onValueChanged.RemoveAllListeners();
        d->SetValue(0);
    });
    d->SetValue(1);
    EXPECT_EQ(quiet, 1);
    EXPECT_EQ(d->value(), 0);
    // The 2 came from SetValue(2) above. The first listener was removed before the later sets, so
    // it heard neither 1 nor 0.
    EXPECT_EQ(seen, (std::vector<int>{3, 0, 2}));
}

TEST_F(UITest, OnlyOneDropdownIsOpenAndHidingItClosesIt) {
    auto* a = Dropdown::Create(root(), "a", {"一", "二"});
    a->rectTransform()->Place({0, 0}, {100, 800}, {300, 60});
    auto* b = Dropdown::Create(root(), "b", {"三", "四"});
    b->rectTransform()->Place({0, 0}, {1000, 800}, {300, 60});
    a->Show();
    // Opening b closes a, because an open drop-down claims the whole screen and two could not both
    // do so.
    b->Show();
    EXPECT_FALSE(a->IsExpanded());
    EXPECT_TRUE(b->IsExpanded());
    b->sceneObject()->SetActive(false);
    // Hiding and showing with no frame between must already have closed the list.
    b->sceneObject()->SetActive(true);
    EXPECT_FALSE(b->IsExpanded());
    MouseTo({1800, 100});
    // A list left open would claim the pointer even at this empty spot.
    EXPECT_FALSE(UI::IsPointerOverUIElement());
}

TEST_F(UITest, ToggleFlipsOnClickAndShowsItsTick) {
    auto* t = Toggle::Create(root(), "tick", "音效");
    t->rectTransform()->Place({0, 0}, {100, 100}, {300, 60});
    auto* mark = Image::Create(t->rectTransform(), "Tick");
    mark->raycastTarget = false;
    // The toggle shows its state by switching this object on and off, so the mark's active flag
    // follows isOn.
    t->graphic = mark->sceneObject();
    // Sets the starting state without a call, and before the listener is added, so seen holds the
    // clicks alone.
    t->SetIsOnWithoutNotify(false);
    std::vector<bool> seen;
    t->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });

    Click({130, 130});
    EXPECT_TRUE(t->isOn());
    EXPECT_TRUE(mark->sceneObject()->activeFlag());
    Click({300, 130});  // the label is part of the toggle
    EXPECT_FALSE(t->isOn());
    EXPECT_FALSE(mark->sceneObject()->activeFlag());
    // Already off, so nothing changes and the listener is not called.
    t->SetIsOn(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    t->interactable = false;
    Click({130, 130});
    EXPECT_FALSE(t->isOn());
}

TEST_F(UITest, ScrollListClipsHitsScrollsAndDragsWithoutClickingItems) {
    auto* list = ScrollList::Create(root(), "maps", 0);
    list->rectTransform()->Place({0, 0}, {100, 100}, {400, 300});  // viewport y 100..400
    std::vector<int> clicked;
    for (int i = 0; i < 10; ++i) {
        auto* item = Button::Create(list->content(), "map" + std::to_string(i), "地图");
        item->rectTransform()->sizeDelta = {0, 100};
        // i is captured by value because the loop variable is gone by the time a click comes.
        item->onClick.AddListener([&clicked, i] { clicked.push_back(i); });
    }
    // Ten items of 100 make 1000 of content, and the viewport shows 300 of it.
    EXPECT_FLOAT_EQ(list->maxScroll(), 700.f);
    // Item 3 lies at y 0..100, below the viewport: not hit there, not even the list.
    ExpectRect(list->content()->sceneObject()->FindInChildren<Button>()->screenRect(),
               {100, 300, 400, 100});
    EXPECT_TRUE(UI::RaycastAll({300, 50}).empty());
    // Item 0 is at the top, 300..400, so item 2 covers 100..200. The list is a target too and
    // comes after the item it holds.
    EXPECT_EQ(Names(UI::RaycastAll({300, 150})), (std::vector<std::string>{"map2", "maps"}));

    Click({300, 350});
    EXPECT_EQ(clicked, (std::vector<int>{0}));

    // The wheel scrolls by the sensitivity and clamps at the ends.
    Input::InjectMouseMove({300, 250});
    Input::InjectMouseWheel({0, -2});
    Frames(1);
    // Two notches down give 120, so one notch is 60. Five notches up would reach -180 and stop at
    // 0.
    EXPECT_FLOAT_EQ(list->scrollOffset(), 120.f);
    Input::InjectMouseWheel({0, 5});
    Frames(1);
    EXPECT_FLOAT_EQ(list->scrollOffset(), 0.f);

    // Dragging up by 250 moves the content with the pointer and clicks nothing.
    MouseDown({300, 150});
    // The press starts on item 2 as an ordinary button press; moving 100 pixels turns it into a
    // drag and takes the press away from the button.
    EXPECT_TRUE(list->content()->sceneObject()->FindAllInChildren<Button>()[2]->isPressed());
    MouseTo({300, 250});
    EXPECT_FALSE(list->content()->sceneObject()->FindAllInChildren<Button>()[2]->isPressed());
    MouseTo({300, 400});
    // Item 2 has travelled with the pointer and is still under it here, so it is the lost press
    // that prevents a click, not the position.
    MouseUp({300, 400});
    EXPECT_FLOAT_EQ(list->scrollOffset(), 250.f);
    EXPECT_EQ(clicked, (std::vector<int>{0}));
    // Shifted up by 250, item 5 now covers 100..200.
    Click({300, 150});
    EXPECT_EQ(clicked, (std::vector<int>{0, 5}));

    // Removing items pulls the offset back into range.
    for (int i = 4; i < 10; ++i) Destroy(list->content()->sceneObject()->children()[i]);
    // The destroyed items keep their places while the loop above indexes them and are gone after
    // these frames. Four items of 100 leave 400 - 300 = 100 to scroll, so the offset of 250 comes
    // down to 100.
    Frames(2);
    EXPECT_FLOAT_EQ(list->maxScroll(), 100.f);
    EXPECT_FLOAT_EQ(list->scrollOffset(), 100.f);
    // The normalized position runs the other way from the offset: 1 is the top of the list.
    list->SetVerticalNormalizedPosition(1.f);
    EXPECT_FLOAT_EQ(list->scrollOffset(), 0.f);
}

TEST_F(UITest, ElementsAreVisibleOnlyWithTheirObjectActive) {
    auto* panel = Panel::Create(root(), "panel");
    auto* text = Text::Create(panel->rectTransform(), "t", "你好");
    EXPECT_TRUE(text->IsVisible());
    // The text's own object stays active; it is hidden because its parent is not.
    panel->sceneObject()->SetActive(false);
    EXPECT_FALSE(text->IsVisible());
    EXPECT_FALSE(panel->IsVisible());
    panel->sceneObject()->SetActive(true);
    // Disabling the component is enough to hide it, even with the object and its parents active.
    text->SetEnabled(false);
    EXPECT_FALSE(text->IsVisible());
}

TEST_F(UITest, FadesWorkOnTextsAndImages) {
    auto* text = Text::Create(root(), "t", "胜利");
    auto* img = Image::Create(root(), "i");
    FadeTo(text, 0.f, 0.2f)->WithEase(Ease::Linear);
    TintTo(img, Color{1, 0, 0, 1}, 0.2f)->WithEase(Ease::Linear);
    // Half of 0.2 s: the alpha falls from 1 to 0.5, and the green of the white image falls halfway
    // to red's 0.
    Frames(5);
    EXPECT_NEAR(text->color.a, 0.5f, 1e-3f);
    EXPECT_NEAR(img->color.g, 0.5f, 1e-3f);
    Frames(5);
    EXPECT_NEAR(text->color.a, 0.f, 1e-4f);
    // Compared exactly, since the last step must store the target colour itself and not a value
    // near it.
    EXPECT_EQ(img->color, (Color{1, 0, 0, 1}));
}

TEST_F(UITest, ObjectTemplatesBuildWidgetsOnTheirRootUnderAParent) {
    // The recipe adds its parts to the object it is handed, so the button sits on the root of each
    // clone and GetComponent finds it there, while the label is looked up among the children.
    auto entry = std::make_shared<const Recipe>("MapScroll", [](SceneObject& g) {
        Button::AddTo(g, "地图");
        LayoutRect::Of(&g)->sizeDelta = {0, 100};
    });
    auto* list = ScrollList::Create(root(), "maps", 0);
    list->rectTransform()->Place({0, 0}, {100, 100}, {400, 300});
    int clicked = -1;
    for (int i = 0; i < 2; ++i) {
        SceneObject* g = Clone(entry, &list->content()->transform());
        // Each clone has its own label, so the texts and click handlers set here do not spill over
        // to the other entry.
        g->FindInChildren<Text>()->SetText("地图" + std::to_string(i));
        g->GetComponent<Button>()->onClick.AddListener([&clicked, i] { clicked = i; });
    }
    EXPECT_EQ(list->content()->sceneObject()->children()[1]->name(), "MapScroll(Clone)");
    EXPECT_EQ(list->content()->sceneObject()->children()[1]->FindInChildren<Text>()->text,
              "地图1");
    Click({300, 250});  // the second entry: 200..300
    EXPECT_EQ(clicked, 1);
}

TEST_F(UITest, ALongDropdownListShowsSomeRowsAndScrollsWithTheWheel) {
    std::vector<std::string> options;
    for (int i = 0; i < 10; ++i) options.push_back("选项" + std::to_string(i));
    auto* d = Dropdown::Create(root(), "long", options);
    d->rectTransform()->Place({0, 0}, {100, 900}, {300, 50});
    d->maxVisibleItems = 4;
    d->SetValue(7);
    d->Show();  // opens scrolled so that the selection shows, at the bottom row
    // Showing row 7 at the bottom of four visible rows puts 7 - 4 + 1 = 4 at the top.
    EXPECT_EQ(d->firstShownItem(), 4);
    ExpectRect(d->ListRect(), {100, 700, 300, 200});
    EXPECT_EQ(d->ItemAt({200, 920}), -1) << "that is the drop-down itself";
    // Rows are 50 high from 900 down and counted from the first one shown: y 880 is in the first
    // row, so 4 + 0; y 710 is 190 down, in the fourth, so 4 + 3 = 7.
    EXPECT_EQ(d->ItemAt({200, 880}), 4);
    EXPECT_EQ(d->ItemAt({200, 840}), 5);
    EXPECT_EQ(d->ItemAt({200, 710}), 7);

    Input::InjectMouseMove({200, 800});
    Input::InjectMouseWheel({0, -3});
    Frames(1);
    // Three notches down would start at 7, but ten options with four shown allow 6 at most.
    EXPECT_EQ(d->firstShownItem(), 6) << "clamped at the last full page";
    Input::InjectMouseWheel({0, 1});
    Frames(1);
    EXPECT_EQ(d->firstShownItem(), 5);
    // The bottom row is now 5 + 3 = 8, so the pick must take the scrolled position into account.
    Click({200, 710});
    EXPECT_EQ(d->value(), 8);
    EXPECT_FALSE(d->IsExpanded());

    // Without room below, the list opens upwards.
    d->rectTransform()->Place({0, 0}, {100, 100}, {300, 50});
    // The four rows need 200 and only 100 is left under the box, so the list starts at its upper
    // edge, 150, instead.
    d->Show();
    ExpectRect(d->ListRect(), {100, 150, 300, 200});
}
