/*
 * Turns the JSON files of Content/units into checked unit definitions, and the definitions into
 * recipes that assemble units. LoadFile runs ReadDefinition on one file; LoadAll gathers the
 * results in a local map and replaces the shared one only after every file and its animation
 * graphs have loaded. Template looks up a definition and caches the recipe that MakeTemplate
 * returns, which adds components and children when it is run. All of this shares one CatalogState,
 * so types must be loaded before a template is asked for.
 */
#include "Unit/UnitCatalog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "Actions/ActionCatalog.h"
#include "Manager/AudioManager.h"
#include "UI/DamageFontUI.h"
#include "UI/HealthBarUI.h"
#include "UI/WorldSlider.h"
#include "Unit/AI.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/Unit.h"
#include "Unit/UnitAnimationTrigger.h"
#include "Unit/UnitClassRegistry.h"
#include "Unit/UnitStats.h"
#include "Unit/VFX.h"
#include "platform/AnimationGraph.h"
#include "platform/Animator.h"
#include "platform/CapsuleCollider.h"
#include "platform/ContentReader.h"
#include "platform/Files.h"
#include "platform/PhysicsLayers.h"
#include "platform/Resources.h"
#include "platform/SceneObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/WorldText.h"

using namespace cf;
using nlohmann::json;

namespace {

// Everything the catalog keeps between calls. Templates are keyed by type and side, and the map is
// emptied whenever the types or the factories change, because a cached recipe holds the definition
// and factory it was made with.
struct CatalogState {
    std::map<std::string, UnitDefinitionPtr> types;
    std::map<std::pair<std::string, std::string>, RecipePtr> templates;
    // Factories registered over the class table's (tests).
    std::map<std::string, UnitCatalog::UnitFactory> factories;
    // Made on first request and kept across a reload, as they depend on no unit definition; Clear
    // drops them.
    RecipePtr blood, levelUp, damageFont;
};

// Built on first use, so even a call made during static initialisation finds a constructed state.
CatalogState& State() {
    static CatalogState state;
    return state;
}

// ---- Reading one file ---------------------------------------------------------------------

using content::Fail;
using content::ReadInt;
using content::ReadNumber;
using content::ReadPoint;
using content::ReadPositive;
using content::ReadText;
using content::RejectUnknownKeys;
using content::Require;

DamageType ReadDamageType(const json& v) {
    static const std::map<std::string, DamageType> names = {{"Physical", DamageType::Physical},
                                                            {"Explosion", DamageType::Explosion},
                                                            {"Healing", DamageType::Healing},
                                                            {"Magical", DamageType::Magical}};
    // The string test has to come first: get<std::string> throws on any other JSON type, and the
    // message naming the key would be lost.
    if (!v.is_string() || !names.count(v.get<std::string>()))
        Fail("damageType", "must be Physical, Explosion, Healing or Magical");
    return names.at(v.get<std::string>());
}

void ReadStats(const json& j, UnitDefinition& def) {
    const json& stats = Require(j, "stats", "stats");
    if (!stats.is_object()) Fail("stats", "must be an object");
    RejectUnknownKeys(stats, {"Damage", "Armor", "MaxHealth", "CritChance", "DamageReduction"},
                      "stats.");
    // One million is far below the limit of a 32-bit int, which leaves room for adding such values
    // up.
    constexpr int kBig = 1000000;
    def.Damage = ReadInt(Require(stats, "Damage", "stats.Damage"), "stats.Damage", 0, kBig);
    def.Armor = ReadInt(Require(stats, "Armor", "stats.Armor"), "stats.Armor", 0, kBig);
    def.MaxHealth =
        ReadInt(Require(stats, "MaxHealth", "stats.MaxHealth"), "stats.MaxHealth", 1, kBig);
    def.CritChance =
        ReadInt(Require(stats, "CritChance", "stats.CritChance"), "stats.CritChance", 0, 100);
    def.DamageReduction = ReadInt(Require(stats, "DamageReduction", "stats.DamageReduction"),
                                  "stats.DamageReduction", 0, 100);
}

void ReadExperience(const json& j, UnitDefinition& def) {
    const json& list = Require(j, "ExpList", "ExpList");
    if (!list.is_array() || list.empty()) Fail("ExpList", "must be a non-empty list");
    // File order is kept. The index goes into the key, so a bad third entry is reported as
    // ExpList[2].
    for (size_t i = 0; i < list.size(); ++i)
        def.ExpList.push_back(ReadInt(list[i], "ExpList[" + std::to_string(i) + "]", 1, 1000000));
}

void ReadOwners(const json& j, UnitDefinition& def) {
    bool hasSides = j.contains("sides"), hasTag = j.contains("tag");
    // Equal flags mean that both keys are present or both are missing, and either is an error. A
    // neutral type leaves sides empty, and the later code uses that emptiness as its test for a
    // neutral type.
    if (hasSides == hasTag) Fail("sides", "give either sides or a neutral tag");
    if (hasTag) {
        def.tag = ReadText(j["tag"], "tag");
        if (def.tag != "Sheep" && def.tag != "Tree") Fail("tag", "must be Sheep or Tree");
        return;
    }
    const json& sides = j["sides"];
    if (!sides.is_array() || sides.empty()) Fail("sides", "must be a non-empty list");
    const auto& all = UnitCatalog::Sides();
    for (size_t i = 0; i < sides.size(); ++i) {
        std::string key = "sides[" + std::to_string(i) + "]";
        // An entry that is not a string gets the same message as an unknown side, instead of an
        // exception from get.
        std::string side = sides[i].is_string() ? sides[i].get<std::string>() : "";
        if (std::find(all.begin(), all.end(), side) == all.end())
            Fail(key, "must be Blue, Red, Yellow or Purple");
        // Tested against the sides taken so far, so in Blue, Red, Blue it is sides[2] that is
        // reported.
        if (std::find(def.sides.begin(), def.sides.end(), side) != def.sides.end())
            Fail(key, "repeats " + side);
        def.sides.push_back(side);
    }
}

// Called for walking classes only. Every key is required, so moveSpeed must be given even when
// hasAI is false and no walker is added to use it.
void ReadMovement(const json& j, UnitDefinition& def) {
    def.ObjectCheckRadius =
        ReadPositive(Require(j, "ObjectCheckRadius", "ObjectCheckRadius"), "ObjectCheckRadius");
    def.AttackCheckRadius =
        ReadPositive(Require(j, "AttackCheckRadius", "AttackCheckRadius"), "AttackCheckRadius");
    def.AttackFrequency =
        ReadPositive(Require(j, "AttackFrequency", "AttackFrequency"), "AttackFrequency");
    const json& hasAI = Require(j, "hasAI", "hasAI");
    if (!hasAI.is_boolean()) Fail("hasAI", "must be true or false");
    def.hasAI = hasAI.get<bool>();
    def.moveSpeed = ReadPositive(Require(j, "moveSpeed", "moveSpeed"), "moveSpeed");
}

void ReadShape(const json& j, UnitDefinition& def) {
    const json& collider = Require(j, "collider", "collider");
    if (!collider.is_object()) Fail("collider", "must be an object");
    RejectUnknownKeys(collider, {"size", "offset"}, "collider.");
    def.colliderSize = ReadPoint(Require(collider, "size", "collider.size"), "collider.size");
    // The negated form also refuses a NaN, which fails every comparison.
    if (!(def.colliderSize.x > 0.f && def.colliderSize.y > 0.f))
        Fail("collider.size", "both sides must be above 0");
    def.colliderOffset =
        ReadPoint(Require(collider, "offset", "collider.offset"), "collider.offset");

    const json& overlay = Require(j, "overlay", "overlay");
    if (!overlay.is_object()) Fail("overlay", "must be an object");
    RejectUnknownKeys(overlay, {"healthBar", "badge"}, "overlay.");
    def.healthBarOffset =
        ReadPoint(Require(overlay, "healthBar", "overlay.healthBar"), "overlay.healthBar");
    // An explicit null means that the type has no level badge; badgeOffset then keeps its default
    // and must not be used without checking hasBadge.
    const json& badge = Require(overlay, "badge", "overlay.badge");
    def.hasBadge = !badge.is_null();
    if (def.hasBadge) def.badgeOffset = ReadPoint(badge, "overlay.badge");
}

void ReadExtra(const json& j, UnitDefinition& def) {
    auto it = j.find("extra");
    if (it == j.end()) return;
    if (!it->is_object()) Fail("extra", "must be an object of numbers");
    // Key names are free here, unlike in the other objects; only the values are checked.
    for (auto& [key, value] : it->items()) {
        def.extra[key] = ReadNumber(value, "extra." + key);
    }
}

// Indexes into the game's sound list; only an index the list must have is taken.
void ReadSounds(const json& j, UnitDefinition& def) {
    auto it = j.find("sounds");
    if (it == j.end()) return;
    if (!it->is_object()) Fail("sounds", "must be an object");
    std::set<std::string> allowed = {"selected", "death"};
    // Depends on def.walks being set already. For a class that does not walk, an attack sound is
    // reported as an unknown key.
    if (def.walks) allowed.insert("attack");
    RejectUnknownKeys(*it, allowed, "sounds.");
    const std::vector<int> effects = AudioManager::RequiredSFX();
    // A missing key leaves the field at the definition's default, so each sound can be given or
    // left out on its own.
    auto read = [&](const std::string& key, int& into) {
        auto sound = it->find(key);
        if (sound == it->end()) return;
        into = ReadInt(*sound, "sounds." + key, 0, 1000000);
        if (std::find(effects.begin(), effects.end(), into) == effects.end())
            Fail("sounds." + key, "no sound effect " + std::to_string(into));
    };
    read("selected", def.SelectedSound);
    read("death", def.DeathSound);
    read("attack", def.AttackSound);
}

void ReadActions(const json& j, UnitDefinition& def) {
    auto it = j.find("actions");
    if (it == j.end()) return;
    if (!it->is_array()) Fail("actions", "must be a list of action ids");
    // Needs ReadOwners to have run, since empty sides mark a neutral type. An empty action list is
    // accepted for any type.
    if (!it->empty() && def.sides.empty()) Fail("actions", "a neutral type has no actions");
    for (size_t i = 0; i < it->size(); ++i)
        def.actions.push_back(ReadText((*it)[i], "actions[" + std::to_string(i) + "]"));
}

// The order of steps matters. The component is resolved first because its walks flag decides which
// keys are allowed and whether movement is read, and ReadOwners must come before ReadActions. The
// code after each check relies on Fail not returning: unitClass, for example, is dereferenced
// right after its null test.
UnitDefinitionPtr ReadDefinition(const std::string& type, const json& j) {
    if (!j.is_object()) Fail("(file)", "not a JSON object");
    auto def = std::make_shared<UnitDefinition>();
    def->type = type;
    def->name = ReadText(Require(j, "name", "name"), "name");
    def->component = ReadText(Require(j, "component", "component"), "component");
    const UnitClass* unitClass = UnitClassRegistry::Find(def->component);
    if (!unitClass) Fail("component", "no unit class " + def->component);
    def->walks = unitClass->walks;

    std::set<std::string> allowed = {
        "name",    "component",      "sides", "tag",      "layer",    "stats",   "damageType",
        "ExpList", "CheckFrequency", "atlas", "animator", "collider", "overlay", "extra"};
    allowed.insert("sounds");
    allowed.insert("actions");
    // For other classes these keys are errors rather than settings silently ignored.
    if (def->walks)
        allowed.insert(
            {"ObjectCheckRadius", "AttackCheckRadius", "AttackFrequency", "hasAI", "moveSpeed"});
    // Runs before most values are read, so a misspelt moveSped is reported as an unknown key and
    // not as a missing moveSpeed.
    RejectUnknownKeys(j, allowed, "");

    ReadOwners(j, *def);
    def->layer = ReadText(Require(j, "layer", "layer"), "layer");
    // Checked at load because the recipe later passes the index straight to SetLayer.
    if (PhysicsLayers::Index(def->layer) < 0) Fail("layer", "no physics layer " + def->layer);
    ReadStats(j, *def);
    def->damageType = ReadDamageType(Require(j, "damageType", "damageType"));
    ReadExperience(j, *def);
    def->CheckFrequency =
        ReadPositive(Require(j, "CheckFrequency", "CheckFrequency"), "CheckFrequency");
    if (def->walks) ReadMovement(j, *def);

    def->atlas = ReadText(Require(j, "atlas", "atlas"), "atlas");
    // Loaded here to prove that it exists; the definition keeps just the name.
    if (!Resources::LoadAtlas(def->atlas)) Fail("atlas", "no atlas Content/sprites/" + def->atlas);
    // Only the name is read here. LoadAll loads the graph itself, once for each variant the type
    // needs.
    def->animator = ReadText(Require(j, "animator", "animator"), "animator");
    ReadShape(j, *def);
    ReadExtra(j, *def);
    ReadSounds(j, *def);
    ReadActions(j, *def);
    return def;
}

// ---- Building templates -------------------------------------------------------------------

void AddSprite(SceneObject& root, const UnitDefinition& def, const std::string& side) {
    SceneObject* body = SceneObject::Create("Sprite");
    // Parented before the components are added, so that the relay's upward search has the unit's
    // object above it.
    body->transform().SetParent(&root.transform(), false);
    auto* renderer = body->AddComponent<SpriteRenderer>();
    renderer->sortingLayerName = "Unit";
    auto* animator = body->AddComponent<Animator>();
    animator->SetController(AnimationGraph::Get(def.animator, UnitCatalog::Variant(side)));
    // The clips' events reach the unit through the relay on the animated body.
    if (def.walks) body->AddComponent<UnitAnimationTrigger>();

    SceneObject* shadow = SceneObject::Create("Shadow");
    shadow->transform().SetParent(&root.transform(), false);
    auto* shade = shadow->AddComponent<SpriteRenderer>();
    shade->sprite = Resources::LoadSprite("tiles/shadow");
    shade->sortingLayerName = "Unit";
    shade->sortingOrder = -1;
    // The shadow is 1.4 times as wide as the collider, but at least 0.5, and half as high as wide.
    // A collider 1.0 wide gives 1.4 by 0.7; one 0.3 wide would give 0.42 and is raised to 0.5 by
    // 0.25.
    float width = std::max(def.colliderSize.x * 1.4f, 0.5f);
    shadow->transform().SetLocalScale({width, width * 0.5f, 1.f});
}

SceneObject* AddLevelBadge(SceneObject& root, const UnitDefinition& def) {
    SceneObject* badge = SceneObject::Create("LevelBadge");
    badge->transform().SetParent(&root.transform(), false);
    badge->transform().SetLocalPosition(def.badgeOffset);
    auto* shield = badge->AddComponent<SpriteRenderer>();
    shield->sprite = Resources::LoadSprite("ui/level_badge");
    shield->sortingLayerName = "Overlay";
    SceneObject* level = SceneObject::Create("Level");
    level->transform().SetParent(&badge->transform(), false);
    level->transform().SetLocalPosition({0.f, -0.05f, 0.f});
    auto* text = level->AddComponent<WorldText>();
    text->text = "1";
    text->fontSize = 2.4f;
    text->sortingLayerName = "Overlay";
    // Same layer as the shield but a higher order, which puts the number in front of it.
    text->sortingOrder = 1;
    return badge;
}

void Configure(Unit& unit, UnitStats& stats, const UnitDefinition& def) {
    unit.CheckFrequency = def.CheckFrequency;
    unit.SelectedSound = def.SelectedSound;
    unit.DeathSound = def.DeathSound;
    // These four fields belong to HumanoidUnit, so a unit of another class skips them and keeps
    // just the common settings.
    if (auto* walker = dynamic_cast<HumanoidUnit*>(&unit)) {
        walker->ObjectCheckRadius = def.ObjectCheckRadius;
        walker->AttackCheckRadius = def.AttackCheckRadius;
        walker->AttackFrequency = def.AttackFrequency;
        walker->AttackSound = def.AttackSound;
    }
    stats.Damage = Stats(def.Damage);
    stats.Armor = Stats(def.Armor);
    stats.MaxHealth = Stats(def.MaxHealth);
    stats.CritChance = Stats(def.CritChance);
    stats.DamageReduction = Stats(def.DamageReduction);
    stats.damageType = def.damageType;
    stats.ExpList = def.ExpList;
    stats.LevelUpPrefab = UnitCatalog::LevelUpTemplate();
}

// An effect that plays one clip and removes itself when the clip has played.
RecipePtr MakeEffect(const std::string& name, const std::string& controller,
                     const std::string& sortingLayer) {
    return std::make_shared<Recipe>(name, [controller, sortingLayer](SceneObject& g) {
        auto* renderer = g.AddComponent<SpriteRenderer>();
        renderer->sortingLayerName = sortingLayer;
        auto* animator = g.AddComponent<Animator>();
        AnimationGraphPtr c = AnimationGraph::Get(controller, "");
        animator->SetController(c);
        // The effect lives for one second when the graph, its default state or the clip is
        // missing. Otherwise it lives for the clip's length divided by the state's speed: 0.6 s at
        // speed 1.5 gives 0.4 s. The floor of 0.01 prevents a division by zero for a stopped
        // state.
        float length = 1.f;
        if (c)
            if (const AnimatorState* s = c->FindState(c->defaultState); s && s->clip)
                length = s->clip->length() / std::max(s->speed, 0.01f);
        cf::Destroy(&g, length);
    });
}

}  // namespace

// ---- Catalog ------------------------------------------------------------------------------

std::vector<std::string> UnitCatalog::Types() {
    std::vector<std::string> types;
    std::error_code ec;
    const std::filesystem::path folder = FileSystem::Combine(Application::contentPath(), "units");
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception, and LoadAll then reports that there are no type files.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json") types.push_back(entry.path().stem().string());
    // Directory order is unspecified; sorting fixes the loading order, and with it which of
    // several bad files is reported.
    std::sort(types.begin(), types.end());
    return types;
}

const std::vector<std::string>& UnitCatalog::Sides() {
    static const std::vector<std::string> sides = {"Blue", "Red", "Yellow", "Purple"};
    return sides;
}

std::string UnitCatalog::Variant(const std::string& side) {
    std::string v = side;
    // The cast to unsigned char is required, as std::tolower is undefined for negative values
    // other than EOF. Blue becomes blue.
    for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return v;
}

// The result is null on failure, because def is assigned only when ReadDefinition returns
// normally.
UnitDefinitionPtr UnitCatalog::LoadFile(const std::string& type, std::string* error) {
    UnitDefinitionPtr def;
    ContentReader::InContent("units/" + type + ".json")
        .Read([&](const json& j) { def = ReadDefinition(type, j); }, error);
    return def;
}

bool UnitCatalog::LoadAll(std::string* error) {
    // Filled aside so that a failure part-way leaves the types and templates already in use
    // untouched.
    std::map<std::string, UnitDefinitionPtr> loaded;
    const std::vector<std::string> types = Types();
    if (types.empty()) {
        if (error) *error = "Content/units: (folder): no unit type files";
        return false;
    }
    for (const std::string& type : types) {
        UnitDefinitionPtr def = LoadFile(type, error);
        if (!def) return false;
        // Each side has its own variant of the animation graph. Loading them all here makes a bad
        // one stop the load instead of showing up when a unit is built; a neutral type is checked
        // once, with no variant.
        std::vector<std::string> variants;
        for (const std::string& side : def->sides) variants.push_back(Variant(side));
        if (variants.empty()) variants.push_back("");
        for (const std::string& variant : variants) {
            std::string animError;
            if (!AnimationGraph::Load(def->animator, variant, &animError)) {
                if (error) *error = animError;
                return false;
            }
        }
        loaded[type] = def;
    }
    State().types = std::move(loaded);
    // Cached recipes still hold the old definitions and would go on building units from them.
    State().templates.clear();
    return true;
}

void UnitCatalog::LoadFromContent() {
    // Once types are present, further calls do nothing; use LoadAll to read the files again.
    if (!State().types.empty()) return;
    std::string error;
    if (!LoadAll(&error)) {
        std::fprintf(stderr, "content error: %s\n", error.c_str());
        // Content errors are fatal here, while LoadAll leaves that decision to its caller.
        std::exit(1);
    }
}

UnitDefinitionPtr UnitCatalog::Find(const std::string& type) {
    auto it = State().types.find(type);
    return it == State().types.end() ? nullptr : it->second;
}

void UnitCatalog::Clear() {
    // Registered factories go too and must be registered again. Definitions and recipes that
    // someone still holds stay alive through their shared pointers.
    State() = CatalogState{};
}

void UnitCatalog::RegisterComponent(const std::string& className, UnitFactory factory) {
    State().factories[className] = std::move(factory);
    // A cached recipe carries its own copy of the factory and would keep making the old class.
    State().templates.clear();
}

// A registered factory wins over the class table. The base-class fallback serves a definition
// whose component is in neither, which can only be one built in code, since ReadDefinition refuses
// such a file.
UnitCatalog::UnitFactory UnitCatalog::FactoryFor(const UnitDefinition& def) {
    auto it = State().factories.find(def.component);
    if (it != State().factories.end()) return it->second;
    if (const UnitClass* unitClass = UnitClassRegistry::Find(def.component))
        return unitClass->factory;
    return def.walks ? UnitFactory(&Add<HumanoidUnit>) : UnitFactory(&Add<Unit>);
}

RecipePtr UnitCatalog::MakeTemplate(const UnitDefinitionPtr& def, const std::string& side,
                                    const UnitFactory& factory) {
    if (!def || !factory) return nullptr;
    // Captures by value: the recipe can run long after this call, and its share in the definition
    // keeps that alive even after a reload.
    return std::make_shared<Recipe>(def->TemplateName(side), [def, side, factory](SceneObject& g) {
        const UnitDefinition& d = *def;
        g.SetTag(d.TagFor(side));
        g.SetLayer(PhysicsLayers::Index(d.layer));
        // The unit component comes first so that its frame step runs before the walker's.
        Unit* unit = factory(g, d);
        auto* stats = g.AddComponent<UnitStats>();
        auto* fx = g.AddComponent<VFX>();
        fx->BloodEffect = BloodEffectTemplate();
        auto* capsule = g.AddComponent<CapsuleCollider>();
        capsule->SetSize(d.colliderSize);
        capsule->SetOffset(d.colliderOffset);
        // A walking class with hasAI false gets no AI component, so code that fetches one must
        // expect null.
        if (d.walks && d.hasAI) g.AddComponent<AI>()->moveSpeed = d.moveSpeed;

        // The body is the first child: Unit::sr() is the first sprite renderer found.
        AddSprite(g, d, side);
        SceneObject* bar = UnitCatalog::AddHealthBar(g, d.healthBarOffset);
        SceneObject* badge = d.hasBadge ? AddLevelBadge(g, d) : nullptr;
        // A factory may return null. The object then still gets its body, collider and bar, but no
        // settings or actions.
        if (unit) {
            Configure(*unit, *stats, d);
            unit->HealthBar = bar;
            unit->Actions = ActionCatalog::ActionsOf(d.actions, side);
        }
        // Null for a type without a badge, which is why Unit::Death tests LevelUI before hiding
        // it.
        stats->LevelUI = badge;
    });
}

RecipePtr UnitCatalog::Template(const std::string& type, const std::string& side) {
    UnitDefinitionPtr def = Find(type);
    if (!def) return nullptr;
    // A side the type does not list gives null. A neutral type lists none, so it accepts any side.
    if (!def->sides.empty() &&
        std::find(def->sides.begin(), def->sides.end(), side) == def->sides.end())
        return nullptr;
    // The side is left out of a neutral type's key, so requests for Blue and then Red return the
    // same recipe.
    auto key = std::make_pair(type, def->sides.empty() ? std::string() : side);
    // Inserts a null entry on first request and fills it through the reference. That is sound
    // because neither FactoryFor nor MakeTemplate changes the templates map.
    RecipePtr& made = State().templates[key];
    if (!made) made = MakeTemplate(def, side, FactoryFor(*def));
    return made;
}

// The caller has to keep the returned bar: MakeTemplate stores it in Unit::HealthBar, through
// which selection and death show and hide it.
SceneObject* UnitCatalog::AddHealthBar(SceneObject& root, Vector2 offset) {
    SceneObject* bar = SceneObject::Create("HealthBar");
    bar->transform().SetParent(&root.transform(), false);
    bar->transform().SetLocalPosition(offset);
    auto* slider = bar->AddComponent<WorldSlider>();
    slider->backgroundSprite = Resources::LoadSprite("ui/healthbar_back");
    slider->fillSprite = Resources::LoadSprite("ui/healthbar_fill");
    slider->backgroundColor = Color::White();
    bar->AddComponent<HealthBarUI>();
    return bar;
}

RecipePtr UnitCatalog::BloodEffectTemplate() {
    // A reference to the shared slot, so the assignment below is what makes later calls return the
    // same recipe.
    RecipePtr& p = State().blood;
    if (!p) p = MakeEffect("BloodEffect", "blood", "Effects");
    return p;
}

RecipePtr UnitCatalog::LevelUpTemplate() {
    RecipePtr& p = State().levelUp;
    if (!p) p = MakeEffect("LevelUpEffect", "level_up", "Effects");
    return p;
}

RecipePtr UnitCatalog::DamageFontTemplate() {
    RecipePtr& p = State().damageFont;
    if (!p)
        p = std::make_shared<Recipe>("DamageFont", [](SceneObject& g) {
            // Unlike the blood and level-up effects, this recipe schedules no removal of its
            // object.
            auto* text = g.AddComponent<WorldText>();
            text->sortingLayerName = "Effects";
            g.AddComponent<DamageFontUI>();
        });
    return p;
}
