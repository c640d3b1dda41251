// A headless match as a player plays it: the selection rectangle switched on as the function bar
// does, a drag with the left button over three blue warriors, a tap on a red warrior far beyond
// their own reach, and the fight that follows. Every blow must land on a frame where an attack
// clip raised its impact event, never when the attack started.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Manager/GameManager.h"
#include "Manager/TilemapManager.h"
#include "Object/Pointer.h"
#include "Unit/UnitAnimationTrigger.h"
#include "Unit/UnitCatalog.h"
#include "Unit/UnitStats.h"
#include "Unit/WarriorUnit.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/CapsuleCollider.h"
#include "platform/Grid.h"
#include "platform/Input.h"
#include "platform/LineRenderer.h"
#include "platform/SceneObject.h"
#include "platform/Tile.h"
#include "platform/Tilemap.h"
#include "platform/Time.h"
#include "support/EngineFixture.h"
#include "support/GrassField.h"

using namespace cf;

namespace {

// Sits on a unit's animated body next to its relay and notes the frames on which the body's
// clips raise the impact event.
class ImpactLog : public Component {
public:
    std::vector<int64_t>* frames = nullptr;
    ImpactLog() {
        BindEvent("AttackTrigger", [this] {
            if (frames) frames->push_back(Time::frameCount());
        });
    }
};

class SelectionFightTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        UnitCatalog::Clear();
        std::string error;
        ASSERT_TRUE(UnitCatalog::LoadAll(&error)) << error;
        RecipePtr marker = Pointer::LoadTemplate(&error);
        ASSERT_TRUE(marker) << error;

        camera = GrassField::MakeCamera({12.f, 6.f}, 7.f);
        // A 24 x 12 field of grass, every cell walkable.
        GrassField::MakeField(24, 12);
        manager = GrassField::MakeController(marker);

        for (Vector2 at : {Vector2{3.5f, 4.5f}, Vector2{3.5f, 6.5f}, Vector2{5.f, 5.5f}})
            blues.push_back(Spawn("Blue", at));
        // Ten units from the nearest blue: outside every engagement radius, so only the
        // player's order can start this fight.
        red = Spawn("Red", {15.f, 5.5f});
        Frames(2);
    }
    void TearDown() override {
        UnitCatalog::Clear();
        EngineTest::TearDown();
    }

    WarriorUnit* Spawn(const std::string& side, Vector2 at) {
        SceneObject* g = Clone(UnitCatalog::Template("warrior", side), Vector3(at.x, at.y, 0));
        EXPECT_NE(g, nullptr);
        return g ? g->GetComponent<WarriorUnit>() : nullptr;
    }
    Vector2 ToScreen(Vector2 world) const {
        Vector3 s = camera->WorldToScreenPoint(Vector3(world.x, world.y, 0));
        return {s.x, s.y};
    }
    static Vector2 Body(const Unit* u) {
        auto* capsule = u->GetComponent<CapsuleCollider>();
        return Vector2(u->transform().position()) + (capsule ? capsule->offset() : Vector2{});
    }

    Camera* camera = nullptr;
    GameManager* manager = nullptr;
    std::vector<WarriorUnit*> blues;
    WarriorUnit* red = nullptr;
};

}  // namespace

TEST_F(SelectionFightTest, ADraggedGroupOrderedOntoAnEnemyKillsItWithBlowsOnImpactFrames) {
    ASSERT_EQ(blues.size(), 3u);
    ASSERT_NE(red, nullptr);
    for (WarriorUnit* w : blues) ASSERT_NE(w, nullptr);

    // The rectangle, from the function bar's select button, dragged over half a second.
    manager->IsDrawing = true;
    const Vector2 from{2.5f, 3.5f}, to{6.f, 7.5f};
    Input::InjectMouseMove(ToScreen(from));
    Input::InjectMouseButton(0, true, ToScreen(from));
    Frames(1);
    for (int i = 1; i <= 25; ++i) {
        Input::InjectMouseMove(ToScreen(Vector2::Lerp(from, to, static_cast<float>(i) / 25.f)));
        Frames(1);
        if (i == 12) {
            ASSERT_TRUE(manager->BoxRenderer) << "no rectangle while dragging";
            EXPECT_EQ(manager->BoxRenderer->positionCount(), 5);
        }
    }
    Input::InjectMouseButton(0, false, ToScreen(to));
    Frames(1);
    ASSERT_FALSE(manager->IsDrawing);
    ASSERT_EQ(manager->SelectedUnits.size(), 3u);
    for (WarriorUnit* w : blues) EXPECT_TRUE(w->isSelected);
    EXPECT_FALSE(red->isSelected);

    // Record each blow's frame on every blue body, and the frames the enemy lost health.
    std::vector<int64_t> impacts;
    for (WarriorUnit* w : blues) {
        SceneObject* body = w->sceneObject()->FindInChildren<Animator>()->sceneObject();
        ASSERT_NE(body->GetComponent<UnitAnimationTrigger>(), nullptr)
            << "the warrior's body does not relay its clip events";
        body->AddComponent<ImpactLog>()->frames = &impacts;
    }
    UnitStats* redStats = red->stats();
    ASSERT_NE(redStats, nullptr);
    struct Drop {
        int64_t frame;
        int health;
    };
    std::vector<Drop> drops;
    int lastHealth = redStats->CurrentHealth;
    redStats->onHealthChanged.AddListener([&] {
        if (redStats->CurrentHealth < lastHealth)
            drops.push_back({Time::frameCount(), redStats->CurrentHealth});
        lastHealth = redStats->CurrentHealth;
    });

    // The tap on the enemy: an attack order, red rays and a marker per selected unit.
    Input::InjectMouseMove(ToScreen(Body(red)));
    Input::InjectMouseButton(0, true, ToScreen(Body(red)));
    Frames(1);
    Input::InjectMouseButton(0, false, ToScreen(Body(red)));
    Frames(1);
    for (WarriorUnit* w : blues) EXPECT_EQ(w->Target.get(), red);
    ASSERT_EQ(manager->ActionRays.size(), 3u);
    for (auto& [unit, ray] : manager->ActionRays) EXPECT_EQ(ray->startColor, (Color{1, 0, 0, 1}));
    EXPECT_EQ(manager->SelectedUnits.size(), 3u);

    Ref<WarriorUnit> victim(red);
    const float ordered = Time::time();
    while (victim && !victim->IsDead && Time::time() - ordered < 40.f) Frames(1);
    ASSERT_TRUE(victim);
    ASSERT_TRUE(victim->IsDead) << "the enemy survived 40 s; health " << redStats->CurrentHealth;
    EXPECT_EQ(redStats->CurrentHealth, 0);

    // Blow by blow: before the killing frame every impact of a blue warrior took exactly one
    // bite out of the enemy and nothing else did; on the killing frame the blows after the
    // fatal one find it dead.
    ASSERT_FALSE(drops.empty());
    const int64_t deathFrame = drops.back().frame;
    std::map<int64_t, int> impactsAt, dropsAt;
    for (int64_t f : impacts) ++impactsAt[f];
    for (const Drop& d : drops) ++dropsAt[d.frame];
    for (auto [frame, n] : dropsAt) {
        const int blows = impactsAt.count(frame) ? impactsAt[frame] : 0;
        if (frame < deathFrame) {
            EXPECT_EQ(n, blows) << "frame " << frame;
        } else {
            EXPECT_LE(n, blows) << "the killing frame " << frame;
        }
    }
    for (auto [frame, n] : impactsAt) {
        if (frame < deathFrame) {
            EXPECT_EQ(dropsAt.count(frame) ? dropsAt[frame] : 0, n) << "frame " << frame;
        }
    }
    EXPECT_GT(drops.size(), 1u) << "one blow cannot kill a full warrior";

    // The death clip removes the body.
    for (int i = 0; i < 300 && victim; ++i) Frames(1);
    EXPECT_FALSE(victim) << "the dead enemy was never removed";
}
