// The object templates of projectiles and area effects, and the numbers a designer tunes for
// them (Content/effects.json):
//
//   { "Arrow":          { "FlySpeed": 14, "trailTime": 0.2 },
//     "BigArrow":       { "trailTime": 0.25 },
//     "Firecraker":     { "trailTime": 0.3 },
//     "MagicExplosion": { "adsorbRadius": 2.5, "attackRadius": 1.3 } }
//
// Every number must be above 0 (attackRadius no larger than adsorbRadius); unknown keys are
// faults. Load reads and checks the file and answers the first fault as one line naming the
// file and the key, for the caller to report; the templates are made once, after it.
//
//   "Arrow"          SpriteRenderer, TrailRenderer, ArrowController          pooled:
//   GameManager::arrow "BigArrow"       SpriteRenderer, TrailRenderer, BigArrowController pooled:
//   bigArrow "Firecraker"     SpriteRenderer, Animator "grenade", TrailRenderer,
//                    GrenadeController                                        pooled: firecraker
//   "HealEffect"     SpriteRenderer, Animator "heal_effect", DestroyObject    pooled: healEffect
//   "MagicExplosion" SpriteRenderer, Animator "magic_explosion",
//                    MagicController, DestroyObject                           pooled:
//                    magicExplosion
//   "Flame"          SpriteRenderer, Animator "flame", FlameController BarrelUnit::flamePrefab
//   "WaterArea"      BoxCollider (trigger, "Water" layer), WaterController
#pragma once

#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Recipe.h"

class GameManager;
namespace cf {
class Tilemap;
}

class EffectCatalog {
public:
    struct Settings {
        float arrowFlySpeed = 14.f;
        float arrowTrailTime = 0.2f;
        float bigArrowTrailTime = 0.25f;
        float grenadeTrailTime = 0.3f;
        float adsorbRadius = 2.5f;
        float attackRadius = 1.3f;
    };

    // Reads Content/effects.json. False at a fault, with "Content/effects.json: <key>: <what>"
    // in `error`; the catalog then keeps what it had.
    static bool Load(std::string* error);
    // Every picture the templates show is a frame of the sprite sheets. False at the first one
    // missing, with "Content/sprites/<sheet>.json: frames.<frame>: missing, the picture of the
    // <template> effect" in `error`.
    static bool CheckPictures(std::string* error);
    // The loaded numbers; the file is read on first use when Load was not called (a fault is
    // then logged and the numbers above stay).
    static const Settings& settings();
    // Forgets the numbers and the made templates.
    static void Clear();

    static cf::RecipePtr Arrow();
    static cf::RecipePtr BigArrow();
    static cf::RecipePtr Firecraker();
    static cf::RecipePtr HealEffect();
    static cf::RecipePtr MagicExplosion();
    static cf::RecipePtr Flame();
    static cf::RecipePtr WaterArea();

    // Sets the match controller's pooled projectile and effect templates.
    static void AssignTemplates(GameManager& manager);

    // Lays water areas over the tiles of `water`: one per horizontal run of water cells, kept
    // a little inside the run on every side. Returns the areas made.
    static std::vector<cf::SceneObject*> MakeWaterAreas(const cf::Tilemap& water);

    // How far each water area keeps inside its cells, in cells. Walkers' feet touch the corners
    // of water cells when a step passes diagonally between two of them; the margin keeps such
    // a step dry, while the overshoot of a push towards the water (a tenth of its length)
    // still carries a target near the shore in.
    static constexpr float kWaterInset = 0.05f;
};
