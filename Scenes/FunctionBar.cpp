/*
 * Builds the match's side buttons, the selection hint and the pause panel under the canvas root,
 * and connects them to the components that act on them. A press runs a listener, which calls a
 * method of FunctionUI, GameOptionUI or OtherOptionUI through a Ref. The listeners hold no other
 * state, so the behaviour lives in those components. The hint and the pause panel are built hidden
 * and handed over, the hint to FunctionUI and the panel to the GameManager.
 */
#include "Scenes/FunctionBar.h"

#include <functional>
#include <string>

#include "Manager/GameManager.h"
#include "UI/FunctionUI.h"
#include "UI/GameOptionUI.h"
#include "UI/OtherOptionUI.h"
#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISkin.h"

using namespace cf;

namespace Scenes {

namespace {

constexpr Vector2 kButtonSize{132.f, 132.f};
// Picture and label share the button's height: 12 + 76 above and 36 + 6 below make 130 of 132. A
// larger icon or label needs a larger button.
constexpr float kIconSize = 76.f;

// A square button: our icon over a short label.
Button* AddFunctionButton(LayoutRect* bar, const std::string& id, const std::string& icon,
                          const std::string& label) {
    Button* b = Button::Create(bar, id, "");
    LayoutRect* rt = b->rectTransform();
    rt->sizeDelta = kButtonSize;
    Image* picture = Image::Create(rt, "Icon", UISkin::Frame(icon));
    picture->rectTransform()->Place({0.5f, 1.f}, {0, -12.f}, {kIconSize, kIconSize});
    picture->preserveAspect = true;
    // Lets a press on the picture go to the button under it.
    picture->raycastTarget = false;
    Text* name = Text::Create(rt, "Name", label, 24, UISkin::LightText);
    name->rectTransform()->Place({0.5f, 0.f}, {0, 6.f}, {kButtonSize.x, 36.f});
    name->wrap = false;
    name->shadow = true;
    return b;
}

// The Ref is copied into the listener and tested at each press, so a button that outlives the
// FunctionUI does nothing. `op` can be any FunctionUI method that takes no arguments and returns
// nothing.
void Bind(Button* b, const Ref<FunctionUI>& ui, void (FunctionUI::*op)()) {
    b->onClick.AddPersistentListener([ui, op] {
        if (ui) (ui.get()->*op)();
    });
}

// Takes the canvas root and not the bar, whose LayoutGroup would otherwise arrange the hint as one
// more button.
Image* AddTip(LayoutRect* root) {
    Image* tip = Image::Create(root, "SelectionTip", UISkin::Frame("panel"), Color::White());
    tip->type = ImageType::Sliced;
    tip->borderScale = 1.5f;
    // Low on the screen, clear of the resource bar and the tutorial tips.
    tip->rectTransform()->Place({0.5f, 0.f}, {0, 250.f}, {760.f, 84.f});
    tip->raycastTarget = false;
    Image* icon = Image::Create(tip->rectTransform(), "Icon", UISkin::Frame("icon_select_rect"));
    icon->rectTransform()->Place({0.f, 0.5f}, {22.f, 0}, {56.f, 56.f});
    icon->preserveAspect = true;
    icon->raycastTarget = false;
    Text* text = Text::Create(tip->rectTransform(), "Text", "按住并拖动，框选要指挥的士兵", 34,
                              UISkin::PanelInk());
    // The left inset of 90 clears the icon, which ends at 22 + 56 = 78.
    text->rectTransform()->Stretch(90.f, 0, 20.f, 0);
    tip->sceneObject()->SetActive(false);
    return tip;
}

// The GameOptionUI sits on the shade, the same object that is switched off at the end, so it
// starts out inactive together with the panel.
void AddOptions(LayoutRect* root, GameManager& gm) {
    // A dim layer over the map while paused, so a press reaches only the panel.
    Image* shade = Image::Create(root, "OptionsUI", nullptr, {0.f, 0.f, 0.f, 0.45f});
    shade->rectTransform()->Stretch();
    auto* options = shade->sceneObject()->AddComponent<GameOptionUI>();
    Panel* panel = Panel::Create(shade->rectTransform(), "OptionsPanel");
    LayoutRect* rt = panel->rectTransform();
    rt->Place({0.5f, 0.5f}, {0, 0}, {720.f, 620.f});
    Text* title = Text::Create(rt, "Title", "游戏暂停", 54, UISkin::PanelInk());
    title->rectTransform()->Place({0.5f, 1.f}, {0, -36.f}, {640.f, 80.f});

    Ref<GameOptionUI> o(options);
    Button* resume = Button::Create(rt, "Continue", "继续游戏", 42);
    resume->rectTransform()->Place({0.5f, 1.f}, {0, -150.f}, {420.f, 104.f});
    resume->onClick.AddPersistentListener([o] {
        if (o) o->Continue();
    });
    Button* retreat = Button::Create(rt, "Retreat", "撤退", 42);
    // 130 below the button above; with a height of 104 that leaves a gap of 26.
    retreat->rectTransform()->Place({0.5f, 1.f}, {0, -280.f}, {420.f, 104.f});
    retreat->onClick.AddPersistentListener([o] {
        if (o) o->Retreat();
    });

    // The tick box: a box picture, the tick over it, and its label, one button.
    Button* box = Button::Create(rt, "OtherOption", "", 34);
    box->rectTransform()->Place({0.5f, 0.f}, {0, 56.f}, {420.f, 80.f});
    // Only the box and the label are seen, but the whole 420 by 80 area still takes the press.
    box->showBackground = false;
    Image* frame = Image::Create(box->rectTransform(), "Box", UISkin::Frame("checkbox_off"));
    frame->rectTransform()->Place({0.f, 0.5f}, {10.f, 0}, {64.f, 64.f});
    frame->raycastTarget = false;
    // A child of the box picture, so stretching it lays the tick exactly over the box.
    Image* tick = Image::Create(frame->rectTransform(), "Tick", UISkin::Frame("checkbox_on"));
    tick->rectTransform()->Stretch();
    tick->raycastTarget = false;
    Text* label = Text::Create(box->rectTransform(), "Label", "勾选标记", 34, UISkin::PanelInk());
    label->rectTransform()->Stretch(96.f, 0, 0, 0);
    label->alignment = TextAlign::MiddleLeft;
    auto* other = box->sceneObject()->AddComponent<OtherOptionUI>();
    // OtherOptionUI gets the tick's own object, so the tick can be hidden while the empty box
    // stays. It starts unticked.
    other->Tick = tick->sceneObject();
    tick->sceneObject()->SetActive(false);
    Ref<OtherOptionUI> t(other);
    box->onClick.AddPersistentListener([t] {
        if (t) t->PutTick();
    });

    // The shade's object is handed over, not the panel's: switching it on or off takes the dimming
    // and the panel together.
    gm.OptionsUI = shade->sceneObject();
    shade->sceneObject()->SetActive(false);
}

}  // namespace

void BuildFunctionBar(Canvas& canvas, GameManager& gm) {
    WiringScope wiring;
    LayoutRect* root = canvas.rectTransform();
    Panel* back = Panel::Create(root, "FunctionUI");
    back->borderScale = 1.5f;
    LayoutRect* bar = back->rectTransform();
    // The width is a button's 132 plus the column's padding of 14 on either side, so a change of
    // padding has to change the 28 too.
    bar->Place({1.f, 0.5f}, {-24.f, 60.f}, {kButtonSize.x + 28.f, 0.f});
    auto* column = back->sceneObject()->AddComponent<LayoutGroup>();
    column->axis = LayoutAxis::Vertical;
    column->spacing = 10.f;
    column->padding = {14.f, 14.f, 14.f, 14.f};
    column->childAlignment = LayoutAlign::Center;
    column->fitContent = true;
    auto* ui = back->sceneObject()->AddComponent<FunctionUI>();
    Ref<FunctionUI> r(ui);
    Bind(AddFunctionButton(bar, "PauseGame", "icon_pause", "暂停"), r, &FunctionUI::PauseGame);
    Bind(AddFunctionButton(bar, "MultiplySelection", "icon_select_rect", "框选"), r,
         &FunctionUI::MultiplySelection);
    Bind(AddFunctionButton(bar, "CancleSelection", "icon_cancel", "取消选择"), r,
         &FunctionUI::CancleSelection);
    Bind(AddFunctionButton(bar, "AllSelection", "icon_select_all", "全选士兵"), r,
         &FunctionUI::AllSelection);
    Bind(AddFunctionButton(bar, "CommandWorker", "icon_workers", "闲置工人"), r,
         &FunctionUI::CommandWorker);
    Bind(AddFunctionButton(bar, "BackToHome", "icon_home", "回城"), r, &FunctionUI::BackToHome);
    ui->tip = AddTip(root);
    // Built last, so the shade comes after the bar and the hint among the root's children and can
    // cover both.
    AddOptions(root, gm);
}

}  // namespace Scenes
