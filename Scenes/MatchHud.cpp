/*
 * Builds the match HUD on a given canvas: resource counters, action bar, two cost panels and the
 * training queue. Each Add function creates its part under the canvas root, attaches the UI
 * component that will run it and fills in that component's fields. All but the resource bar are
 * also stored in the GameManager. Pieces needed in varying numbers, such as buttons, cost entries
 * and queue slots, are not built here but handed over as Recipes whose functions lay out one
 * object each.
 */
#include "Scenes/MatchHud.h"

#include <map>
#include <string>
#include <utility>

#include "Actions/ActionCatalog.h"
#include "Manager/GameManager.h"
#include "UI/ActionBar.h"
#include "UI/ActionButton.h"
#include "UI/PlaceBuildingUI.h"
#include "UI/ResourcesUI.h"
#include "UI/TrainingUI.h"
#include "UI/TrainingUnitUI.h"
#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISkin.h"

using namespace cf;

namespace Scenes {

namespace {

constexpr float kEdge = 24.f;
constexpr Vector2 kButtonSize{150.f, 176.f};
constexpr float kButtonIcon = 104.f;
// 176 + 28 = 204: the button height plus the action bar's padding of 14 above and below.
constexpr float kBarHeight = kButtonSize.y + 28.f;
constexpr float kPanelHeight = 130.f;

SpritePtr Icon(const std::string& frame) {
    return UISkin::Frame(frame);
}

// The HUD's bars are lower than a menu panel: a thinner frame keeps the nine slices apart.
Panel* Bar(LayoutRect* parent, const std::string& name) {
    Panel* p = Panel::Create(parent, name);
    p->borderScale = 1.5f;
    return p;
}

// Adds a horizontal layout with the same padding on all four sides and returns it, so that callers
// can adjust it further.
LayoutGroup* Row(SceneObject& obj, float spacing, float padding) {
    auto* row = obj.AddComponent<LayoutGroup>();
    row->axis = LayoutAxis::Horizontal;
    row->spacing = spacing;
    row->padding = {padding, padding, padding, padding};
    row->childAlignment = LayoutAlign::Center;
    return row;
}

// One counter: the resource's picture and its amount.
Text* AddCounter(LayoutRect* bar, const std::string& name, const std::string& icon) {
    LayoutRect* slot = LayoutRect::Create(name, bar);
    slot->sizeDelta = {220.f, 64.f};
    Image* picture = Image::Create(slot, "Icon", Icon(icon));
    picture->rectTransform()->Place({0, 0.5f}, {0, 0}, {60, 60});
    picture->preserveAspect = true;
    picture->raycastTarget = false;
    Text* amount = Text::Create(slot, name + "Amount", "0", 38, UISkin::PanelInk());
    // The left inset of 70 is the 60 wide picture plus a gap of 10.
    amount->rectTransform()->Stretch(70, 0, 0, 0);
    amount->alignment = TextAlign::MiddleLeft;
    amount->wrap = false;
    return amount;
}

// The counters appear in the order they are added. This part does not go to the GameManager; its
// ResourcesUI holds the four amount texts.
void AddResourceBar(LayoutRect* root) {
    Panel* back = Bar(root, "ResourcesUI");
    LayoutRect* rt = back->rectTransform();
    // The width is 0 because the row fits it to its content: four counters of 220, three gaps of
    // 18 and 28 at either end make 990. The height of 88 is a counter's 64 plus 12 above and
    // below.
    rt->Place({0.5f, 1.f}, {0, -kEdge}, {0, 88.f});
    auto* row = Row(*back->sceneObject(), 18.f, 12.f);
    row->padding.left = row->padding.right = 28.f;
    row->fitContent = true;
    auto* ui = back->sceneObject()->AddComponent<ResourcesUI>();
    ui->WoodAmount = AddCounter(rt, "Wood", "icon_wood");
    ui->GoldAmount = AddCounter(rt, "Gold", "icon_gold");
    ui->MeatAmount = AddCounter(rt, "Meat", "icon_meat");
    ui->CrystalAmount = AddCounter(rt, "Crystal", "icon_crystal");
}

// Nothing is built at this point. The function kept in the recipe lays out whatever object it is
// given, and it captures nothing.
RecipePtr ActionButtonTemplate() {
    return std::make_shared<Recipe>("ActionButton", [](SceneObject& g) {
        // The button's own label stays empty, because the caption is a separate text below the
        // icon.
        Button* b = Button::AddTo(g, "");
        LayoutRect* rt = b->rectTransform();
        rt->sizeDelta = kButtonSize;
        auto* ab = g.AddComponent<ActionButton>();
        Image* icon = Image::Create(rt, "Icon");
        icon->rectTransform()->Place({0.5f, 1.f}, {0, -12.f}, {kButtonIcon, kButtonIcon});
        icon->preserveAspect = true;
        icon->raycastTarget = false;
        ab->buttonIcon = icon;
        // Unlike the icon, the caption is not handed to the ActionButton. It can be reached only
        // as the child called "Name", so keep that name in step with whatever fills it.
        Text* name = Text::Create(rt, "Name", "", 25, UISkin::LightText);
        name->rectTransform()->Place({0.5f, 0.f}, {0, 10.f}, {kButtonSize.x - 8.f, 44.f});
        name->wrap = false;
        name->shadow = true;
    });
}

void AddActionBar(LayoutRect* root, GameManager& gm) {
    Panel* back = Bar(root, "ActionBar");
    LayoutRect* rt = back->rectTransform();
    // The width starts at 0 and follows the number of buttons through fitContent.
    rt->Place({0.5f, 0.f}, {0, kEdge}, {0, kBarHeight});
    auto* row = Row(*back->sceneObject(), 14.f, 14.f);
    row->fitContent = true;
    auto* bar = back->sceneObject()->AddComponent<ActionBar>();
    bar->ActionButtonPrefab = ActionButtonTemplate();
    gm.ActionBar = bar;
}

// One cost figure with its picture. No component holds the two children, so code that fills an
// entry has to find them under it; their names "Icon" and "Cost" are part of the contract.
RecipePtr CostEntryTemplate() {
    return std::make_shared<Recipe>("CostEntry", [](SceneObject& g) {
        LayoutRect* rt = LayoutRect::Of(&g);
        rt->sizeDelta = {190.f, 64.f};
        Image* icon = Image::Create(rt, "Icon");
        icon->rectTransform()->Place({0, 0.5f}, {0, 0}, {56, 56});
        icon->preserveAspect = true;
        icon->raycastTarget = false;
        Text* figure = Text::Create(rt, "Cost", "", 36, Color::Black());
        figure->rectTransform()->Stretch(64, 0, 0, 0);
        figure->alignment = TextAlign::MiddleLeft;
        figure->wrap = false;
    });
}

// Plain pointers to pieces already parented in the scene; the struct owns nothing and only carries
// them to the function that wires them.
struct CostPanel {
    SceneObject* obj;
    Button* confirm;
    Button* cancel;
    LayoutRect* entries;
};

// A panel above the action bar: the cost entries on the left, confirm and cancel on the right.
CostPanel AddCostPanel(LayoutRect* root, const std::string& name) {
    Panel* back = Bar(root, name);
    LayoutRect* rt = back->rectTransform();
    // 24 + 204 + 16 = 244 above the screen's bottom edge, which leaves a gap of 16 over the action
    // bar.
    rt->Place({0.5f, 0.f}, {0, kEdge + kBarHeight + 16.f}, {1000.f, kPanelHeight});
    LayoutRect* entries = LayoutRect::Create("Costs", rt);
    // The right inset of 440 keeps the entries clear of the buttons, which reach 236 + 190 = 426
    // in from the right.
    entries->Stretch(28, 0, 440, 0);
    Row(*entries->sceneObject(), 12.f, 0.f);
    // x is measured from the panel's right edge, so it is negative. Cancel covers 24 to 214 from
    // that edge and Confirm 236 to 426, which leaves 22 between them.
    auto button = [rt](const std::string& id, const std::string& label, float x) {
        Button* b = Button::Create(rt, id, label, 38);
        b->rectTransform()->Place({1.f, 0.5f}, {x, 0}, {190.f, 96.f});
        return b;
    };
    Button* confirm = button("Confirm", "确认", -236.f);
    Button* cancel = button("Cancel", "取消", -24.f);
    return {back->sceneObject(), confirm, cancel, entries};
}

// Takes the same spot on the screen as the training panel. It has a wood icon where that one has
// meat.
void AddPlaceBuildingUI(LayoutRect* root, GameManager& gm) {
    CostPanel p = AddCostPanel(root, "PlaceBuildingUI");
    auto* ui = p.obj->AddComponent<PlaceBuildingUI>();
    ui->confirmButton = p.confirm;
    ui->cancleButton = p.cancel;
    ui->telemplateParent = p.entries;
    ui->costTelemplate = CostEntryTemplate();
    ui->woodIcon = Icon("icon_wood");
    ui->goldIcon = Icon("icon_gold");
    ui->crystalIcon = Icon("icon_crystal");
    gm.PlaceBuildingUI = ui;
}

void AddTrainingUnitUI(LayoutRect* root, GameManager& gm) {
    CostPanel p = AddCostPanel(root, "TrainingUnitUI");
    auto* ui = p.obj->AddComponent<TrainingUnitUI>();
    ui->ConfirmButton = p.confirm;
    ui->CancleButton = p.cancel;
    ui->telemplateParent = p.entries;
    ui->costTelemplate = CostEntryTemplate();
    ui->meatIcon = Icon("icon_meat");
    ui->goldIcon = Icon("icon_gold");
    ui->crystalIcon = Icon("icon_crystal");
    gm.TrainingUnitUI = ui;
}

constexpr Vector2 kSlotSize{112.f, 140.f};
// The lowest production label starts 120 down and is 44 high, so it ends at 164; the queue begins
// 20 below that.
constexpr float kQueueTop = 184.f;  // below the three production figures

// One queue slot: the unit's portrait over its progress bar, on a frame; the queue dims the
// portrait of a waiting order.
RecipePtr TrainingSlotTemplate(const std::string& name, SpritePtr portrait) {
    // The portrait is captured by value, so the recipe keeps it after this function has returned.
    return std::make_shared<Recipe>(name, [portrait](SceneObject& g) {
        LayoutRect* rt = LayoutRect::Of(&g);
        rt->sizeDelta = kSlotSize;
        Image* frame = Image::AddTo(g, nullptr, UISkin::PanelEdge);
        frame->raycastTarget = false;
        // The inset of 4 on each side leaves a rim of the frame visible.
        Image* back = Image::Create(rt, "Back", nullptr, UISkin::Panel);
        back->rectTransform()->Stretch(4, 4, 4, 4);
        back->raycastTarget = false;
        Image* picture = Image::Create(rt, "Portrait", portrait);
        picture->rectTransform()->Place({0.5f, 1.f}, {0, -6.f}, {96.f, 96.f});
        picture->preserveAspect = true;
        picture->raycastTarget = false;
        Slider* bar = Slider::Create(rt, "Progress");
        bar->rectTransform()->Place({0.5f, 0.f}, {0, 6.f}, {kSlotSize.x - 12.f, 40.f});
        bar->raycastTarget = false;  // shows progress only: no dragging, and no knob to see
        bar->backColor = UISkin::SliderBack;
        bar->fillColor = UISkin::SliderFill;
        bar->knobSprite = portrait;
        bar->knobColor = Color::Clear();
        bar->SetValueQuietly(0.f);
    });
}

// The queue row sits at the top left under the production figures; the slots line up left to
// right in the order they will run.
void AddTrainingUI(LayoutRect* root, GameManager& gm) {
    LayoutRect* form = LayoutRect::Create("TrainingUI", root);
    form->Place({0.f, 1.f}, {kEdge, -kQueueTop}, {0.f, kSlotSize.y});
    auto* row = Row(*form->sceneObject(), 8.f, 0.f);
    row->fitContent = true;
    auto* ui = form->sceneObject()->AddComponent<TrainingUI>();
    ui->PartForm = form;
    std::map<TrainingUnitType, SpritePtr> portraits;
    // Collects one portrait per unit type from the Blue actions. An id without a Blue action is
    // skipped, and if two ids share a type the first one's icon stays.
    for (const std::string& id : ActionCatalog::TrainingIds())
        if (TrainingActionSOPtr a = ActionCatalog::Training(id, "Blue"))
            portraits.emplace(a->UnitType(), a->Icon);
    // Pairs each slot field of TrainingUI with its unit type through member pointers. A new unit
    // type needs its field and a row here, or the field is never set by this loop.
    const std::pair<RecipePtr TrainingUI::*, TrainingUnitType> slots[] = {
        {&TrainingUI::WarriorSlot, TrainingUnitType::Warrior},
        {&TrainingUI::ArcherSlot, TrainingUnitType::Archer},
        {&TrainingUI::WorkerSlot, TrainingUnitType::Worker},
        {&TrainingUI::TorchSlot, TrainingUnitType::Torch},
        {&TrainingUI::DemolisherSlot, TrainingUnitType::Demolisher},
        {&TrainingUI::BarrelSlot, TrainingUnitType::Barrel},
        {&TrainingUI::LancerSlot, TrainingUnitType::Lancer},
        {&TrainingUI::GoblinSlot, TrainingUnitType::Goblin},
        {&TrainingUI::PowerWarriorSlot, TrainingUnitType::PowerWarrior},
        {&TrainingUI::PowerArcherSlot, TrainingUnitType::PowerArcher},
        {&TrainingUI::MonkSlot, TrainingUnitType::Monk},
        {&TrainingUI::ShamanSlot, TrainingUnitType::Shaman},
    };
    // A type that got no portrait above gives a null sprite, since operator[] inserts an empty
    // entry, and its slot is still made.
    for (const auto& [field, type] : slots)
        ui->*field = TrainingSlotTemplate("TrainingSlot", portraits[type]);
    gm.TrainingUI = ui;
}

}  // namespace

// Expects a GameManager that already exists, because the parts write themselves into its fields.
// The match scene calls this after adding the production labels, whose place the queue's top
// offset allows for.
void BuildMatchHud(Canvas& canvas, GameManager& gm) {
    WiringScope wiring;
    LayoutRect* root = canvas.rectTransform();
    AddResourceBar(root);
    AddActionBar(root, gm);
    AddPlaceBuildingUI(root, gm);
    AddTrainingUnitUI(root, gm);
    AddTrainingUI(root, gm);
}

}  // namespace Scenes
