/*
 * Checks the recipes from which combat units, projectiles and effects are cloned, and the messages
 * given when their data files are faulty. The first two tests clone units or take pooled objects
 * and look at their components, links and numbers. The other two point the content path at a
 * temporary directory, damage one file there and compare the complete error text. The content path
 * is set through static calls and shared by everything that loads content, so those tests set it
 * again before they delete the directory.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "Object/ArrowController.h"
#include "Object/BigArrowController.h"
#include "Object/DestroyObject.h"
#include "Object/FlameController.h"
#include "Object/GrenadeController.h"
#include "Object/MagicController.h"
#include "Unit/ArcherUnit.h"
#include "Unit/BarrelUnit.h"
#include "Unit/DemolisherUnit.h"
#include "Unit/GoblinUnit.h"
#include "Unit/LancerUnit.h"
#include "Unit/MonkUnit.h"
#include "Unit/PowerArcherUnit.h"
#include "Unit/PowerWarriorUnit.h"
#include "Unit/ShamanUnit.h"
#include "Unit/TorchUnit.h"
#include "Unit/WarriorUnit.h"
#include "platform/Files.h"
#include "platform/Resources.h"
#include "platform/Sprite.h"
#include "platform/SpriteRenderer.h"
#include "platform/TrailRenderer.h"
#include "support/CombatFixture.h"

using namespace cf;
namespace fs = std::filesystem;

namespace {

class CombatTemplateTest : public CombatFixture {};

// Also true for classes derived from T, and false for a null unit. Each instance is a plain
// function, so the table can hold one per type.
template <class T>
bool Is(const Unit* u) {
    return dynamic_cast<const T*>(u) != nullptr;
}

}  // namespace

TEST_F(CombatTemplateTest, EveryCombatTypeGetsItsClassAndTheRelayOnItsBody) {
    std::string error;
    // The catalog has to be loaded before a template can be asked for, so a failure here ends the
    // test.
    ASSERT_TRUE(UnitCatalog::LoadAll(&error)) << error;
    struct Case {
        const char* type;
        std::function<bool(const Unit*)> is;
    };
    const Case cases[] = {
        {"warrior", Is<WarriorUnit>},
        {"lancer", Is<LancerUnit>},
        {"torch", Is<TorchUnit>},
        {"goblin", Is<GoblinUnit>},
        {"power_warrior", Is<PowerWarriorUnit>},
        {"archer", Is<ArcherUnit>},
        {"power_archer", Is<PowerArcherUnit>},
        {"demolisher", Is<DemolisherUnit>},
        {"barrel", Is<BarrelUnit>},
        {"monk", Is<MonkUnit>},
        {"shaman", Is<ShamanUnit>},
    };
    for (const Case& c : cases) {
        SceneObject* g = Clone(UnitCatalog::Template(c.type, "Red"), Vector3{3, 3, 0});
        ASSERT_NE(g, nullptr) << c.type;
        Unit* unit = g->GetComponent<Unit>();
        EXPECT_TRUE(c.is(unit)) << c.type;
        Transform* body = g->transform().Find("Sprite");
        ASSERT_NE(body, nullptr) << c.type;
        auto* relay = body->sceneObject()->GetComponent<UnitAnimationTrigger>();
        ASSERT_NE(relay, nullptr) << c.type;
        // The relay sits on the "Sprite" child but must point to the unit on the clone's own root.
        // A link still leading to the template's unit would fail here.
        EXPECT_EQ(relay->unit(), unit) << c.type;
    }
    auto* captain =
        Clone(UnitCatalog::Template("power_archer", "Blue"))->GetComponent<PowerArcherUnit>();
    // 0 is the fallback for an absent key. If the key were absent and the unit also held 0, this
    // comparison would pass, so the next check demands at least 1.
    EXPECT_EQ(captain->maxArrowAmount,
              static_cast<int>(UnitCatalog::Find("power_archer")->Extra("maxArrowAmount", 0)));
    EXPECT_GE(captain->maxArrowAmount, 1);
    auto* barrel = Clone(UnitCatalog::Template("barrel", "Blue"))->GetComponent<BarrelUnit>();
    // Compares the recipe itself, so an equal but separate flame would not do.
    EXPECT_EQ(barrel->flamePrefab, EffectCatalog::Flame());
}

TEST_F(CombatTemplateTest, TheMatchControllerPoolsEveryProjectileAndEffect) {
    Frames(1);
    struct Case {
        RecipePtr prefab;
        const char* name;
        std::function<bool(SceneObject&)> wired;
    };
    const auto& s = EffectCatalog::settings();
    const Case cases[] = {
        {manager->arrow, "Arrow",
         [&](SceneObject& g) {
             return g.GetComponent<ArrowController>()->FlySpeed == s.arrowFlySpeed &&
                    g.GetComponent<TrailRenderer>()->time == s.arrowTrailTime;
         }},
        {manager->bigArrow, "BigArrow",
         [](SceneObject& g) {
             auto* b = g.GetComponent<BigArrowController>();
             // The speed is a literal here, while the arrow above is compared with the loaded
             // settings; changing the big arrow's speed means changing this number too.
             return b->flySpeed == 25.f && b->brokenArrow && g.GetComponent<TrailRenderer>();
         }},
        {manager->firecraker, "Firecraker",
         [](SceneObject& g) {
             auto* c = g.GetComponent<GrenadeController>();
             // The animator must exist and have a controller as well, since a bare animator would
             // have nothing to play.
             return c->arcHeight == 2.5f && c->duration == 1.f && c->blastRadius == 1.f &&
                    c->anim() && c->anim()->controller();
         }},
        {manager->healEffect, "HealEffect",
         [](SceneObject& g) {
             return g.GetComponent<DestroyObject>() && g.GetComponent<Animator>();
         }},
        {manager->magicExplosion, "MagicExplosion",
         [&](SceneObject& g) {
             auto* m = g.GetComponent<MagicController>();
             return m->adsorbRadius == s.adsorbRadius && m->attackRadius == s.attackRadius &&
                    g.GetComponent<DestroyObject>();
         }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.prefab) << c.name;
        EXPECT_EQ(c.prefab->name(), c.name);
        // Checked before a copy is taken out, so it shows that the pool was filled in advance.
        EXPECT_GT(PooledCopies(c.prefab), 0) << c.name;
        SceneObject* g = GameObjectPool::Get()->GetFromPool(c.prefab->name());
        ASSERT_NE(g, nullptr) << c.name;
        // The copy must report the name it was requested by, since that key ties it to its pool.
        EXPECT_EQ(GameObjectPool::KeyOf(g), c.name);
        EXPECT_TRUE(c.wired(*g)) << c.name;
    }
    // The flame is not among the pooled objects in the table, so it is cloned straight from its
    // recipe.
    SceneObject* flame = Clone(EffectCatalog::Flame());
    EXPECT_EQ(flame->GetComponent<FlameController>()->BurningRadius, 1.2f);
    EXPECT_EQ(flame->GetComponent<FlameController>()->BurningDamageWindown, 0.2f);
}

TEST_F(CombatTemplateTest, AFaultInTheEffectNumbersNamesTheFileAndTheKey) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    const fs::path temp = fs::temp_directory_path() / ("cf_effects_" + std::to_string(::getpid()));
    fs::create_directories(temp);
    struct Case {
        const char* text;
        const char* error;
    };
    // Loading reports one fault, the first it meets. The third text has an unknown key in Arrow
    // and also lacks BigArrow, yet only Arrow.homing is named. The second text breaks a rule
    // between two values: an attack radius of 2 exceeds an adsorb radius of 1.
    const Case cases[] = {
        {R"({"Arrow": {"FlySpeed": 0, "trailTime": 0.2}, "BigArrow": {"trailTime": 1},
             "Firecraker": {"trailTime": 1}, "MagicExplosion": {"adsorbRadius": 2, "attackRadius": 1}})",
         "Content/effects.json: Arrow.FlySpeed: must be above 0"},
        {R"({"Arrow": {"FlySpeed": 3, "trailTime": 0.2}, "BigArrow": {"trailTime": 1},
             "Firecraker": {"trailTime": 1}, "MagicExplosion": {"adsorbRadius": 1, "attackRadius": 2}})",
         "Content/effects.json: MagicExplosion.attackRadius: must not be larger than adsorbRadius"},
        {R"({"Arrow": {"FlySpeed": 3, "trailTime": 0.2, "homing": 1}})",
         "Content/effects.json: Arrow.homing: unknown key"},
        {R"({"Arrow": {"FlySpeed": 3, "trailTime": 0.2}})",
         "Content/effects.json: BigArrow: missing"},
        {"[1, 2", "Content/effects.json: (file): not valid JSON"},
    };
    Application::SetContentPath(temp.string());
    for (const Case& c : cases) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before Load reads it. Opening it also discards the text of the previous case.
        std::ofstream(temp / "effects.json") << c.text;
        std::string error;
        EXPECT_FALSE(EffectCatalog::Load(&error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
    // A file that is absent gets a different message from one that holds broken JSON.
    fs::remove(temp / "effects.json");
    std::string error;
    EXPECT_FALSE(EffectCatalog::Load(&error));
    EXPECT_EQ(error, "Content/effects.json: (file): missing or unreadable");
    Application::SetContentPath("");
    fs::remove_all(temp);
}

TEST_F(CombatTemplateTest, EveryEffectPictureIsInTheSheetsAndAMissingOneIsNamed) {
    std::string error;
    EXPECT_TRUE(EffectCatalog::CheckPictures(&error)) << error;
    // Every template shows its picture.
    for (const RecipePtr& p : {manager->arrow, manager->bigArrow, manager->firecraker,
                               manager->healEffect, manager->magicExplosion}) {
        SceneObject* g = Clone(p);
        auto* r = g->GetComponent<SpriteRenderer>();
        ASSERT_NE(r, nullptr) << p->name();
        // The sprite is checked before its texture is read, so a missing sprite is reported as a
        // failure and not dereferenced.
        EXPECT_TRUE(r->sprite && r->sprite->texture) << p->name();
    }

    const fs::path temp = fs::temp_directory_path() / ("cf_sheets_" + std::to_string(::getpid()));
    // Read before the content path is redirected; afterwards it would lead to the temporary
    // directory.
    const fs::path real = fs::path(Application::contentPath()) / "sprites";
    fs::create_directories(temp / "sprites");
    // The image is copied intact so that the frame list is the only thing at fault.
    fs::copy_file(real / "effects.png", temp / "sprites/effects.png",
                  fs::copy_options::overwrite_existing);
    nlohmann::json sheet = nlohmann::json::parse(std::ifstream(real / "effects.json"));
    // Removes a single frame, so the message has to name that frame and the effect that uses it.
    sheet["frames"].erase("big_arrow_broken");
    std::ofstream(temp / "sprites/effects.json") << sheet.dump();
    Application::SetContentPath(temp.string());
    // The intact sheet was loaded earlier in this test. Clearing the cache makes the check read
    // the damaged copy.
    Resources::Clear();
    EXPECT_FALSE(EffectCatalog::CheckPictures(&error));
    EXPECT_EQ(error,
              "Content/sprites/effects.json: frames.big_arrow_broken: missing, the picture of the "
              "BigArrow effect");
    fs::remove(temp / "sprites/effects.json");
    // Without this the sheet loaded a moment ago could still answer for the deleted file.
    Resources::Clear();
    EXPECT_FALSE(EffectCatalog::CheckPictures(&error));
    EXPECT_EQ(error,
              "Content/sprites/effects.json: (file): missing or unreadable, the picture of the "
              "Arrow effect");
    Application::SetContentPath("");
    // The cache is cleared after the path is set again, so nothing loaded from the temporary
    // directory stays behind for later tests.
    Resources::Clear();
    fs::remove_all(temp);
}
