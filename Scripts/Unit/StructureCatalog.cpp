/*
 * Turns the JSON entries into checked, immutable definitions, then into recipes that assemble a
 * building's objects when they are run. LoadAll passes each entry through ReadKind, whose helpers
 * stop at the first fault; Template wraps a definition in a recipe around Build and caches it.
 * Build asks the action catalog for footprints and buttons only when it runs, so structures can
 * load before actions, and CheckActions ties the two together afterwards. Definitions and recipes
 * live in one shared state, which LoadAll replaces only after a complete successful read.
 */
#include "Unit/StructureCatalog.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "Actions/ActionCatalog.h"
#include "Manager/ResourcePopUp.h"
#include "Unit/AI.h"
#include "Unit/CastleUnit.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/StructureUnit.h"
#include "Unit/TowerUnit.h"
#include "Unit/UnitCatalog.h"
#include "Unit/UnitClassRegistry.h"
#include "Unit/UnitDefinition.h"
#include "Unit/UnitStats.h"
#include "platform/BoxCollider.h"
#include "platform/ContentReader.h"
#include "platform/ParticleEffect.h"
#include "platform/PhysicsLayers.h"
#include "platform/Resources.h"
#include "platform/SceneObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/Tile.h"

using namespace cf;
using nlohmann::json;

namespace {

// Templates are keyed by kind and side, with an empty side for a neutral kind. They are filled on
// demand from `kinds`, so the two maps must be replaced or cleared together.
struct CatalogState {
    std::map<std::string, StructureDefinitionPtr> kinds;
    std::map<std::pair<std::string, std::string>, RecipePtr> templates;
};

// A function-local static is built at the first call, so the catalog does not depend on the
// initialisation order of globals in other sources.
CatalogState& State() {
    static CatalogState state;
    return state;
}

using content::Fail;
using content::ReadInt;
using content::ReadNumber;
using content::ReadPoint;
using content::ReadPositive;
using content::ReadText;
using content::RejectUnknownKeys;
using content::Require;

constexpr int kBig = 1000000;

std::string SideWord(const std::string& side) {
    return UnitCatalog::Variant(side);
}

// Replaces the first "{side}" with the side's word, so Blue turns "{side}" into "blue". A path
// without the placeholder comes back unchanged, which lets neutral kinds use the same call.
std::string ForSide(const std::string& path, const std::string& side) {
    std::string out = path;
    const std::string key = "{side}";
    if (auto at = out.find(key); at != std::string::npos)
        out.replace(at, key.size(), SideWord(side));
    return out;
}

// Whether the class of that name is StructureUnit or one of its kinds.
bool IsStructureClass(const std::string& name) {
    // Climbs from the named class through its registered bases. An unknown name, an empty base or
    // a base that is not registered ends the climb, and the answer is then false.
    for (const UnitClass* c = UnitClassRegistry::Find(name); c;
         c = c->base.empty() ? nullptr : UnitClassRegistry::Find(c->base))
        if (c->name == "StructureUnit") return c->inBuild;
    return false;
}

// Looks up the picture of every owning side while loading, so a missing one is reported with its
// key before Build has to load it. A neutral kind is checked once, with an empty side.
void CheckSprite(const std::string& path, const std::string& sprite,
                 const std::vector<std::string>& sides) {
    std::vector<std::string> variants = sides;
    if (variants.empty()) variants.push_back("");
    for (const std::string& side : variants)
        if (!Resources::FindSprite(ForSide(sprite, side)))
            Fail(path, "no sprite " + ForSide(sprite, side));
}

void ReadSides(const json& e, const std::string& p, StructureDefinition& d) {
    const bool neutral = e.contains("neutral");
    // Equal answers mean both keys or neither are present, and both cases are refused. Past this
    // line exactly one exists, which makes the unchecked lookup of "sides" below valid.
    if (neutral == e.contains("sides")) Fail(p + "sides", "give either sides or \"neutral\": true");
    if (neutral) {
        // A false value is refused too: it would deny neutrality while leaving the kind without a
        // list of owners.
        if (!e["neutral"].is_boolean() || !e["neutral"].get<bool>())
            Fail(p + "neutral", "must be true");
        return;
    }
    const json& sides = e["sides"];
    if (!sides.is_array() || sides.empty()) Fail(p + "sides", "must be a non-empty list");
    const auto& all = UnitCatalog::Sides();
    for (size_t i = 0; i < sides.size(); ++i) {
        std::string key = p + "sides[" + std::to_string(i) + "]";
        // An entry that is not a string becomes empty text, so it fails the lookup below with the
        // same message as a misspelt side.
        std::string side = sides[i].is_string() ? sides[i].get<std::string>() : "";
        if (std::find(all.begin(), all.end(), side) == all.end())
            Fail(key, "must be Blue, Red, Yellow or Purple");
        if (std::find(d.sides.begin(), d.sides.end(), side) != d.sides.end())
            Fail(key, "repeats " + side);
        d.sides.push_back(side);
    }
}

void ReadStats(const json& e, const std::string& p, StructureDefinition& d) {
    const json& stats = Require(e, "stats", p + "stats");
    if (!stats.is_object()) Fail(p + "stats", "must be an object");
    RejectUnknownKeys(stats, {"MaxHealth", "Armor", "DamageReduction"}, p + "stats.");
    const std::string s = p + "stats.";
    d.MaxHealth = ReadInt(Require(stats, "MaxHealth", s + "MaxHealth"), s + "MaxHealth", 1, kBig);
    d.Armor = ReadInt(Require(stats, "Armor", s + "Armor"), s + "Armor", 0, kBig);
    // Unlike the other stats, which may go up to kBig, this one is bounded to 0 through 100.
    d.DamageReduction = ReadInt(Require(stats, "DamageReduction", s + "DamageReduction"),
                                s + "DamageReduction", 0, 100);
    const json& list = Require(e, "ExpList", p + "ExpList");
    if (!list.is_array() || list.empty()) Fail(p + "ExpList", "must be a non-empty list");
    // The index goes into the key, so a bad second entry is reported as ExpList[1].
    for (size_t i = 0; i < list.size(); ++i)
        d.ExpList.push_back(ReadInt(list[i], p + "ExpList[" + std::to_string(i) + "]", 1, kBig));
}

// Needs the component to be read already, since that name decides which keys are legal. The block
// is required for the two producing classes and refused for any other, so numbers that Build would
// ignore cannot slip in.
void ReadProduction(const json& e, const std::string& p, StructureDefinition& d) {
    const bool castle = d.component == "CastleUnit", barrack = d.component == "BarrackUnit";
    if (!castle && !barrack) {
        if (e.contains("production")) Fail(p + "production", "only castles and barracks produce");
        return;
    }
    const std::string q = p + "production.";
    const json& prod = Require(e, "production", p + "production");
    if (!prod.is_object()) Fail(p + "production", "must be an object");
    // Both producing kinds share this key, so it is read before the split; each branch below then
    // rejects the keys that belong only to the other.
    d.ProductionFrequency = ReadPositive(
        Require(prod, "ProductionFrequency", q + "ProductionFrequency"), q + "ProductionFrequency");
    if (castle) {
        RejectUnknownKeys(
            prod,
            {"BaseProductionAmount", "AddProductionAmount", "ProductionFrequency", "placementTile"},
            q);
        d.BaseProductionAmount =
            ReadInt(Require(prod, "BaseProductionAmount", q + "BaseProductionAmount"),
                    q + "BaseProductionAmount", 0, kBig);
        d.AddProductionAmount =
            ReadInt(Require(prod, "AddProductionAmount", q + "AddProductionAmount"),
                    q + "AddProductionAmount", 0, kBig);
        d.placementTile =
            ReadText(Require(prod, "placementTile", q + "placementTile"), q + "placementTile");
        // The name is looked up as written, with no side substitution: one tile picture serves all
        // the castle's owners.
        if (!Resources::FindSprite(d.placementTile))
            Fail(q + "placementTile", "no sprite " + d.placementTile);
        return;
    }
    RejectUnknownKeys(prod, {"barrackType", "ProductionAmount", "ProductionFrequency"}, q);
    const json& type = Require(prod, "barrackType", q + "barrackType");
    const std::string t = type.is_string() ? type.get<std::string>() : "";
    if (t != "Knight" && t != "Goblin") Fail(q + "barrackType", "must be Knight or Goblin");
    d.barrackType = t == "Knight" ? BarrackType::Knight : BarrackType::Goblin;
    d.ProductionAmount = ReadInt(Require(prod, "ProductionAmount", q + "ProductionAmount"),
                                 q + "ProductionAmount", 0, kBig);
}

// Optional block; without it towerUnit stays empty and Build adds no unit. It must run after
// ReadSides, because the standing unit has to exist for each side that owns the tower. A tower for
// Blue and Red is refused if its unit type lists only Blue.
void ReadTower(const json& e, const std::string& p, StructureDefinition& d) {
    auto it = e.find("tower");
    if (it == e.end()) return;
    const std::string q = p + "tower.";
    if (!it->is_object()) Fail(p + "tower", "must be an object");
    RejectUnknownKeys(*it, {"unit", "standY"}, q);
    d.towerUnit = ReadText(Require(*it, "unit", q + "unit"), q + "unit");
    UnitDefinitionPtr unit = UnitCatalog::Find(d.towerUnit);
    if (!unit || !unit->walks) Fail(q + "unit", "no walking unit type " + d.towerUnit);
    for (const std::string& side : d.sides)
        if (std::find(unit->sides.begin(), unit->sides.end(), side) == unit->sides.end())
            Fail(q + "unit", d.towerUnit + " has no " + side + " side");
    d.standY = ReadNumber(Require(*it, "standY", q + "standY"), q + "standY");
}

// The order of the steps matters: the component comes before the production block, and the sides
// before the picture checks and the tower, because those steps read what was stored earlier. The
// result is handed out as a pointer to const, so recipes can share it without it changing under
// them.
StructureDefinitionPtr ReadKind(const std::string& kind, const json& e) {
    const std::string p = kind + ".";
    if (!e.is_object()) Fail(kind, "must be an object");
    RejectUnknownKeys(
        e,
        {"name", "component", "action", "footprint", "sides", "neutral", "picture", "ruin", "stats",
         "ExpList", "CheckFrequency", "healthBar", "production", "tower"},
        p);
    auto d = std::make_shared<StructureDefinition>();
    d->kind = kind;
    d->name = ReadText(Require(e, "name", p + "name"), p + "name");
    d->component = ReadText(Require(e, "component", p + "component"), p + "component");
    if (!IsStructureClass(d->component)) Fail(p + "component", "no building class " + d->component);
    ReadSides(e, p, *d);
    // The footprint has one source: giving both keys or neither is a fault. With an action, the
    // cells come from that action at build time and the definition keeps its default 1 by 1.
    if (e.contains("action") == e.contains("footprint"))
        Fail(p + "action", "give either the building action or a footprint");
    if (e.contains("action")) {
        d->action = ReadText(e["action"], p + "action");
    } else {
        Vector2 f = ReadPoint(e["footprint"], p + "footprint");
        // The point is read as floating-point numbers, so 2.5 has to be refused here; after this
        // check the casts to int lose nothing.
        if (!content::WholeIn(f.x, 1, 64) || !content::WholeIn(f.y, 1, 64))
            Fail(p + "footprint", "must be whole numbers from 1 to 64");
        d->footprint = {static_cast<int>(f.x), static_cast<int>(f.y)};
    }
    d->picture = ReadText(Require(e, "picture", p + "picture"), p + "picture");
    CheckSprite(p + "picture", d->picture, d->sides);
    d->ruin = ReadText(Require(e, "ruin", p + "ruin"), p + "ruin");
    CheckSprite(p + "ruin", d->ruin, d->sides);
    ReadStats(e, p, *d);
    d->CheckFrequency =
        ReadPositive(Require(e, "CheckFrequency", p + "CheckFrequency"), p + "CheckFrequency");
    d->healthBarOffset = ReadPoint(Require(e, "healthBar", p + "healthBar"), p + "healthBar");
    ReadProduction(e, p, *d);
    ReadTower(e, p, *d);
    return d;
}

// ---- Templates ----------------------------------------------------------------------------

ParticleEffect* AddEffect(SceneObject& root, const char* name, IntVec2 footprint, bool dust) {
    SceneObject* obj = SceneObject::Create(name);
    obj->transform().SetParent(&root.transform(), false);
    // The root sits at the middle of the building's bottom edge. Dust starts just above the
    // ground, debris at half the height: 1.5 for a footprint three cells high.
    obj->transform().SetLocalPosition({0.f, dust ? 0.2f : footprint.y * 0.5f, 0.f});
    auto* fx = obj->AddComponent<ParticleEffect>();
    fx->sortingLayerName = "Effects";
    ParticleSettings& s = fx->settings;
    // A radius of 0.45 of the width keeps the emission just inside the walls: 1.8 for a building
    // four cells wide, whose half width is 2.
    s.emitRadius = static_cast<float>(footprint.x) * 0.45f;
    if (dust) {
        // Builders raise a low, drifting cloud of sand while they work.
        s.loop = true;
        s.duration = 1.f;
        // With a lifetime of 0.9 seconds, this rate keeps about 14 * 0.9, or 12 to 13, particles
        // in the air while the loop runs.
        s.rateOverTime = 14.f;
        s.lifetime = 0.9f;
        s.startSpeed = 0.6f;
        s.direction = 90.f;
        s.spread = 120.f;
        s.startSize = 0.22f;
        s.endSize = 0.45f;
        s.startColor = {0.85f, 0.74f, 0.55f, 0.8f};
        s.endColor = {0.85f, 0.74f, 0.55f, 0.f};
    } else {
        // The collapse: one burst of stone and dust thrown up and falling back.
        s.duration = 0.3f;
        // No steady stream: all the debris comes from the single burst.
        s.rateOverTime = 0.f;
        s.burstCount = 60;
        s.lifetime = 1.1f;
        s.startSpeed = 3.f;
        s.speedRandom = 1.5f;
        s.spread = 160.f;
        s.startSize = 0.2f;
        s.endSize = 0.05f;
        s.startColor = {0.55f, 0.5f, 0.46f, 1.f};
        s.endColor = {0.4f, 0.36f, 0.33f, 0.f};
        // A particle thrown straight up at speed 3 stops after 0.5 seconds and is back at its
        // starting height after 1 second, just within its lifetime of 1.1.
        s.gravity = {0.f, -6.f};
    }
    return fx;
}

// The unit standing on a tower: the side's unit of the type, part of the building.
SceneObject* AddTowerUnit(SceneObject& root, const StructureDefinition& d,
                          const std::string& side) {
    // Without a template for this side the result is null, and the building simply has no unit on
    // top.
    RecipePtr unit = UnitCatalog::Template(d.towerUnit, side);
    if (!unit) return nullptr;
    SceneObject* obj = unit->Clone(&root.transform());
    // Off until the building stands: a hidden unit must not join the registry.
    obj->SetActive(false);
    obj->SetName("TowerUnit");
    obj->transform().SetLocalPosition({0.f, d.standY, 0.f});
    obj->AddComponent<TowerUnit>();
    // It never walks off its tower.
    if (auto* ai = obj->GetComponent<AI>()) Destroy(ai);
    return obj;
}

// Runs for each object made from the recipe, on a fresh root. The structure component is created
// first because the later steps fill its fields, and the children are attached to the root as they
// are made. The footprint is worked out once and shared by the collider and both effects, so they
// agree on the size.
void Build(SceneObject& g, const StructureDefinitionPtr& def, const std::string& side) {
    const StructureDefinition& d = *def;
    if (!d.sides.empty()) g.SetTag(side + "Unit");
    g.SetLayer(PhysicsLayers::Index("Building"));
    // The factory takes a unit definition, so a temporary one carries the component name; its
    // other fields keep their defaults.
    UnitDefinition asUnit;
    asUnit.component = d.component;
    const UnitClass* c = UnitClassRegistry::Find(d.component);
    // A class that is unknown, or whose factory gives no StructureUnit, falls back to the plain
    // component, so `unit` is never null below.
    auto* unit = c ? dynamic_cast<StructureUnit*>(c->factory(g, asUnit)) : nullptr;
    if (!unit) unit = g.AddComponent<StructureUnit>();
    auto* stats = g.AddComponent<UnitStats>();
    stats->MaxHealth = Stats(d.MaxHealth);
    stats->Armor = Stats(d.Armor);
    stats->DamageReduction = Stats(d.DamageReduction);
    stats->ExpList = d.ExpList;
    stats->LevelUpPrefab = UnitCatalog::LevelUpTemplate();

    const IntVec2 size = StructureCatalog::Footprint(d, side);
    auto* box = g.AddComponent<BoxCollider>();
    // The box is 0.1 smaller than the cells each way, leaving a gap of 0.05 at each edge so that
    // colliders of adjoining buildings do not touch. A 4 by 3 footprint gives 3.9 by 2.9, centred
    // 1.5 above the root.
    box->SetSize({size.x - 0.1f, size.y - 0.1f});
    box->SetOffset({0, size.y * 0.5f});

    SceneObject* body = SceneObject::Create("Sprite");
    body->transform().SetParent(&g.transform(), false);
    auto* sr = body->AddComponent<SpriteRenderer>();
    sr->sprite = Resources::LoadSprite(ForSide(d.picture, side));
    sr->sortingLayerName = "Unit";

    unit->CheckFrequency = d.CheckFrequency;
    // Must be set before the component starts, because StructureUnit::Start switches on the
    // tower's unit only for a completed building.
    unit->IsCompleted = true;
    unit->DeathIcon = Resources::LoadSprite(ForSide(d.ruin, side));
    unit->BuildingEffect = AddEffect(g, "Dust", size, true);
    unit->DeathEffect = AddEffect(g, "Debris", size, false);
    unit->HealthBar = UnitCatalog::AddHealthBar(g, d.healthBarOffset);
    unit->Actions = ActionCatalog::ActionsOf(ActionCatalog::StructureActions(d.kind), side);
    if (!d.towerUnit.empty()) unit->TowerUnit = AddTowerUnit(g, d, side);

    // The production fields exist only on these two classes, so the casts test the component
    // really created; any other building passes both blocks untouched.
    if (auto* castle = dynamic_cast<CastleUnit*>(unit)) {
        castle->BaseProductionAmount = d.BaseProductionAmount;
        castle->AddProductionAmount = d.AddProductionAmount;
        castle->ProductionFrequency = d.ProductionFrequency;
        castle->placementTile = MakeTile(d.placementTile);
        castle->goldImagePrefab = ResourcePopUp::Template(ResourceType::gold);
    }
    if (auto* barrack = dynamic_cast<BarrackUnit*>(unit)) {
        barrack->barrackType = d.barrackType;
        barrack->ProductionAmount = d.ProductionAmount;
        barrack->ProductionFrequency = d.ProductionFrequency;
        barrack->woodImagePrefab = ResourcePopUp::Template(ResourceType::wood);
        barrack->meatImagePrefab = ResourcePopUp::Template(ResourceType::meat);
    }
}

}  // namespace

// The side is dropped for a neutral kind even if the caller passes one, matching the shared cache
// entry in Template.
std::string StructureDefinition::TemplateName(const std::string& side) const {
    return (sides.empty() ? std::string() : side) + UnitDefinition::CamelCase(kind);
}

// Entries are collected in a local map and moved into the state only when the whole file has
// passed, so a fault in the last kind leaves the earlier catalog intact.
bool StructureCatalog::LoadAll(std::string* error) {
    std::map<std::string, StructureDefinitionPtr> loaded;
    bool ok = ContentReader::InContent(kFile).Read(
        [&](const json& j) {
            if (!j.is_object() || j.empty()) Fail("(file)", "must be an object of building kinds");
            for (auto& [kind, entry] : j.items()) loaded[kind] = ReadKind(kind, entry);
        },
        error);
    if (!ok) return false;
    State().kinds = std::move(loaded);
    // Cached recipes hold the definitions they were made from; without this, Template would go on
    // building from the old data after a reload.
    State().templates.clear();
    return true;
}

// Compares recipe pointers, which works because Template returns the same recipe for the same kind
// and side. A recipe taken before a reload no longer equals one taken after it. Neutral kinds list
// no sides, so the inner loop does not check them.
bool StructureCatalog::CheckActions(std::string* error) {
    for (const auto& [kind, d] : State().kinds) {
        if (d->action.empty()) continue;
        for (const std::string& side : d->sides) {
            BuildingActionSOPtr a = ActionCatalog::Building(d->action, side);
            std::string why;
            if (!a)
                why = "no building action " + d->action;
            else if (a->StructurePrefab() != Template(kind, side))
                why = "the action " + d->action + " places another kind";
            if (!why.empty()) {
                // The caller may pass null when only the result matters.
                if (error)
                    *error = std::string("Content/") + kFile + ": " + kind + ".action: " + why;
                return false;
            }
        }
    }
    return true;
}

// Drops definitions and cached recipes together; a recipe still held elsewhere stays alive and
// keeps its definition.
void StructureCatalog::Clear() {
    State() = CatalogState{};
}

// The returned pointer shares ownership, so a definition in use outlives a reload or Clear.
StructureDefinitionPtr StructureCatalog::Find(const std::string& kind) {
    auto it = State().kinds.find(kind);
    return it == State().kinds.end() ? nullptr : it->second;
}

// The names come out in alphabetical order, as the map keeps its keys sorted.
std::vector<std::string> StructureCatalog::Kinds() {
    std::vector<std::string> out;
    for (const auto& [kind, d] : State().kinds) out.push_back(kind);
    return out;
}

RecipePtr StructureCatalog::Template(const std::string& kind, const std::string& side) {
    StructureDefinitionPtr def = Find(kind);
    if (!def) return nullptr;
    // Refused before the cache is touched, so a side that does not own the kind leaves no empty
    // entry behind.
    if (!def->sides.empty() &&
        std::find(def->sides.begin(), def->sides.end(), side) == def->sides.end())
        return nullptr;
    // A neutral kind is stored under an empty side, so asking for Blue and then Red returns the
    // same recipe.
    auto key = std::make_pair(kind, def->sides.empty() ? std::string() : side);
    // The lookup inserts a null slot on the first request, and the reference lets the new recipe
    // be stored straight into it. The recipe captures the definition and side by value, so it
    // stays usable after the catalog changes.
    RecipePtr& made = State().templates[key];
    if (!made)
        made = std::make_shared<Recipe>(def->TemplateName(side),
                                        [def, side](SceneObject& g) { Build(g, def, side); });
    return made;
}

// An action's size wins over the definition's own. If the named action cannot be found, the result
// is the stored footprint, which is 1 by 1 for a kind read with an action.
IntVec2 StructureCatalog::Footprint(const StructureDefinition& def, const std::string& side) {
    if (def.action.empty()) return def.footprint;
    BuildingActionSOPtr a = ActionCatalog::Building(def.action, side);
    if (!a) return def.footprint;
    return {a->BuildingSize().x, a->BuildingSize().y};
}
