// Units that fight for real: UnitFixture's units with the type's state machine and the event
// relay on their body, the projectile and effect templates pooled by the match controller, and
// maps with blocked and water cells.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Manager/GameObjectPool.h"
#include "Object/EffectCatalog.h"
#include "Unit/UnitAnimationTrigger.h"
#include "platform/Animator.h"
#include "platform/AnimationGraph.h"
#include "platform/Physics.h"
#include "platform/Tilemap.h"
#include "support/UnitFixture.h"

class CombatFixture : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        EffectCatalog::Clear();
        std::string error;
        ASSERT_TRUE(EffectCatalog::Load(&error)) << error;
        // The controller pools these at its start, in the first frame.
        EffectCatalog::AssignTemplates(*manager);
    }
    void TearDown() override {
        EffectCatalog::Clear();
        UnitFixture::TearDown();
    }

    // No critical hits: a roll of 0..99 is never at most -1.
    static UnitNumbers Plain(int damage = 10, int health = 100) {
        UnitNumbers s;
        s.damage = damage;
        s.health = health;
        s.crit = -1;
        return s;
    }

    // Gives the unit's body the state machine `controller` (in the blue colours, or none for a
    // neutral one) and the relay, as the unit templates do.
    static cf::Animator* Animate(Unit* unit, const std::string& controller,
                                 const std::string& variant = "blue") {
        cf::Transform* body = unit->transform().Find("Sprite");
        EXPECT_NE(body, nullptr);
        if (!body) return nullptr;
        cf::Animator* animator = nullptr;
        {
            cf::WiringScope wiring;
            animator = body->sceneObject()->AddComponent<cf::Animator>();
            animator->SetController(cf::AnimationGraph::Get(controller, variant));
            body->sceneObject()->AddComponent<UnitAnimationTrigger>();
        }
        EXPECT_TRUE(animator->controller()) << controller;
        return animator;
    }

    template <class T>
    T* MakeFighter(const std::string& tag, cf::Vector2 at, const std::string& controller,
                   UnitNumbers numbers = Plain()) {
        numbers.walker = true;
        T* unit = MakeUnit<T>(tag, at, numbers);
        Animate(unit, controller);
        return unit;
    }

    // A layer of the map under the ground's grid: obstacles 0 and 1, or water at index 2.
    cf::Tilemap* AddObstacleLayer(TilemapManager* tilemap, int index) {
        while (static_cast<int>(tilemap->UnreachableTilemap.size()) <= index)
            tilemap->UnreachableTilemap.emplace_back();
        cf::SceneObject* grid = cf::SceneObject::Find("Grid");
        cf::SceneObject* layer = cf::SceneObject::Create("Obstacle" + std::to_string(index));
        if (grid) layer->transform().SetParent(&grid->transform(), false);
        auto* map = layer->AddComponent<cf::Tilemap>();
        tilemap->UnreachableTilemap[static_cast<size_t>(index)] = map;
        return map;
    }
    static void Block(cf::Tilemap* layer, std::initializer_list<cf::IntVec3> cells,
                      const char* tile = "tiles/cliff") {
        cf::TilePtr t = cf::MakeTile(tile);
        for (cf::IntVec3 c : cells) layer->SetTile(c, t);
    }

    static int Health(const Unit* u) { return u->stats()->CurrentHealth; }
    static int PooledCopies(const cf::RecipePtr& p) {
        return static_cast<int>(GameObjectPool::Get()->QueuedCount(p->name()));
    }
    static int ActiveCopies(const cf::RecipePtr& p) {
        int n = 0;
        for (cf::SceneObject* g : cf::Engine::Get().objects())
            if (g && g->IsAlive() && !g->IsPendingDestroy() && g->activeInTree() &&
                g->name() == p->name() + "(Clone)")
                ++n;
        return n;
    }
    static std::vector<cf::SceneObject*> Active(const std::string& name) {
        std::vector<cf::SceneObject*> out;
        for (cf::SceneObject* g : cf::Engine::Get().objects())
            if (g && g->IsAlive() && !g->IsPendingDestroy() && g->activeInTree() &&
                g->name() == name)
                out.push_back(g);
        return out;
    }
    static cf::Vector2 At(const cf::Component* c) { return cf::Vector2(c->transform().position()); }

    // Runs frames until `done` holds or `seconds` of game time pass; whether it held.
    template <class Fn>
    static bool RunUntil(Fn done, float seconds, float dt = 0.02f) {
        for (float t = 0; t < seconds; t += dt) {
            if (done()) return true;
            Frames(1, dt);
        }
        return done();
    }
};
