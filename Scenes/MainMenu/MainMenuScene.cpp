/*
 * Builds the start menu: sound, a camera, and a canvas with a backdrop, three sliding buttons, a
 * health notice, a privacy prompt and a black cover for fading. MainUI sits on the canvas root and
 * is given the button animations, the notice and the cover; PrivacyPopup sits beside it and is
 * given the prompt. Presses reach both through listeners that hold a Ref and do nothing once the
 * target is gone. The parts are created from back to front, so the order of the calls in
 * BuildMainMenuScene is also their order on the canvas.
 */
#include "Scenes/MainMenu/MainMenuScene.h"

#include <string>
#include <vector>

#include "Manager/AudioManager.h"
#include "Object/BlackScreenController.h"
#include "UI/ButtonAnimation.h"
#include "UI/MainUI.h"
#include "UI/PrivacyPopup.h"
#include "platform/AnimationGraph.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Resources.h"
#include "platform/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISkin.h"

using namespace cf;

namespace Scenes {

namespace {

// Shared by the buttons and their marks. A wider button reaches closer to the screen from its
// waiting place: at 440 its right edge is at -1400 + 220 = -1180.
constexpr Vector2 kButtonSize{440.f, 112.f};
// Just past the left edge of windows up to about 2.3 times as wide as high.
constexpr float kOffScreenX = -1400.f;

const char* const kWarningTitle = "健康游戏忠告";
const char* const kWarningText =
    "抵制不良游戏，拒绝盗版游戏。\n注意自我保护，谨防受骗上当。\n"
    "适度游戏益脑，沉迷游戏伤身。\n合理安排时间，享受健康生活。";
const char* const kPrivacyTitle = "隐私说明";
// A statement to the player about what is stored and sent, so code that saves or sends anything
// more has to change it as well. It quotes the labels of the two buttons made in AddPrivacyPrompt;
// keep them the same.
const char* const kPrivacyText =
    "城堡前线只在这台电脑上保存两样东西：你在选择关卡界面所做的设置（地图、对手难度、"
    "出生位置和起始资源），以及游戏的存储设置（例如你已同意本说明）。\n"
    "它们只存放在本机的游戏数据目录里。游戏不联网，不收集任何其他信息，"
    "也不会把任何数据发送到任何地方。\n"
    "点击「同意」进入游戏；点击「不同意」将退出游戏，下次启动时会再次询问。";

void MakeCamera() {
    auto* camObj = SceneObject::Create("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->transform().SetPosition({0, 0, -10});
    auto* cam = camObj->AddComponent<Camera>();
    // Half the height of the view, which is therefore 10 units high.
    cam->orthographicSize = 5;
    cam->backgroundColor = {0.09f, 0.14f, 0.2f, 1};
}

void AddBackdrop(LayoutRect* root) {
    Image* map =
        Image::Create(root, "Backdrop", Resources::LoadSprite("maps/tutorial_plain_preview.png"),
                      {0.55f, 0.6f, 0.65f, 1.f});
    map->rectTransform()->Place({0.5f, 0.5f}, {0, 0}, {2000.f, 2000.f});
    map->preserveAspect = true;
    map->raycastTarget = false;
    Text* title = Text::Create(root, "Title", "城堡前线", 132, UISkin::LightText);
    title->rectTransform()->Place({0.5f, 1.f}, {0, -120.f}, {1400.f, 180.f});
    title->shadow = true;
    title->shadowOffset = {5.f, -5.f};
    Text* line = Text::Create(root, "Subtitle", "伐木、采金、筑城、练兵，击败每一个对手", 40,
                              UISkin::LightText);
    line->rectTransform()->Place({0.5f, 1.f}, {0, -290.f}, {1400.f, 60.f});
    line->shadow = true;
}

// A menu button with its two marks beside it; the button starts at the outside mark.
ButtonAnimation* AddSlidingButton(LayoutRect* root, const std::string& id, const std::string& label,
                                  float y, Button** made) {
    // The marks are bare rectangles without a picture, so they never show. Both share the button's
    // anchor, size and y, which makes the slide purely sideways: for y = 40 it runs between
    // (-1400, 40) and (0, 40).
    LayoutRect* on = LayoutRect::Create(id + "OnScreen", root);
    on->Place({0.5f, 0.5f}, {0, y}, kButtonSize);
    LayoutRect* off = LayoutRect::Create(id + "OffScreen", root);
    off->Place({0.5f, 0.5f}, {kOffScreenX, y}, kButtonSize);
    Button* b = Button::Create(root, id, label, 46);
    b->rectTransform()->Place({0.5f, 0.5f}, {kOffScreenX, y}, kButtonSize);
    auto* slide = b->sceneObject()->AddComponent<ButtonAnimation>();
    slide->OnScreenPosition = on;
    slide->OffScreenPosition = off;
    *made = b;
    // The caller needs both parts: the animation, returned here, goes into the menu's list, and
    // the button, passed out through `made`, gets its listener. `made` must not be null.
    return slide;
}

// A framed panel in the middle of the screen with a title and a body text.
Panel* AddDialog(LayoutRect* parent, const std::string& name, const std::string& title,
                 const std::string& body, Vector2 size, int bodySize, TextAlign align) {
    Panel* panel = Panel::Create(parent, name);
    panel->rectTransform()->Place({0.5f, 0.5f}, {0, 0}, size);
    Text* head = Text::Create(panel->rectTransform(), "Title", title, 54, UISkin::PanelInk());
    head->rectTransform()->Place({0.5f, 1.f}, {0, -40.f}, {size.x - 80.f, 80.f});
    Text* text = Text::Create(panel->rectTransform(), "Body", body, bodySize, UISkin::PanelInk());
    // The insets keep the body clear of its neighbours: 170 for the buttons, which take 50 + 96 =
    // 146, and 140 for the title, which takes 40 + 80 = 120.
    text->rectTransform()->Stretch(70.f, 170.f, 70.f, 140.f);
    text->alignment = align;
    return panel;
}

// `x` is the distance from the panel's middle, so 0 centres a single button and opposite values
// place a pair.
Button* AddDialogButton(Panel* panel, const std::string& id, const std::string& label, float x) {
    Button* b = Button::Create(panel->rectTransform(), id, label, 40);
    b->rectTransform()->Place({0.5f, 0.f}, {x, 50.f}, {300.f, 96.f});
    return b;
}

// A dim layer under a dialog: nothing behind it takes a press while it shows.
Image* AddShade(LayoutRect* root, const std::string& name) {
    Image* shade = Image::Create(root, name, nullptr, {0.f, 0.f, 0.f, 0.6f});
    shade->rectTransform()->Stretch();
    return shade;
}

// Returns the shade's object, so that one switch shows or hides the dimming and the notice
// together. It starts hidden.
SceneObject* AddWarning(LayoutRect* root, MainUI& menu) {
    Image* shade = AddShade(root, "Warning");
    Panel* panel = AddDialog(shade->rectTransform(), "WarningPanel", kWarningTitle, kWarningText,
                             {1000.f, 620.f}, 44, TextAlign::MiddleCenter);
    Button* close = AddDialogButton(panel, "Close", "关闭", 0.f);
    close->onClick.AddPersistentListener([m = Ref<MainUI>(&menu)] {
        if (m) m->CloseWarning();
    });
    shade->sceneObject()->SetActive(false);
    return shade->sceneObject();
}

void AddPrivacyPrompt(LayoutRect* root) {
    Image* shade = AddShade(root, "PrivacyPanel");
    Panel* panel = AddDialog(shade->rectTransform(), "Prompt", kPrivacyTitle, kPrivacyText,
                             {1240.f, 680.f}, 36, TextAlign::UpperLeft);
    // Placed on the root and not on the panel it controls, so hiding the panel does not switch off
    // the popup itself. Unlike the notice, the panel is left showing here; PrivacyPopup holds it
    // from now on.
    auto* popup = root->sceneObject()->AddComponent<PrivacyPopup>();
    popup->privacyPanel = shade->sceneObject();
    Ref<PrivacyPopup> p(popup);
    // The pair sits at -190 and 190; at 300 wide each, that leaves 80 between them.
    AddDialogButton(panel, "Agree", "同意", -190.f)->onClick.AddPersistentListener([p] {
        if (p) p->OnAgree();
    });
    AddDialogButton(panel, "Disagree", "不同意", 190.f)->onClick.AddPersistentListener([p] {
        if (p) p->OnDisagree();
    });
}

BlackScreenController* AddBlackScreen(LayoutRect* root) {
    Image* black = Image::Create(root, "BlackScreen");
    black->rectTransform()->Stretch();
    // The cover spans the whole screen and stays in place even when its picture is clear, so it
    // must let presses through to the menu.
    black->raycastTarget = false;
    black->color = Color::White();  // the frames carry the black and its opacity
    // Gives the cover a picture before the animator has played its first frame.
    black->sprite = Resources::LoadSprite("ui/fade_0");
    black->sceneObject()->AddComponent<Animator>()->SetController(
        AnimationGraph::Get("black_screen", ""));
    return black->sceneObject()->AddComponent<BlackScreenController>();
}

}  // namespace

void BuildMainMenuScene() {
    AudioManager::CreateFromContent();
    MakeCamera();
    WiringScope wiring;
    Canvas* canvas = Canvas::Create("MainMenu");
    LayoutRect* root = canvas->rectTransform();
    AddBackdrop(root);

    // Made before the notice, whose close button needs it for its listener.
    auto* menu = root->sceneObject()->AddComponent<MainUI>();
    Ref<MainUI> m(menu);
    // Filled in by the AddSlidingButton calls below, and so valid by the time the listeners are
    // added.
    Button* start = nullptr;
    Button* warning = nullptr;
    Button* quit = nullptr;
    // The rows are 150 apart; at a height of 112 that leaves 38 between buttons.
    menu->Buttons.emplace_back(AddSlidingButton(root, "StartGame", "开始游戏", 40.f, &start));
    menu->Buttons.emplace_back(AddSlidingButton(root, "ShowWarning", "健康提示", -110.f, &warning));
    menu->Buttons.emplace_back(AddSlidingButton(root, "QuitGame", "退出游戏", -260.f, &quit));
    menu->Warning = AddWarning(root, *menu);
    AddPrivacyPrompt(root);
    // Created after the dialogs too, so that a fade can cover everything on the canvas.
    menu->BlackScreen = AddBlackScreen(root);

    Ref<BlackScreenController> black(menu->BlackScreen.get());
    // The cover is tested apart from the menu: without it the game still starts, only with no
    // fade, while without the menu neither happens.
    start->onClick.AddPersistentListener([m, black] {
        if (!m) return;
        m->StartGame();
        if (black) black->FadeIn();
    });
    warning->onClick.AddPersistentListener([m] {
        if (m) m->ShowWarning();
    });
    quit->onClick.AddPersistentListener([m] {
        if (m) m->QuitGame();
    });
}

}  // namespace Scenes
