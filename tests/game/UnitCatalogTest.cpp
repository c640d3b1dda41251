/*
 * Checks that unit types read from JSON files become the right templates and live objects, and
 * that a wrong file is refused with one exact line. Tests load the catalog, ask it for a template
 * by type and side, clone that into the scene and compare the clone with the file it came from.
 * Tests that need wrong or extra files first switch to a temporary copy of the content folder. The
 * content path and the caches are shared by the process, so teardown puts them back. The last
 * tests cover effects, their pooling and the layout over a worker's head.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "UI/WorldSlider.h"
#include "Unit/WarriorUnit.h"
#include "Unit/WorkerUnit.h"
#include "platform/AnimationGraph.h"
#include "platform/Animator.h"
#include "platform/Files.h"
#include "platform/Resources.h"
#include "support/UnitFixture.h"

using namespace cf;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A missing or broken file makes json::parse throw, which fails the test that asked for it.
json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}

// Remembers the real content folder and can swap in a temporary copy, so that tests edit unit
// files without touching the real ones.
class UnitCatalogTest : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        // Taken before any test can call MakeTempContent, which changes the content path; the copy
        // and Real both start from this folder.
        realContent = Application::contentPath();
    }
    void TearDown() override {
        // The path is reset and the caches are emptied before the folder goes, so nothing loaded
        // from the copy reaches a later test. The temp path is empty unless MakeTempContent ran,
        // so other tests delete nothing. The base fixture is torn down last.
        Application::SetContentPath("");
        Resources::Clear();
        AnimationGraph::ClearCache();
        if (!temp.empty()) fs::remove_all(temp);
        UnitFixture::TearDown();
    }

    // A content folder whose sprites and every unit and animation file are the real ones, for a
    // test to replace one of them.
    void MakeTempContent() {
        // The process id keeps test processes that run side by side out of each other's folder.
        // Within one process the name repeats, so what an earlier run left is removed first.
        temp = fs::temp_directory_path() / ("cf_units_" + std::to_string(::getpid()));
        fs::remove_all(temp);
        fs::create_directories(temp / "units");
        fs::create_directories(temp / "animations");
        // The sprites are linked because no test edits them. remove_all deletes the link itself
        // and does not follow it, so the real sprites survive the teardown.
        fs::create_directory_symlink(fs::path(realContent) / "sprites", temp / "sprites");
        // These are copied, not linked, because the tests overwrite and delete them.
        for (const char* dir : {"units", "animations"})
            for (auto& e : fs::directory_iterator(fs::path(realContent) / dir))
                if (e.path().extension() == ".json")
                    fs::copy_file(e.path(), temp / dir / e.path().filename());
        Application::SetContentPath(temp.string());
        // Without clearing, files already read from the real folder could be served in place of
        // the edited copies.
        Resources::Clear();
        AnimationGraph::ClearCache();
    }
    // Call MakeTempContent first: with an empty temp the path would be relative to the working
    // directory. Removing a file that does not exist is no error, so this also makes new files
    // such as knight.json. The unnamed stream closes at the end of its statement, so the text is
    // on disk before a loader reads it.
    void Write(const std::string& relative, const std::string& text) {
        fs::remove(temp / relative);
        std::ofstream(temp / relative) << text;
    }
    // Reads from the real folder even while the copy is in use, so it gives the unedited file
    // after a Write as well.
    json Real(const std::string& type) {
        return ReadJson(fs::path(realContent) / "units" / (type + ".json"));
    }

    std::string realContent;
    fs::path temp;
};

// Derives from HumanoidUnit and not from WarriorUnit, so finding it on a clone proves that the
// test's own factory or type was used.
class WarriorStandIn : public HumanoidUnit {
public:
    // Stays 0 unless the factory sets it, so 2.5 on a clone shows that the factory's value came
    // through.
    float reachFromExtra = 0;
};

}  // namespace

TEST_F(UnitCatalogTest, EveryTypeOfTheGameLoadsWithItsStateMachines) {
    std::string error;
    ASSERT_TRUE(UnitCatalog::LoadAll(&error)) << error;
    // The number of types is fixed here, so a new type file in the content needs this line
    // changed.
    EXPECT_EQ(UnitCatalog::Types().size(), 14u);
    for (const std::string& type : UnitCatalog::Types()) {
        UnitDefinitionPtr def = UnitCatalog::Find(type);
        ASSERT_NE(def, nullptr) << type;
        // The expected values come from the file itself, so rebalancing a unit does not break the
        // test.
        json j = Real(type);
        EXPECT_EQ(def->name, j["name"].get<std::string>()) << type;
        EXPECT_EQ(def->MaxHealth, j["stats"]["MaxHealth"].get<int>()) << type;
        EXPECT_EQ(def->ExpList, j["ExpList"].get<std::vector<int>>()) << type;
        EXPECT_EQ(def->walks, type != "tree") << type;
        // Sheep and tree are neutral and have no sides; the other types come in Blue, Red, Yellow
        // and Purple.
        EXPECT_EQ(def->sides.size(), type == "sheep" || type == "tree" ? 0u : 4u) << type;
    }
    EXPECT_EQ(UnitCatalog::Find("dragon"), nullptr);
}

TEST_F(UnitCatalogTest, AWrongFileGetsOneLineNamingTheFileAndTheKey) {
    MakeTempContent();
    struct Case {
        std::string type;
        std::function<void(json&)> edit;  // null: the text below replaces the file
        std::string text;
        std::string line;
    };
    // An error line is the path from Content, the key and the complaint. The path stays the same
    // although the file lies in the temporary folder.
    const std::string w = "Content/units/warrior.json: ";
    // A row with an edit spoils one thing in a real file, so no other fault can be reported in its
    // place. Nested keys are joined with dots and list items carry their index from 0: a wrong
    // second side is sides[1]. Both "12" and 12.5 are refused as whole numbers, which shows that
    // nothing is converted or rounded.
    const Case cases[] = {
        {"warrior", [](json& j) { j["stats"].erase("Armor"); }, "", w + "stats.Armor: missing"},
        {"warrior", [](json& j) { j["stats"]["Damage"] = "12"; }, "",
         w + "stats.Damage: must be a whole number"},
        {"warrior", [](json& j) { j["stats"]["Damage"] = 12.5; }, "",
         w + "stats.Damage: must be a whole number"},
        {"warrior", [](json& j) { j["stats"]["CritChance"] = 101; }, "",
         w + "stats.CritChance: must be from 0 to 100"},
        {"warrior", [](json& j) { j["Armour"] = 3; }, "", w + "Armour: unknown key"},
        {"warrior", [](json& j) { j["sides"][1] = "Green"; }, "",
         w + "sides[1]: must be Blue, Red, Yellow or Purple"},
        {"warrior", [](json& j) { j["tag"] = "Sheep"; }, "",
         w + "sides: give either sides or a neutral tag"},
        {"warrior", [](json& j) { j["damageType"] = "Fire"; }, "",
         w + "damageType: must be Physical, Explosion, Healing or Magical"},
        {"warrior", [](json& j) { j["ExpList"] = json::array(); }, "",
         w + "ExpList: must be a non-empty list"},
        {"warrior", [](json& j) { j["ExpList"][1] = 0; }, "",
         w + "ExpList[1]: must be from 1 to 1000000"},
        {"warrior", [](json& j) { j["moveSpeed"] = 0; }, "", w + "moveSpeed: must be above 0"},
        {"warrior", [](json& j) { j.erase("hasAI"); }, "", w + "hasAI: missing"},
        {"warrior", [](json& j) { j["component"] = "KnightUnit"; }, "",
         w + "component: no unit class KnightUnit"},
        {"warrior", [](json& j) { j["layer"] = "Units"; }, "", w + "layer: no physics layer Units"},
        {"warrior", [](json& j) { j["atlas"] = "nope"; }, "",
         w + "atlas: no atlas Content/sprites/nope"},
        {"warrior", [](json& j) { j["collider"]["size"] = {0.5}; }, "",
         w + "collider.size: must be [x, y]"},
        {"warrior", [](json& j) { j["overlay"].erase("badge"); }, "", w + "overlay.badge: missing"},
        {"warrior",
         [](json& j) {
             // A braced list of pairs that begin with a string becomes a JSON object, so this
             // replaces the whole extra object with one key whose value is text.
             j["extra"] = {{"maxArrowAmount", "four"}};
         },
         "", w + "extra.maxArrowAmount: must be a number"},
        {"warrior", nullptr, "{ \"name\": ", w + "(file): not valid JSON"},
        {"warrior", nullptr, "[1, 2]", w + "(file): not a JSON object"},
        {"tree", [](json& j) { j["moveSpeed"] = 1.0; }, "",
         "Content/units/tree.json: moveSpeed: unknown key"},
        {"sheep", [](json& j) { j["tag"] = "Goat"; }, "",
         "Content/units/sheep.json: tag: must be Sheep or Tree"},
        {"warrior", [](json& j) { j["sounds"] = 15; }, "", w + "sounds: must be an object"},
        {"warrior", [](json& j) { j["sounds"]["selected"] = "15"; }, "",
         w + "sounds.selected: must be a whole number"},
        {"warrior", [](json& j) { j["sounds"]["death"] = 19; }, "",
         w + "sounds.death: no sound effect 19"},
        {"warrior", [](json& j) { j["sounds"]["attack"] = 56; }, "",
         w + "sounds.attack: no sound effect 56"},
        {"warrior", [](json& j) { j["sounds"]["cheer"] = 3; }, "", w + "sounds.cheer: unknown key"},
        {"tree",
         [](json& j) {
             // The attack sound is a known key for a warrior and an unknown one for a tree, so the
             // allowed keys depend on the type.
             j["sounds"] = {{"attack", 0}};
         },
         "", "Content/units/tree.json: sounds.attack: unknown key"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // Rows without an edit write their text as it is, since broken JSON cannot be made by
        // changing a parsed object.
        if (c.edit) {
            json j = Real(c.type);
            c.edit(j);
            text = j.dump(2);
        }
        Write("units/" + c.type + ".json", text);
        std::string error;
        // These are EXPECTs, so one failing row does not hide the others, and the expected line
        // names the row.
        EXPECT_EQ(UnitCatalog::LoadFile(c.type, &error), nullptr) << c.line;
        EXPECT_EQ(error, c.line);
        EXPECT_EQ(error.find('\n'), std::string::npos);
        // The real content goes back, so the next row starts from files without a fault.
        Write("units/" + c.type + ".json", Real(c.type).dump(2));
    }
    // A file that is not there has no key to name, so the error says (file) in its place.
    fs::remove(temp / "units" / "monk.json");
    std::string error;
    EXPECT_EQ(UnitCatalog::LoadFile("monk", &error), nullptr);
    EXPECT_EQ(error, "Content/units/monk.json: (file): missing or unreadable");
}

TEST_F(UnitCatalogTest, ATypeIsAFileOfItsOwn) {
    MakeTempContent();
    // The copy keeps the warrior's component, atlas and sides; a new type needs a file and no new
    // class.
    json knight = Real("warrior");
    knight["name"] = "骑士";
    knight["stats"]["MaxHealth"] = 222;
    Write("units/knight.json", knight.dump(2));
    Write("units/notes.txt", "not a type");
    std::string error;
    ASSERT_TRUE(UnitCatalog::LoadAll(&error)) << error;
    const std::vector<std::string> types = UnitCatalog::Types();
    // The fourteen types of the game and the knight; the text file beside them is not taken for a
    // type.
    EXPECT_EQ(types.size(), 15u);
    EXPECT_TRUE(std::is_sorted(types.begin(), types.end()));
    UnitDefinitionPtr def = UnitCatalog::Find("knight");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->MaxHealth, 222);
    RecipePtr blue = UnitCatalog::Template("knight", "Blue");
    ASSERT_NE(blue, nullptr);
    // The template is named after the side and the file's type, not after the name field, which
    // was changed above.
    EXPECT_EQ(blue->name(), "BlueKnight");
    EXPECT_NE(Clone(blue)->GetComponent<WarriorUnit>(), nullptr);

    // notes.txt stays behind, so the folder is not empty and still counts as having no types.
    for (const std::string& type : types) fs::remove(temp / "units" / (type + ".json"));
    EXPECT_FALSE(UnitCatalog::LoadAll(&error));
    EXPECT_EQ(error, "Content/units: (folder): no unit type files");
    EXPECT_NE(UnitCatalog::Find("knight"), nullptr) << "the catalog keeps what it had";
}

TEST_F(UnitCatalogTest, ATemplateSoundsAsItsFileSays) {
    std::string error;
    ASSERT_TRUE(UnitCatalog::LoadAll(&error)) << error;
    struct Case {
        const char* type;
        int selected, death, attack;
    };
    // The barrel dies in silence: its explosion has the sound.
    const Case cases[] = {{"warrior", 15, 23, 0}, {"barrel", 26, -1, 8}, {"worker", -1, -1, -1}};
    for (const Case& c : cases) {
        SceneObject* g = Clone(UnitCatalog::Template(c.type, "Blue"));
        auto* unit = g->GetComponent<HumanoidUnit>();
        ASSERT_NE(unit, nullptr) << c.type;
        EXPECT_EQ(unit->SelectedSound, c.selected) << c.type;
        EXPECT_EQ(unit->DeathSound, c.death) << c.type;
        EXPECT_EQ(unit->AttackSound, c.attack) << c.type;
    }
    SceneObject* g = Clone(UnitCatalog::Template("monk", "Blue"));
    // The unit gets a frame to start before it is selected and killed.
    Frames(1);
    auto* monk = g->GetComponent<HumanoidUnit>();
    const json sounds = Real("monk")["sounds"];
    monk->SelectedUnit();
    monk->Death();
    // The sound numbers are read from the file, and each must have been played once, so neither
    // call may play its sound twice.
    EXPECT_EQ(PlaysOf(sounds["selected"].get<int>()), 1);
    EXPECT_EQ(PlaysOf(sounds["death"].get<int>()), 1);
}

TEST_F(UnitCatalogTest, LoadingStopsAtTheFirstFaultIncludingTheStateMachinesAndKeepsTheOldTypes) {
    std::string error;
    ASSERT_TRUE(UnitCatalog::LoadAll(&error)) << error;
    // Held to compare pointers later: the same object must come back after the failed load, not an
    // equal one read again.
    UnitDefinitionPtr before = UnitCatalog::Find("archer");

    MakeTempContent();
    json anim = ReadJson(fs::path(realContent) / "animations" / "archer.json");
    // The error names blue_wave, so {side} is replaced by the side's lower-case name before the
    // clip is looked up in the atlas.
    anim["states"][0]["clip"] = "{side}_wave";
    Write("animations/archer.json", anim.dump(2));
    EXPECT_FALSE(UnitCatalog::LoadAll(&error));
    EXPECT_EQ(error,
              "Content/animations/archer.json: states[0].clip: clip \"blue_wave\" not in atlas");
    // The unit files were fine and a state machine was not, yet no type was replaced: a load takes
    // effect as a whole or not at all.
    EXPECT_EQ(UnitCatalog::Find("archer"), before);

    // Forty characters cut the file off in the middle, so it no longer parses. The check covers
    // the start of the line, because the rest is left open here.
    Write("animations/archer.json", anim.dump(2).substr(0, 40));
    EXPECT_FALSE(UnitCatalog::LoadAll(&error));
    EXPECT_EQ(error.rfind("Content/animations/archer.json: ", 0), 0u) << error;
}

TEST_F(UnitCatalogTest, ASideTemplateIsBuiltFromTheContent) {
    std::string error;
    ASSERT_TRUE(UnitCatalog::LoadAll(&error)) << error;
    json j = Real("lancer");
    RecipePtr blue = UnitCatalog::Template("lancer", "Blue");
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->name(), "BlueLancer");
    EXPECT_EQ(UnitCatalog::Template("lancer", "Blue"), blue);  // made once
    // Green is not one of the lancer's sides, so there is no template and no fallback to another
    // side.
    EXPECT_EQ(UnitCatalog::Template("lancer", "Green"), nullptr);

    // Two sides are cloned to show that tag and sprite follow the side while the rest comes from
    // the one file.
    SceneObject* g = Clone(blue, {4, 5, 0});
    SceneObject* red = Clone(UnitCatalog::Template("lancer", "Red"), {6, 5, 0});
    Frames(1);
    EXPECT_EQ(g->name(), "BlueLancer(Clone)");
    EXPECT_EQ(g->tag(), "BlueUnit");
    EXPECT_EQ(red->tag(), "RedUnit");
    EXPECT_EQ(PhysicsLayers::Name(g->layer()), "Unit");
    auto* unit = g->GetComponent<HumanoidUnit>();
    ASSERT_NE(unit, nullptr);
    // The numbers are compared with the file and not with constants, so the lancer can be
    // rebalanced freely.
    EXPECT_FLOAT_EQ(unit->ObjectCheckRadius, j["ObjectCheckRadius"].get<float>());
    EXPECT_FLOAT_EQ(unit->AttackCheckRadius, j["AttackCheckRadius"].get<float>());
    EXPECT_FLOAT_EQ(unit->AttackFrequency, j["AttackFrequency"].get<float>());
    EXPECT_FLOAT_EQ(unit->CheckFrequency, j["CheckFrequency"].get<float>());
    ASSERT_NE(unit->ai(), nullptr);
    EXPECT_FLOAT_EQ(unit->ai()->moveSpeed, j["moveSpeed"].get<float>());
    UnitStats* s = unit->stats();
    EXPECT_EQ(s->Damage.GetValue(), j["stats"]["Damage"].get<int>());
    EXPECT_EQ(s->Armor.GetValue(), j["stats"]["Armor"].get<int>());
    EXPECT_EQ(s->CritChance.GetValue(), j["stats"]["CritChance"].get<int>());
    EXPECT_EQ(s->DamageReduction.GetValue(), j["stats"]["DamageReduction"].get<int>());
    // A fresh unit starts with full health.
    EXPECT_EQ(s->CurrentHealth, j["stats"]["MaxHealth"].get<int>());
    EXPECT_EQ(s->ExpList, j["ExpList"].get<std::vector<int>>());
    EXPECT_NE(s->LevelUpPrefab, nullptr);
    ASSERT_NE(unit->fx(), nullptr);
    EXPECT_NE(unit->fx()->BloodEffect, nullptr);
    auto* capsule = g->GetComponent<CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_FLOAT_EQ(capsule->size().x, j["collider"]["size"][0].get<float>());
    EXPECT_FLOAT_EQ(capsule->offset().y, j["collider"]["offset"][1].get<float>());

    // The body first, in the side's colours; the bar hidden once it started; the badge at 1.
    ASSERT_EQ(unit->sr(),
              g->transform().GetChild(0)->sceneObject()->GetComponent<SpriteRenderer>());
    Animator* anim = unit->anim();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->GetCurrentStateName(), "Idle");
    ASSERT_NE(unit->sr()->sprite, nullptr);
    // rfind from position 0 tests for a prefix, so whichever idle frame is showing passes as long
    // as it has the side's colour.
    EXPECT_EQ(unit->sr()->sprite->name.rfind("blue_idle", 0), 0u) << unit->sr()->sprite->name;
    EXPECT_EQ(red->FindInChildren<SpriteRenderer>()->sprite->name.rfind("red_idle", 0), 0u);
    ASSERT_TRUE(unit->HealthBar);
    EXPECT_FALSE(unit->HealthBar->activeFlag());
    EXPECT_NE(unit->HealthBar->GetComponent<HealthBarUI>(), nullptr);
    ASSERT_TRUE(s->LevelUI);
    EXPECT_EQ(s->LevelUI->FindInChildren<WorldText>()->text, "1");

    // Both clones have registered after one frame, in the order they were made, so the blue one
    // comes first.
    ASSERT_EQ(manager->RegisteredUnits.size(), 2u);
    EXPECT_EQ(manager->RegisteredUnits[0].get(), unit);

    // The animator must leave Idle for Death within the next frame.
    unit->Death();
    Frames(1);
    EXPECT_EQ(anim->GetCurrentStateName(), "Death");
}

TEST_F(UnitCatalogTest, NeutralTypesCarryTheirTagAndLayerAndAreNeverRegistered) {
    std::string error;
    ASSERT_TRUE(UnitCatalog::LoadAll(&error)) << error;
    // A neutral type has one template, so asking for a side gives the same object as asking for
    // none.
    EXPECT_EQ(UnitCatalog::Template("sheep", "Red"), UnitCatalog::Template("sheep", ""));
    SceneObject* sheep = Clone(UnitCatalog::Template("sheep", ""), {1, 1, 0});
    SceneObject* tree = Clone(UnitCatalog::Template("tree", ""), {3, 1, 0});
    Frames(1);
    EXPECT_EQ(sheep->name(), "Sheep(Clone)");
    EXPECT_EQ(sheep->tag(), "Sheep");
    EXPECT_EQ(PhysicsLayers::Name(sheep->layer()), "Resource");
    EXPECT_NE(sheep->GetComponent<AI>(), nullptr);
    EXPECT_EQ(tree->tag(), "Tree");
    EXPECT_EQ(PhysicsLayers::Name(tree->layer()), "Tree");
    // The tree has a plain Unit: it can be a target, but it has no AI to move it and no level
    // badge.
    EXPECT_EQ(tree->GetComponent<HumanoidUnit>(), nullptr);
    ASSERT_NE(tree->GetComponent<Unit>(), nullptr);
    EXPECT_EQ(tree->GetComponent<AI>(), nullptr);
    EXPECT_FALSE(tree->GetComponent<UnitStats>()->LevelUI);
    EXPECT_EQ(tree->FindInChildren<Animator>()->GetCurrentStateName(), "Idle");
    // Both objects carry a Unit and have started, so the empty list shows that neutral units are
    // left out on purpose.
    EXPECT_TRUE(manager->RegisteredUnits.empty());
}

TEST_F(UnitCatalogTest, ASubclassPlugsInThroughItsFactory) {
    std::string error;
    ASSERT_TRUE(UnitCatalog::LoadAll(&error)) << error;
    // Asked for before the factory changes, so that a template made by the old factory exists and
    // could wrongly be handed out again.
    RecipePtr before = UnitCatalog::Template("warrior", "Yellow");
    UnitCatalog::RegisterComponent("WarriorUnit", [](SceneObject& g, const UnitDefinition& d) {
        auto* w = g.AddComponent<WarriorStandIn>();
        // 2.5 is the value to use when the file's extra has no reach, which is what the check
        // below expects of the warrior.
        w->reachFromExtra = d.Extra("reach", 2.5f);
        return w;
    });
    RecipePtr after = UnitCatalog::Template("warrior", "Yellow");
    // Registering a factory must drop templates already made for that class, or the old component
    // would go on being cloned.
    EXPECT_NE(after, before);
    SceneObject* g = Clone(after);
    auto* w = g->GetComponent<WarriorStandIn>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->reachFromExtra, 2.5f);
    // The factory's component takes the place of the usual one; a WarriorUnit beside it would make
    // two.
    EXPECT_EQ(g->GetComponents<Unit>().size(), 1u);
    // Explicitly typed, without the registry.
    SceneObject* h =
        Clone(UnitCatalog::MakeTemplate<WarriorStandIn>(UnitCatalog::Find("archer"), "Purple"));
    EXPECT_NE(h->GetComponent<WarriorStandIn>(), nullptr);
    EXPECT_EQ(h->tag(), "PurpleUnit");
    EXPECT_EQ(h->name(), "PurpleArcher(Clone)");
}

TEST_F(UnitCatalogTest, HitsShowPooledBloodThatPlaysFromItsStartEachTime) {
    std::string error;
    ASSERT_TRUE(UnitCatalog::LoadAll(&error)) << error;
    SceneObject* hit = SceneObject::Create("Hit");
    auto* fx = hit->AddComponent<VFX>();
    // The effect is set by hand on a bare object, so no whole unit is needed to show a hit.
    fx->BloodEffect = UnitCatalog::BloodEffectTemplate();
    hit->transform().SetPosition({2, 3, 0});
    fx->Injured();
    Ref<SceneObject> splash = SceneObject::Find("BloodEffect(Clone)");
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->transform().position(), Vector3(2, 3, 0));
    auto* sprite = splash->GetComponent<SpriteRenderer>();
    // Kept to recognise the first frame again when the pooled copy is reused.
    const auto firstFrame = sprite->sprite;
    ASSERT_NE(firstFrame, nullptr);
    // 15 frames are 0.3 s, inside the effect; the next 15 bring it to 0.6 s, past its end.
    Frames(15);
    EXPECT_NE(sprite->sprite, firstFrame);  // playing
    Frames(15);  // its six frames played: back in the pool, not destroyed
    // The Ref must still be set: a pooled copy is switched off and kept, where a destroyed one
    // would read as null.
    ASSERT_TRUE(splash);
    EXPECT_FALSE(splash->activeFlag());
    // The pool files the copy under the template's name, without the (Clone) of the object itself.
    EXPECT_EQ(GameObjectPool::Get()->QueuedCount("BloodEffect"), 1u);

    // The next hit shows the same copy, from its first frame, where the unit stands now.
    hit->transform().SetPosition({4, 1, 0});
    fx->Injured();
    EXPECT_TRUE(splash->activeFlag());
    // The animation has to be rewound on reuse, or the copy would go on from its last frame and
    // end too soon.
    EXPECT_EQ(sprite->sprite, firstFrame);
    EXPECT_EQ(splash->transform().position(), Vector3(4, 1, 0));
    EXPECT_EQ(GameObjectPool::Get()->QueuedCount("BloodEffect"), 0u);
    // A second hit while it shows takes a copy of its own.
    fx->Injured();
    // The first copy is still showing and the queue is empty, so the pool has to make a second
    // one.
    EXPECT_EQ(CountObjects("BloodEffect(Clone)"), 2);
    Frames(30);
    EXPECT_FALSE(splash->activeFlag());
    // Both copies end up waiting, so the pool has grown to the largest number shown at once.
    EXPECT_EQ(GameObjectPool::Get()->QueuedCount("BloodEffect"), 2u);
}

TEST_F(UnitCatalogTest, EffectsAndNumbersOfTheTemplatesEndThemselves) {
    std::string error;
    ASSERT_TRUE(UnitCatalog::LoadAll(&error)) << error;
    // Cloned directly and not through the pool, so here the effects must destroy themselves, where
    // the test above expects them to be kept.
    Ref<SceneObject> blood = Clone(UnitCatalog::BloodEffectTemplate(), {1, 1, 0});
    Ref<SceneObject> level = Clone(UnitCatalog::LevelUpTemplate(), {1, 1, 0});
    EXPECT_EQ(blood->name(), "BloodEffect(Clone)");
    Frames(5);
    ASSERT_TRUE(blood);
    EXPECT_NE(blood->GetComponent<SpriteRenderer>()->sprite, nullptr);
    Frames(25);  // half a second: the six frames of blood have played
    EXPECT_FALSE(blood);
    // After 30 frames, or 0.6 s, the blood is gone while the longer level-up still plays; 25 more
    // make 1.1 s, past its ten frames.
    EXPECT_TRUE(level);
    Frames(25);  // the ten frames of the level-up too
    EXPECT_FALSE(level);
    EXPECT_EQ(UnitCatalog::DamageFontTemplate()->name(), "DamageFont");
}

TEST_F(UnitCatalogTest, ASelectedCarryingWorkerShowsItsLoadItsBarAndItsTaskIconApart) {
    std::string error;
    ASSERT_TRUE(UnitCatalog::LoadAll(&error)) << error;
    auto* worker =
        Clone(UnitCatalog::Template("worker", "Blue"), {2, 2, 0})->GetComponent<WorkerUnit>();
    ASSERT_TRUE(worker);
    // The one frame this test runs. After it nothing moves or animates, so sprites set by hand
    // stay and the bounds can be compared.
    Frames(1);
    ASSERT_TRUE(worker->HealthBar && worker->TaskUI && worker->ResourceUI);
    ASSERT_TRUE(worker->stats()->LevelUI);
    auto* load = worker->ResourceUI->GetComponent<SpriteRenderer>();
    auto* icon = worker->TaskUI->GetComponent<SpriteRenderer>();
    auto* badge = worker->stats()->LevelUI->FindInChildren<SpriteRenderer>(true);
    ASSERT_TRUE(load && icon && badge);
    // Measured once, since the worker and its bar stand still for the rest of the test.
    const Rect bar = worker->HealthBar->GetComponent<WorldSlider>()->WorldBounds();
    // Two boxes are apart if one ends before the other begins on either axis. Touching edges count
    // as apart: a box from 0 to 1 and one from 1 to 2 do not overlap.
    auto apart = [](const Rect& a, const Rect& b) {
        return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
    };
    // None is in the list too, so IconOf has to give a sprite even for a worker without a task.
    const WorkerTask tasks[] = {WorkerTask::None,    WorkerTask::Building, WorkerTask::Chopping,
                                WorkerTask::Killing, WorkerTask::Mining,   WorkerTask::Trasporting};
    // Four loads and six tasks make 24 pairs, checked because the sprites may differ in size and
    // one could overlap where another fits.
    for (const SpritePtr& carried :
         {worker->WoodIcon, worker->MeatIcon, worker->GoldIcon, worker->CrystalIcon}) {
        ASSERT_TRUE(carried);
        // The sprite is set directly, which spares the test the gathering. The bounds follow the
        // sprite, so they are taken after this line.
        load->sprite = carried;
        const Rect l = load->WorldBounds();
        EXPECT_TRUE(apart(l, bar)) << carried->name << ": the bar hides the load";
        EXPECT_TRUE(apart(l, badge->WorldBounds())) << carried->name << ": the badge hides it";
        // y is the lower edge of the box, so the whole load lies at least half a unit above the
        // worker's position.
        EXPECT_GE(l.y, worker->transform().position().y + 0.5f) << "held over the head";
        for (WorkerTask task : tasks) {
            icon->sprite = worker->IconOf(task);
            ASSERT_TRUE(icon->sprite);
            const Rect i = icon->WorldBounds();
            EXPECT_TRUE(apart(i, l))
                << carried->name << " under task icon " << static_cast<int>(task);
            EXPECT_TRUE(apart(i, bar)) << static_cast<int>(task);
            // Being apart from the load would also allow a place beside or below it, so the height
            // is checked separately.
            EXPECT_GT(i.y, l.y) << "the task icon floats above";
        }
    }
}
