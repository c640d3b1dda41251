// A match controller, a silent sound manager and units built in code, for the unit tests.
//
// Units are made the way the templates make them, but from numbers the test gives: the unit
// component, UnitStats, VFX, a capsule collider, a body sprite, a health bar and a level badge.
// A 10 x 10 walkable map (cells 0..9) is there for the tests that walk. A unit of a class that
// a content type names gets that type's sounds, as its template would give them.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "Manager/AudioManager.h"
#include "Manager/GameManager.h"
#include "Manager/GameObjectPool.h"
#include "Manager/TilemapManager.h"
#include "UI/DamageFontUI.h"
#include "UI/HealthBarUI.h"
#include "UI/WorldSlider.h"
#include "Unit/AI.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/UnitCatalog.h"
#include "Unit/UnitClassRegistry.h"
#include "Unit/UnitStats.h"
#include "Unit/VFX.h"
#include "platform/Audio.h"
#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/CapsuleCollider.h"
#include "platform/Files.h"
#include "platform/SceneObject.h"
#include "platform/Grid.h"
#include "platform/PhysicsLayers.h"
#include "platform/Random.h"
#include "platform/SpriteRenderer.h"
#include "platform/Tile.h"
#include "platform/Tilemap.h"
#include "platform/WorldText.h"
#include "support/EngineFixture.h"

struct UnitNumbers {
    int damage = 10;
    int armor = 0;
    int health = 100;
    int crit = 0;
    int reduction = 0;
    std::vector<int> exp = {10};
    DamageType type = DamageType::Physical;
    float engage = 5.f;
    float reach = 1.f;
    bool walker = false;  // with an AI
    float speed = 2.f;
};

class UnitFixture : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        UnitCatalog::Clear();
        DamageFontUI::SortingOrder = 0;
        cf::SceneObject* g = cf::SceneObject::Create(GameManager::kClassName);
        g->SetTag(GameManager::kClassName);
        manager = g->AddComponent<GameManager>();
        manager->damageFont = UnitCatalog::DamageFontTemplate();
        MakeAudio();
    }
    void TearDown() override {
        UnitCatalog::Clear();
        EngineTest::TearDown();
    }

    // Every effect index as a silent 0.1 s source, so plays are recorded.
    static void MakeAudio() {
        cf::SceneObject* obj = cf::SceneObject::Create(AudioManager::kClassName);
        obj->SetTag(AudioManager::kClassName);
        auto* audio = obj->AddComponent<AudioManager>();
        for (int i = 0; i < 56; ++i) {
            cf::SceneObject* child = cf::SceneObject::Create("SFX " + std::to_string(i));
            child->transform().SetParent(&obj->transform(), false);
            auto* source = child->AddComponent<cf::AudioSource>();
            source->clip = cf::AudioClip::FromSamples("sfx" + std::to_string(i),
                                                      std::vector<float>(4410, 0.f), 1);
            audio->SFX.emplace_back(source);
        }
    }
    static int PlaysOf(int index) {
        int n = 0;
        for (const auto& r : cf::Audio::Get().played())
            if (r.source == "SFX " + std::to_string(index)) ++n;
        return n;
    }

    template <class T = HumanoidUnit>
    T* MakeUnit(const std::string& tag, cf::Vector2 at, const UnitNumbers& numbers = {}) {
        cf::WiringScope wiring;
        cf::SceneObject* g = cf::SceneObject::Create(tag + std::to_string(++m_count));
        g->SetTag(tag);
        g->SetLayer(cf::PhysicsLayers::Index("Unit"));
        g->transform().SetPosition({at.x, at.y, 0});
        T* unit = g->AddComponent<T>();
        auto* stats = g->AddComponent<UnitStats>();
        stats->Damage = Stats(numbers.damage);
        stats->Armor = Stats(numbers.armor);
        stats->MaxHealth = Stats(numbers.health);
        stats->CritChance = Stats(numbers.crit);
        stats->DamageReduction = Stats(numbers.reduction);
        stats->ExpList = numbers.exp;
        stats->damageType = numbers.type;
        stats->LevelUpPrefab = std::make_shared<cf::Recipe>("LevelUp", [](cf::SceneObject&) {});
        g->AddComponent<VFX>()->BloodEffect =
            std::make_shared<cf::Recipe>("Blood", [](cf::SceneObject&) {});
        auto* capsule = g->AddComponent<cf::CapsuleCollider>();
        capsule->SetSize({0.6f, 0.9f});
        capsule->SetOffset({0.f, 0.45f});
        if (numbers.walker) g->AddComponent<AI>()->moveSpeed = numbers.speed;

        cf::SceneObject* body = cf::SceneObject::Create("Sprite");
        body->transform().SetParent(&g->transform(), false);
        body->AddComponent<cf::SpriteRenderer>();
        cf::SceneObject* bar = cf::SceneObject::Create("HealthBar");
        bar->transform().SetParent(&g->transform(), false);
        bar->transform().SetLocalPosition({0.f, 1.2f, 0.f});
        bar->AddComponent<WorldSlider>();
        bar->AddComponent<HealthBarUI>();
        cf::SceneObject* badge = cf::SceneObject::Create("LevelBadge");
        badge->transform().SetParent(&g->transform(), false);
        cf::SceneObject* level = cf::SceneObject::Create("Level");
        level->transform().SetParent(&badge->transform(), false);
        level->AddComponent<cf::WorldText>()->text = "1";

        unit->HealthBar = bar;
        stats->LevelUI = badge;
        GiveContentSounds(*unit);
        unit->CheckFrequency = 0.2f;
        if (auto* walker = dynamic_cast<HumanoidUnit*>(static_cast<Unit*>(unit))) {
            walker->ObjectCheckRadius = numbers.engage;
            walker->AttackCheckRadius = numbers.reach;
            walker->AttackFrequency = 1.f;
        }
        return unit;
    }

    // The sounds of the content type whose class is the unit's own (the last class of the table
    // it is an instance of: a base is listed before its subclasses).
    static void GiveContentSounds(Unit& unit) {
        const UnitClass* own = nullptr;
        for (const UnitClass& c : UnitClassRegistry::All())
            if (c.inBuild && c.is(unit)) own = &c;
        if (!own) return;
        static const std::map<std::string, std::array<int, 3>> byClass = ReadContentSounds();
        auto it = byClass.find(own->name);
        if (it == byClass.end()) return;
        unit.SelectedSound = it->second[0];
        unit.DeathSound = it->second[1];
        if (auto* walker = dynamic_cast<HumanoidUnit*>(&unit)) walker->AttackSound = it->second[2];
    }
    static std::map<std::string, std::array<int, 3>> ReadContentSounds() {
        std::map<std::string, std::array<int, 3>> byClass;
        const std::filesystem::path folder =
            std::filesystem::path(cf::Application::contentPath()) / "units";
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            if (e.path().extension() != ".json") continue;
            std::ifstream in(e.path());
            nlohmann::json j = nlohmann::json::parse(in);
            if (!j.contains("sounds")) continue;
            const nlohmann::json& s = j["sounds"];
            byClass[j["component"].get<std::string>()] = {
                s.value("selected", -1), s.value("death", -1), s.value("attack", -1)};
        }
        return byClass;
    }

    // The 10 x 10 map, every cell walkable; the manager starts (and builds its grid) next frame.
    TilemapManager* MakeMap(int width = 10, int height = 10) {
        cf::SceneObject* grid = cf::SceneObject::Create("Grid");
        grid->AddComponent<cf::Grid>();
        cf::SceneObject* layer = cf::SceneObject::Create("Ground");
        layer->transform().SetParent(&grid->transform(), false);
        auto* ground = layer->AddComponent<cf::Tilemap>();
        cf::TilePtr grass = cf::MakeTile("tiles/grass");
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) ground->SetTile({x, y}, grass);
        TilemapManager* tilemap = TilemapManager::Get();
        tilemap->WalkableTilemap = ground;
        return tilemap;
    }

    // The next whole number UnitStats' critical roll will draw, without drawing it.
    static int PeekRoll() {
        std::mt19937 saved = cf::Random::Generator();
        int r = cf::Random::Range(0, 100);
        cf::Random::Generator() = saved;
        return r;
    }
    // Seeds the game's generator so that its next roll of 0..99 is `roll`.
    static void SeedRoll(int roll) {
        for (uint32_t seed = 1; seed < 100000; ++seed) {
            cf::Random::InitState(seed);
            if (PeekRoll() == roll) return;
        }
        FAIL() << "no seed rolls " << roll;
    }

    static int CountObjects(const std::string& name) {
        int n = 0;
        for (cf::SceneObject* g : cf::Engine::Get().objects())
            if (g && !g->IsPendingDestroy() && g->IsAlive() && g->name() == name) ++n;
        return n;
    }

    GameManager* manager = nullptr;

private:
    int m_count = 0;
};
