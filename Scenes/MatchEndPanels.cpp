/*
 * Builds the victory and defeat screens of a match on one canvas. AddPanel lays out a screen from
 * an Outcome and returns it inactive; BuildMatchEndPanels calls it once for each result and stores
 * both objects in the GameManager. Nothing here shows a screen or leaves the match.
 */
#include "Scenes/MatchEndPanels.h"

#include <string>

#include "Manager/GameManager.h"
#include "platform/Resources.h"
#include "platform/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISkin.h"

using namespace cf;

namespace Scenes {

namespace {

// Over the HUD and the in-game menus.
constexpr int kCanvasOrder = 100;
constexpr Vector2 kPanelSize{940.f, 600.f};
constexpr Color kVictoryGold{1.f, 0.83f, 0.25f, 1.f};
constexpr Color kDefeatRed{0.86f, 0.2f, 0.16f, 1.f};

// What differs between the two screens; the layout is shared. The object field becomes the name of
// the screen's scene object.
struct Outcome {
    const char* object;
    const char* title;
    const char* reason;
    const char* emblem;  // a picture of our buildings sheet
    Color titleColor;
};

SceneObject* AddPanel(LayoutRect* root, const Outcome& o) {
    LayoutRect* screen = LayoutRect::Create(o.object, root);
    screen->Stretch();
    // The dimmed map; a raycast target, so taps stop here.
    Image* shade = Image::Create(screen, "Shade", nullptr, Color{0.02f, 0.03f, 0.05f, 0.6f});
    shade->rectTransform()->Stretch();

    Panel* panel = Panel::Create(screen, "Panel");
    panel->rectTransform()->Place({0.5f, 0.5f}, {0, 0}, kPanelSize);
    LayoutRect* rt = panel->rectTransform();

    Image* emblem = Image::Create(rt, "Emblem", Resources::LoadSprite(o.emblem));
    emblem->rectTransform()->Place({0.5f, 1.f}, {0, -30.f}, {340.f, 220.f});
    emblem->preserveAspect = true;
    // The emblem and the texts take no taps themselves, since the shade already covers the whole
    // screen.
    emblem->raycastTarget = false;

    Text* title = Text::Create(rt, "Title", o.title, 104, o.titleColor);
    // 940 - 80 leaves a text width of 860, a margin of 40 on either side of the centred title.
    title->rectTransform()->Place({0.5f, 0.5f}, {0, -15.f}, {kPanelSize.x - 80.f, 120.f});
    title->shadow = true;
    title->wrap = false;
    title->raycastTarget = false;

    Text* reason = Text::Create(rt, "Reason", o.reason, 46, UISkin::PanelInk());
    reason->rectTransform()->Place({0.5f, 0.f}, {0, 140.f}, {kPanelSize.x - 80.f, 64.f});
    reason->wrap = false;
    reason->raycastTarget = false;

    // Only a notice; the return itself is not started here.
    Text* back = Text::Create(rt, "Back", "即将返回选择关卡……", 40, UISkin::PanelInk());
    back->rectTransform()->Place({0.5f, 0.f}, {0, 60.f}, {kPanelSize.x - 80.f, 56.f});
    back->wrap = false;
    back->raycastTarget = false;

    screen->sceneObject()->SetActive(false);
    return screen->sceneObject();
}

}  // namespace

void BuildMatchEndPanels(GameManager& gm) {
    // Lives until the function returns, so it covers every step of the build.
    WiringScope wiring;
    Canvas* canvas = Canvas::Create("MatchEnd");
    canvas->sortingOrder = kCanvasOrder;
    LayoutRect* root = canvas->rectTransform();
    gm.WiningUI = AddPanel(root, {"WiningUI", "胜利", "敌方所有的建筑都已被摧毁",
                                  "buildings/blue_castle", kVictoryGold});
    gm.FaliureUI = AddPanel(root, {"FaliureUI", "战败", "我方最后一座建筑已经陷落",
                                   "buildings/castle_destroyed", kDefeatRed});
}

}  // namespace Scenes
