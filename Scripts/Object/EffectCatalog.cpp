/*
 * Builds the recipes for projectiles and area effects from the numbers in effects.json, and lays
 * water areas over a tilemap. Numbers, load flag and recipes share one static state: a recipe
 * function that needs numbers calls settings(), which loads the file on first use, and then fills
 * its slot once through Made. Load and Clear replace that whole state, so recipes asked for
 * afterwards are made anew. A caller that wants to receive a fault in the file itself calls Load
 * before asking for numbers or recipes. CheckPictures works apart from this state and looks only
 * at the sprite sheets.
 */
#include "Object/EffectCatalog.h"

#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "Manager/GameManager.h"
#include "Object/ArrowController.h"
#include "Object/BigArrowController.h"
#include "Object/DestroyObject.h"
#include "Object/FlameController.h"
#include "Object/GrenadeController.h"
#include "Object/MagicController.h"
#include "Object/WaterController.h"
#include "platform/Animator.h"
#include "platform/AnimationGraph.h"
#include "platform/Atlas.h"
#include "platform/BoxCollider.h"
#include "platform/ContentReader.h"
#include "platform/Debug.h"
#include "platform/SceneObject.h"
#include "platform/PhysicsLayers.h"
#include "platform/Resources.h"
#include "platform/SpriteRenderer.h"
#include "platform/Tilemap.h"
#include "platform/TrailRenderer.h"

using namespace cf;
using nlohmann::json;

namespace {

// Kept in one struct so that assigning a fresh one resets the numbers, the flag and the recipe
// slots together.
struct CatalogState {
    EffectCatalog::Settings settings;
    bool loaded = false;
    RecipePtr arrow, bigArrow, firecraker, healEffect, magicExplosion, flame, water;
};

// The pictures the templates show, and which template shows each.
constexpr const char* kArrowPicture = "effects/arrow";
constexpr const char* kBigArrowPicture = "effects/big_arrow";
constexpr const char* kBrokenArrowPicture = "effects/big_arrow_broken";
constexpr const char* kGrenadePicture = "effects/grenade";
constexpr const char* kHealPicture = "effects/heal_effect";
constexpr const char* kMagicPicture = "effects/magic_explosion";
// BigArrow stands here twice, for its flying and its broken picture. CheckPictures looks only at
// this table, so a picture added to a template needs a row here too.
constexpr std::pair<const char*, const char*> kPictures[] = {
    {"Arrow", kArrowPicture},          {"BigArrow", kBigArrowPicture},
    {"BigArrow", kBrokenArrowPicture}, {"Firecraker", kGrenadePicture},
    {"HealEffect", kHealPicture},      {"MagicExplosion", kMagicPicture},
};

CatalogState& State() {
    static CatalogState state;
    return state;
}

using content::Fail;

// One object of numbers: exactly the keys given, each above 0.
void ReadNumbers(const json& j, const std::string& name,
                 const std::vector<std::pair<std::string, float*>>& fields) {
    auto it = &content::Require(j, name, name);
    if (!it->is_object()) Fail(name, "must be an object");
    std::set<std::string> known;
    for (auto& [key, out] : fields) {
        known.insert(key);
        *out =
            content::ReadPositive(content::Require(*it, key, name + "." + key), name + "." + key);
    }
    content::RejectUnknownKeys(*it, known, name + ".");
}

EffectCatalog::Settings ReadSettings(const json& j) {
    if (!j.is_object()) Fail("(file)", "not a JSON object");
    // Unknown sections are refused before the known ones are read, so a misspelt "Arow" is named
    // as unknown rather than "Arrow" as missing.
    for (auto& [key, value] : j.items())
        if (key != "Arrow" && key != "BigArrow" && key != "Firecraker" && key != "MagicExplosion")
            Fail(key, "unknown key");
    EffectCatalog::Settings s;
    ReadNumbers(j, "Arrow", {{"FlySpeed", &s.arrowFlySpeed}, {"trailTime", &s.arrowTrailTime}});
    // No flight speed is read for the bolt; it keeps the 25 its component starts with.
    ReadNumbers(j, "BigArrow", {{"trailTime", &s.bigArrowTrailTime}});
    ReadNumbers(j, "Firecraker", {{"trailTime", &s.grenadeTrailTime}});
    ReadNumbers(j, "MagicExplosion",
                {{"adsorbRadius", &s.adsorbRadius}, {"attackRadius", &s.attackRadius}});
    // Compares two values of the section, so it has to follow ReadNumbers. Equal radii pass.
    if (s.attackRadius > s.adsorbRadius)
        Fail("MagicExplosion.attackRadius", "must not be larger than adsorbRadius");
    return s;
}

SpriteRenderer* AddSprite(SceneObject& g, const std::string& sprite) {
    auto* r = g.AddComponent<SpriteRenderer>();
    r->sortingLayerName = "Effects";
    if (!sprite.empty()) r->sprite = Resources::LoadSprite(sprite);
    return r;
}

void AddAnimator(SceneObject& g, const std::string& controller) {
    g.AddComponent<Animator>()->SetController(AnimationGraph::Get(controller, ""));
}

void AddTrail(SceneObject& g, float seconds, Color colour, float width) {
    auto* trail = g.AddComponent<TrailRenderer>();
    trail->time = seconds;
    trail->startWidth = width;
    trail->endWidth = 0.f;
    trail->startColor = colour;
    // The same colour with alpha 0, so the tail fades out without shifting its hue.
    trail->endColor = {colour.r, colour.g, colour.b, 0.f};
    trail->sortingLayerName = "Effects";
    trail->sortingOrder = -1;
}

// Returns the recipe already in the slot and ignores fn when there is one, so repeated calls share
// one recipe. The callers' functions capture the settings by value, so a recipe keeps the numbers
// it was made with even after Clear or another Load.
RecipePtr& Made(RecipePtr& slot, const std::string& name, std::function<void(SceneObject&)> fn) {
    if (!slot) slot = std::make_shared<Recipe>(name, std::move(fn));
    return slot;
}

}  // namespace

bool EffectCatalog::Load(std::string* error) {
    CatalogState& state = State();
    state = CatalogState{};
    // ReadSettings fills a local copy and hands it over only after the last check, so a half-read
    // file never mixes with the built-in numbers.
    state.loaded = ContentReader::InContent("effects.json")
                       .Read([&](const json& j) { state.settings = ReadSettings(j); }, error);
    return state.loaded;
}

bool EffectCatalog::CheckPictures(std::string* error) {
    for (const auto& [effect, picture] : kPictures) {
        const std::string path = picture;
        // "effects/big_arrow" splits into sheet "effects" and frame "big_arrow"; the + 1 below
        // skips the slash. A table entry without a slash would make the second substr throw.
        const std::string sheet = path.substr(0, path.find('/'));
        const std::string frame = path.substr(sheet.size() + 1);
        AtlasPtr atlas = Resources::LoadAtlas(sheet);
        if (atlas && atlas->GetSprite(frame)) continue;
        if (error)
            *error = "Content/sprites/" + sheet + ".json: " +
                     (atlas ? "frames." + frame + ": missing" : "(file): missing or unreadable") +
                     ", the picture of the " + effect + " effect";
        return false;
    }
    return true;
}

const EffectCatalog::Settings& EffectCatalog::settings() {
    CatalogState& state = State();
    if (!state.loaded) {
        std::string error;
        if (!Load(&error)) {
            Debug::LogError(error);
            state.loaded = true;  // reported once; the built-in numbers stand
        }
    }
    return State().settings;
}

void EffectCatalog::Clear() {
    State() = CatalogState{};
}

RecipePtr EffectCatalog::Arrow() {
    // settings() has to come before the slot is filled: on first use it calls Load, and Load
    // empties every slot.
    const Settings s = settings();
    return Made(State().arrow, "Arrow", [s](SceneObject& g) {
        AddSprite(g, kArrowPicture);
        AddTrail(g, s.arrowTrailTime, {1.f, 0.96f, 0.85f, 0.55f}, 0.06f);
        g.AddComponent<ArrowController>()->FlySpeed = s.arrowFlySpeed;
    });
}

RecipePtr EffectCatalog::BigArrow() {
    const Settings s = settings();
    return Made(State().bigArrow, "BigArrow", [s](SceneObject& g) {
        AddSprite(g, kBigArrowPicture);
        AddTrail(g, s.bigArrowTrailTime, {1.f, 0.9f, 0.7f, 0.6f}, 0.09f);
        g.AddComponent<BigArrowController>()->brokenArrow =
            Resources::LoadSprite(kBrokenArrowPicture);
    });
}

RecipePtr EffectCatalog::Firecraker() {
    const Settings s = settings();
    return Made(State().firecraker, "Firecraker", [s](SceneObject& g) {
        AddSprite(g, kGrenadePicture);
        AddAnimator(g, "grenade");
        AddTrail(g, s.grenadeTrailTime, {0.55f, 0.52f, 0.5f, 0.5f}, 0.12f);
        g.AddComponent<GrenadeController>();
    });
}

RecipePtr EffectCatalog::HealEffect() {
    // No tuned numbers are used here, so asking for this recipe does not load the file.
    return Made(State().healEffect, "HealEffect", [](SceneObject& g) {
        AddSprite(g, kHealPicture);
        AddAnimator(g, "heal_effect");
        g.AddComponent<DestroyObject>();
    });
}

RecipePtr EffectCatalog::MagicExplosion() {
    const Settings s = settings();
    return Made(State().magicExplosion, "MagicExplosion", [s](SceneObject& g) {
        AddSprite(g, kMagicPicture);
        AddAnimator(g, "magic_explosion");
        auto* magic = g.AddComponent<MagicController>();
        magic->adsorbRadius = s.adsorbRadius;
        magic->attackRadius = s.attackRadius;
        g.AddComponent<DestroyObject>();
    });
}

RecipePtr EffectCatalog::Flame() {
    return Made(State().flame, "Flame", [](SceneObject& g) {
        AddSprite(g, "");
        AddAnimator(g, "flame");
        g.AddComponent<FlameController>();
    });
}

RecipePtr EffectCatalog::WaterArea() {
    return Made(State().water, "WaterArea", [](SceneObject& g) {
        g.SetLayer(PhysicsLayers::Index("Water"));
        g.AddComponent<BoxCollider>()->SetTrigger(true);
        g.AddComponent<WaterController>();
    });
}

void EffectCatalog::AssignTemplates(GameManager& manager) {
    manager.arrow = Arrow();
    manager.bigArrow = BigArrow();
    manager.firecraker = Firecraker();
    manager.healEffect = HealEffect();
    manager.magicExplosion = MagicExplosion();
}

std::vector<SceneObject*> EffectCatalog::MakeWaterAreas(const Tilemap& water) {
    std::vector<SceneObject*> made;
    const CellBounds b = water.cellBounds();
    const Vector3 cell = water.cellSize();
    RecipePtr area = WaterArea();
    for (int y = b.yMin(); y < b.yMax(); ++y) {
        // The loop header has no step of its own: a dry cell advances x by one, a run advances it
        // to its end.
        for (int x = b.xMin(); x < b.xMax();) {
            if (!water.HasTile({x, y, 0})) {
                ++x;
                continue;
            }
            int end = x;
            while (end < b.xMax() && water.HasTile({end, y, 0})) ++end;
            Vector3 corner = water.CellToWorld({x, y, 0});
            float left = corner.x + kWaterInset * cell.x;
            // Three water cells from x = 2 in row 3, with unit cells and a corner at (2, 3), give
            // end = 5, left 2.05 and right 4.95: an area 2.9 wide and 0.9 high around (3.5, 3.5).
            float right = corner.x + static_cast<float>(end - x) * cell.x - kWaterInset * cell.x;
            float bottom = corner.y + kWaterInset * cell.y;
            float top = corner.y + cell.y - kWaterInset * cell.y;
            SceneObject* g = area->Clone({(left + right) * 0.5f, (bottom + top) * 0.5f, 0.f});
            // Sized on the copy because the recipe is shared while each run has its own length.
            g->GetComponent<BoxCollider>()->SetSize({right - left, top - bottom});
            made.push_back(g);
            // The cell at end is dry or past the bounds, so the scan can go on from there.
            x = end;
        }
    }
    return made;
}
