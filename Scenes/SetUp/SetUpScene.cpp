/*
 * Builds the screen where a match is set up: map, opponents, start positions and starting
 * resources. The builders create the widgets and store them in the fields of one LevelUI, and
 * button presses go back to that component or to the map chooser. Rows whose number depends on the
 * map are handed over as recipes instead of being built here. The chooser, the error panel and the
 * loading screen are full-screen overlays made after the normal panels. The map list comes from
 * MatchEntries, so the match content has to be loaded before this scene is built.
 */
#include "Scenes/SetUp/SetUpScene.h"

#include <memory>
#include <string>
#include <vector>

#include "Manager/AudioManager.h"
#include "Manager/SettingsManager.h"
#include "Scenes/MatchScene.h"
#include "Serializable/SaveManager.h"
#include "UI/ChooseMapUI.h"
#include "UI/LevelUI.h"
#include "UI/PlayerPositionUI.h"
#include "UI/PlayerSlotLabel.h"
#include "UI/SelectSourceUI.h"
#include "platform/Camera.h"
#include "platform/Recipe.h"
#include "platform/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISkin.h"

using namespace cf;

namespace Scenes {

namespace {

// Used for the camera and for the canvas background, so both show the same colour.
constexpr Color kBackdrop{0.09f, 0.15f, 0.21f, 1.f};
// Partly see-through, so the screen stays dimly visible behind the chooser and the error panel.
constexpr Color kShade{0.03f, 0.05f, 0.08f, 0.82f};
constexpr Color kTitle{0.98f, 0.92f, 0.74f, 1.f};
// The side column and the position column share this height and the spacing below, which keeps
// each side level with its position.
constexpr float kRowHeight = 72.f;
constexpr float kRowSpacing = 14.f;
constexpr int kLabelSize = 36;

// The ranges of the four selectors: the amounts of a new set-up (12,500 and 6 units) sit inside.
struct SelectorRow {
    const char* name;
    const char* label;
    // A frame name looked up through UISkin::Frame, not a file path.
    const char* icon;
    ResourceType type;
    // Both limits are copied unchanged into the row's SelectSourceUI.
    int minAmount;
    int maxAmount;
};
constexpr SelectorRow kSelectors[] = {
    {"Wood", "木材", "icon_wood", ResourceType::wood, 2000, 30000},
    {"Meat", "兽肉", "icon_meat", ResourceType::meat, 2000, 30000},
    {"Gold", "金币", "icon_gold", ResourceType::gold, 2000, 30000},
    {"Army", "初始单位", "icon_army", ResourceType::army, 0, 10},
};

// The offset counts from the anchor point of the parent, with y upward: anchor {0, 1} with offset
// {64, -52} is 64 right of and 52 below the top-left corner.
Text* Label(LayoutRect* parent, const std::string& name, const std::string& text, int size,
            Vector2 anchor, Vector2 position, Vector2 extent, TextAlign align, Color color) {
    Text* t = Text::Create(parent, name, text, size, color);
    t->rectTransform()->Place(anchor, position, extent);
    t->alignment = align;
    return t;
}

// Fills its parent with a plain colour; the overlays put their content inside it, so switching its
// object on or off takes the content along.
Image* Shade(LayoutRect* parent, const std::string& name, Color color) {
    Image* shade = Image::Create(parent, name, nullptr, color);
    shade->rectTransform()->Stretch();
    shade->raycastTarget = true;  // what is behind takes no presses
    return shade;
}

LayoutGroup* Column(SceneObject& obj, float spacing) {
    auto* group = obj.AddComponent<LayoutGroup>();
    group->spacing = spacing;
    group->controlChildCrossSize = true;
    return group;
}

// One opponent row: the side's name, then its difficulty in the order None, Easy, Medium, Hard.
RecipePtr OpponentRow() {
    // The builder captures nothing, so it can run for any number of rows after this function has
    // returned. The side's name starts empty and is reached through PlayerSlotLabel.
    return std::make_shared<Recipe>("PlayerDrop", [](SceneObject& obj) {
        LayoutRect* row = LayoutRect::Of(&obj);
        row->sizeDelta = {520, kRowHeight};
        auto* side = obj.AddComponent<PlayerSlotLabel>();
        side->label = Label(row, "Side", "", kLabelSize, {0, 0.5f}, {0, 0}, {150, kRowHeight},
                            TextAlign::MiddleLeft, UISkin::PanelInk());
        side->label->shadow = true;
        // The places in this list match the EnemyType values 0 to 3, so the texts must keep their
        // order.
        Dropdown* drop = Dropdown::Create(row, "Difficulty", {"无", "简单", "普通", "困难"});
        // Name and dropdown fill the row exactly: 150 + 370 = 520.
        drop->rectTransform()->Place({1, 0.5f}, {0, 0}, {370, kRowHeight});
        drop->fontSize = kLabelSize;
        drop->maxVisibleItems = 4;
    });
}

// Here the dropdown sits on the row object itself, while an opponent row has it as a child. It is
// built without options.
RecipePtr PositionRow() {
    return std::make_shared<Recipe>("PositionDrop", [](SceneObject& obj) {
        Dropdown* drop = Dropdown::AddTo(obj);
        drop->rectTransform()->sizeDelta = {336, kRowHeight};
        drop->fontSize = kLabelSize;
        drop->maxVisibleItems = 6;
    });
}

// One map of the chooser's list: a button with the map's small picture and its entry text.
RecipePtr MapEntry() {
    return std::make_shared<Recipe>("MapScroll", [](SceneObject& obj) {
        Button* button = Button::AddTo(obj, "");
        LayoutRect* rt = button->rectTransform();
        rt->sizeDelta = {600, 120};
        Image* thumb = Image::Create(rt, "Preview");
        thumb->rectTransform()->Place({0, 0.5f}, {14, 0}, {96, 96});
        thumb->preserveAspect = true;
        // Keeps the picture from taking the press that is meant for the button under it.
        thumb->raycastTarget = false;
        // The picture ends at 14 + 96 = 110, so the text starts 20 further on and ends at 590 of
        // 600.
        Text* text = Label(rt, "Text", "", 38, {0, 0.5f}, {130, 0}, {460, 100},
                           TextAlign::MiddleLeft, UISkin::LightText);
        text->shadow = true;
    });
}

void BuildCamera() {
    auto* camObj = SceneObject::Create("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->transform().SetPosition({0, 0, -10});
    auto* cam = camObj->AddComponent<Camera>();
    cam->orthographicSize = 5;
    cam->backgroundColor = kBackdrop;
}

// Picture and name are created empty and stored in the LevelUI, which has to have them before it
// can show a map.
void BuildMapPanel(LayoutRect* root, LevelUI& level) {
    Panel* panel = Panel::Create(root, "MapPanel");
    panel->rectTransform()->Place({0, 1}, {60, -130}, {720, 810});
    LayoutRect* rt = panel->rectTransform();
    Label(rt, "Heading", "地图", 40, {0.5f, 1}, {0, -52}, {600, 56}, TextAlign::MiddleCenter,
          UISkin::PanelInk());
    level.MapImage = Image::Create(rt, "MapImage");
    level.MapImage->rectTransform()->Place({0.5f, 1}, {0, -116}, {460, 460});
    level.MapImage->preserveAspect = true;
    level.MapName = Label(rt, "MapName", "", 44, {0.5f, 0}, {0, 150}, {600, 64},
                          TextAlign::MiddleCenter, UISkin::PanelInk());
    Button* change = Button::Create(rt, "ChooseMapButton", "更换地图", 38);
    change->rectTransform()->Place({0.5f, 0}, {0, 56}, {320, 84});
    // The listener keeps a Ref and tests it on each press, so a press does nothing once the Ref is
    // empty. The other buttons follow the same pattern.
    Ref<LevelUI> self(&level);
    change->onClick.AddPersistentListener([self] {
        if (self) self->ShowMapChooseUI();
    });
}

// Places sides and start positions next to each other in the upper part and the four amount
// selectors below. Vertical offsets are fixed numbers, so a change in row height or row count
// means moving what lies beneath.
void BuildSidesPanel(LayoutRect* root, LevelUI& level) {
    Panel* panel = Panel::Create(root, "SidesPanel");
    panel->rectTransform()->Place({1, 1}, {-60, -130}, {1000, 810});
    LayoutRect* rt = panel->rectTransform();
    const Color ink = UISkin::PanelInk();
    Label(rt, "SideHeading", "阵营与难度", 36, {0, 1}, {64, -52}, {540, 50}, TextAlign::MiddleLeft,
          ink);
    Label(rt, "PositionHeading", "出生位置", 36, {0, 1}, {600, -52}, {340, 50},
          TextAlign::MiddleLeft, ink);

    LayoutRect* players = LayoutRect::Create("PlayerDropParent", rt);
    // Four rows and three gaps make 4 * 72 + 3 * 14 = 330. Starting at 108, the column ends at
    // 438, just above the resources heading at 452.
    players->Place({0, 1}, {64, -108}, {520, 4 * kRowHeight + 3 * kRowSpacing});
    Column(*players->sceneObject(), kRowSpacing);
    // Row 0 is the commander's own: always there, never read.
    LayoutRect* commander = LayoutRect::Create("Commander", players);
    commander->sizeDelta = {520, kRowHeight};
    auto* side = commander->sceneObject()->AddComponent<PlayerSlotLabel>();
    side->label = Label(commander, "Side", "", kLabelSize, {0, 0.5f}, {0, 0}, {150, kRowHeight},
                        TextAlign::MiddleLeft, ink);
    side->label->shadow = true;
    // As wide as an opponent's dropdown and at the same edge, so the column reads evenly although
    // this row offers no choice.
    Image* you = Image::Create(commander, "You", nullptr, {0.2f, 0.36f, 0.62f, 0.9f});
    you->rectTransform()->Place({1, 0.5f}, {0, 0}, {370, kRowHeight});
    Label(you->rectTransform(), "Text", "指挥官(你)", kLabelSize, {0.5f, 0.5f}, {0, 0},
          {350, kRowHeight}, TextAlign::MiddleCenter, UISkin::LightText);

    LayoutRect* positions = LayoutRect::Create("PositionDropParent", rt);
    // Same top and height as the side column, so that row n here stands beside side n.
    positions->Place({0, 1}, {600, -108}, {336, 4 * kRowHeight + 3 * kRowSpacing});
    Column(*positions->sceneObject(), kRowSpacing);

    level.PlayerDropParent = players->sceneObject();
    level.PositionDropParent = positions->sceneObject();
    // Only the recipes are handed over. At this point the side column holds just the commander's
    // row and the position column is empty.
    level.PlayerDropPrefab = OpponentRow();
    level.PositionDropPrefab = PositionRow();

    Label(rt, "ResourcesHeading", "初始资源", 36, {0, 1}, {64, -452}, {540, 50},
          TextAlign::MiddleLeft, ink);
    LayoutRect* resources = LayoutRect::Create("Resources", rt);
    // Four rows of 60 with gaps of 4 make 252, which ends at 758 inside the 810-high panel.
    resources->Place({0, 1}, {64, -506}, {872, 4 * 60.f + 3 * 4.f});
    Column(*resources->sceneObject(), 4.f);
    for (const SelectorRow& kind : kSelectors) {
        LayoutRect* row = LayoutRect::Create(kind.name, resources);
        row->sizeDelta = {872, 60};
        Image* icon = Image::Create(row, "Icon", UISkin::Frame(kind.icon));
        icon->rectTransform()->Place({0, 0.5f}, {0, 0}, {56, 56});
        icon->preserveAspect = true;
        Label(row, "Name", kind.label, 34, {0, 0.5f}, {68, 0}, {170, 60}, TextAlign::MiddleLeft,
              ink);
        Slider* slider = Slider::Create(row, "Slider");
        // Across the 872-wide row the icon ends at 56, the name runs from 68 to 238, the slider
        // from 240 to 720, and the amount takes the last 140.
        slider->rectTransform()->Place({0, 0.5f}, {240, 0}, {480, 56});
        Text* amount =
            Label(row, "Amount", "", 36, {1, 0.5f}, {0, 0}, {140, 60}, TextAlign::MiddleRight, ink);
        // The component sits on the row, with the slider and the amount text as children. Its
        // limits and type are set before the slider's listener is attached, so a change cannot
        // reach a half-configured selector through it.
        auto* selector = row->sceneObject()->AddComponent<SelectSourceUI>();
        selector->ResourcesFont = amount;
        selector->minAmount = kind.minAmount;
        selector->maxAmount = kind.maxAmount;
        selector->resourceType = kind.type;
        Ref<SelectSourceUI> ref(selector);
        // The new slider value is not passed on: AdjustResource takes no argument and has to get
        // the amount itself.
        slider->onValueChanged.AddPersistentListener([ref](float) {
            if (ref) ref->AdjustResource();
        });
    }
}

void BuildButtons(LayoutRect* root, LevelUI& level) {
    Ref<LevelUI> self(&level);
    Button* back = Button::Create(root, "BackButton", "返回", 40);
    back->rectTransform()->Place({0, 0}, {60, 36}, {300, 96});
    back->onClick.AddPersistentListener([self] {
        if (self) self->BackToMainMenu();
    });
    Button* enter = Button::Create(root, "EnterButton", "进入战斗", 44);
    enter->rectTransform()->Place({1, 0}, {-60, 36}, {380, 96});
    enter->onClick.AddPersistentListener([self] {
        if (self) self->EnterGame();
    });
}

// The error panel: the first text among its descendants is the message.
void BuildErrorPanel(LayoutRect* root, LevelUI& level) {
    // The whole shade is stored as ErrorPanel, so showing the error also blocks presses on the
    // screen behind it.
    Image* shade = Shade(root, "Error", kShade);
    Panel* panel = Panel::Create(shade->rectTransform(), "Frame");
    panel->rectTransform()->Place({0.5f, 0.5f}, {0, 0}, {980, 440});
    // Must be created before the OK button, whose caption would otherwise be the first text found
    // and be taken for the message.
    Text* message = Label(panel->rectTransform(), "Message", "", 40, {0.5f, 1}, {0, -50},
                          {860, 230}, TextAlign::MiddleCenter, UISkin::PanelInk());
    message->wrap = true;
    Button* ok = Button::Create(panel->rectTransform(), "OkButton", "确定", 40);
    ok->rectTransform()->Place({0.5f, 0}, {0, 40}, {280, 90});
    Ref<LevelUI> self(&level);
    ok->onClick.AddPersistentListener([self] {
        if (self) self->HideError();
    });
    level.ErrorPanel = shade->sceneObject();
    // Starts hidden, after all its children have been built.
    shade->sceneObject()->SetActive(false);
}

// Builds the map list on the left and the preview, name and description on the right, then links
// the chooser with LevelUI and PlayerPositionUI. Unlike the error and loading overlays, it is
// still active when this function returns.
ChooseMapUI* BuildChooser(LayoutRect* root, LevelUI& level, PlayerPositionUI& positions) {
    Image* shade = Shade(root, "ChooseMapUI", kShade);
    Panel* panel = Panel::Create(shade->rectTransform(), "Frame");
    panel->rectTransform()->Place({0.5f, 0.5f}, {0, 0}, {1640, 940});
    LayoutRect* rt = panel->rectTransform();
    const Color ink = UISkin::PanelInk();
    Label(rt, "Title", "选择地图", 52, {0.5f, 1}, {0, -52}, {800, 72}, TextAlign::MiddleCenter,
          ink);

    // Lives on the shade, the same object that level.ChooseMapUI refers to, so component and
    // overlay are switched together.
    auto* chooser = shade->sceneObject()->AddComponent<ChooseMapUI>();
    ScrollList* list = ScrollList::Create(rt, "MapList", 12.f);
    list->rectTransform()->Place({0, 1}, {64, -136}, {640, 680});
    list->background = {0, 0, 0, 0.18f};
    // Entries have to go under the list's content object, which is the part that scrolls, not
    // under the list itself.
    chooser->MapScrollParent = list->content()->sceneObject();
    chooser->MapScroll = MapEntry();

    chooser->MapPreview = Image::Create(rt, "MapPreview");
    // Centred over the name below: this one's middle is 284 + 200 = 484 from the right edge, and
    // the name's is 64 + 420 = 484.
    chooser->MapPreview->rectTransform()->Place({1, 1}, {-284, -136}, {400, 400});
    chooser->MapPreview->preserveAspect = true;
    chooser->MapName =
        Label(rt, "MapName", "", 46, {1, 1}, {-64, -548}, {840, 64}, TextAlign::MiddleCenter, ink);
    chooser->Description = Label(rt, "Description", "", 32, {1, 1}, {-64, -620}, {840, 180},
                                 TextAlign::UpperLeft, ink);

    Ref<ChooseMapUI> self(chooser);
    Ref<LevelUI> levelRef(&level);
    Button* close = Button::Create(rt, "CloseButton", "关闭", 40);
    close->rectTransform()->Place({1, 0}, {-400, 56}, {280, 90});
    // Closing goes to LevelUI and leaves the choice alone, while confirming goes to the chooser,
    // which is why two Refs are kept.
    close->onClick.AddPersistentListener([levelRef] {
        if (levelRef) levelRef->CloseMapChooseUI();
    });
    Button* confirm = Button::Create(rt, "ConfirmButton", "确认", 40);
    confirm->rectTransform()->Place({1, 0}, {-70, 56}, {300, 90});
    confirm->onClick.AddPersistentListener([self] {
        if (self) self->ConfirmChoice();
    });

    // Keeps the order of MatchEntries, so the map at index i here is the one registered at build
    // position 2 + i.
    for (const MatchEntry& entry : MatchEntries()) chooser->Maps.push_back(entry.map);
    chooser->levelUI = &level;
    chooser->positionUI = &positions;
    level.ChooseMapUI = shade->sceneObject();
    return chooser;
}

// The loading overlay: the map's picture over a backdrop of its own, the bar under it.
void BuildLoadScreen(LayoutRect* root, LevelUI& level) {
    // Fully opaque, unlike the other overlays, so nothing of the set-up screen shows through while
    // loading.
    Image* backdrop = Shade(root, "LoadScreen", {0.05f, 0.07f, 0.1f, 1.f});
    Image* picture = Image::Create(backdrop->rectTransform(), "LoadPanel");
    picture->rectTransform()->Place({0.5f, 0.5f}, {0, 90}, {640, 640});
    picture->preserveAspect = true;
    // Bar and hint are children of the picture and therefore appear and disappear with it.
    Slider* bar = Slider::Create(picture->rectTransform(), "LoadingSlider");
    bar->rectTransform()->Place({0.5f, 0}, {0, -110}, {960, 48});
    // The bar only displays progress; the player cannot drag it.
    bar->interactable = false;
    Text* hint = Label(picture->rectTransform(), "Hint", "正在进入战场…", 40, {0.5f, 0}, {0, -190},
                       {960, 64}, TextAlign::MiddleCenter, kTitle);
    hint->shadow = true;
    // LoadPanel is the picture, not the backdrop around it. Both are switched off below, so both
    // must be active for the overlay to be seen.
    level.LoadPanel = picture;
    picture->sceneObject()->SetActive(false);
    backdrop->sceneObject()->SetActive(false);
}

}  // namespace

// Creates the shared LevelUI first, since every builder after it writes into that component or
// keeps a Ref to it.
void BuildSetUpScene() {
    BuildCamera();
    // The returned value is not used; the call is made for its effect alone.
    SettingsManager::Get();

    Canvas* canvas = Canvas::Create("SetUpCanvas");
    Image* background = Image::Create(canvas->rectTransform(), "Background", nullptr, kBackdrop);
    background->rectTransform()->Stretch();
    LayoutRect* root = LayoutRect::Create("LevelUI", canvas->rectTransform());
    root->Stretch();
    // Both components share the root object; the chooser gets pointers to each of them.
    auto* level = root->sceneObject()->AddComponent<LevelUI>();
    auto* positions = root->sceneObject()->AddComponent<PlayerPositionUI>();

    Text* title = Label(root, "Title", "选择关卡", 64, {0.5f, 1}, {0, -34}, {900, 90},
                        TextAlign::MiddleCenter, kTitle);
    title->shadow = true;
    BuildMapPanel(root, *level);
    BuildSidesPanel(root, *level);
    BuildButtons(root, *level);
    // The overlays follow the panels and buttons they have to cover, with the loading screen last.
    // Keep this order when adding widgets.
    BuildChooser(root, *level, *positions);
    BuildErrorPanel(root, *level);
    BuildLoadScreen(root, *level);

    auto* saveObj = SceneObject::Create("SaveManager");
    // Tagged with its class name, so it can be looked up by tag.
    saveObj->SetTag(SaveManager::kClassName);
    saveObj->AddComponent<SaveManager>();

    // Without an audio manager the scene simply runs without music.
    if (AudioManager* audio = AudioManager::CreateFromContent()) {
        audio->StopPlayBGM(1);
        // Track 0 is started only when it is absent or silent, so music that is already playing
        // goes on without a restart. The empty and null tests must come before isPlaying.
        if (audio->BGM.empty() || !audio->BGM[0] || !audio->BGM[0]->isPlaying()) audio->PlayBGM(0);
    }
}

}  // namespace Scenes
