/*
 * Launches arrows, big arrows, grenades and magic, lays out flames and water, and checks on a
 * clock stepped 0.02 s a frame who is hurt, moved or drowned and when the object goes away. A test
 * places units with fixed numbers, runs a frame or two, launches or enters, then steps past the
 * moment of effect and compares health, positions and played sounds. Flights and pooled effects
 * also compare the pool's count from before the launch with the count at the end, so a copy that
 * is not given back shows up. Tests that loop over cases restart the engine and the fixture for
 * each one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Object/ArrowController.h"
#include "Object/BigArrowController.h"
#include "Object/DestroyObject.h"
#include "Object/FlameController.h"
#include "Object/GrenadeController.h"
#include "Object/MagicController.h"
#include "Object/WaterController.h"
#include "Unit/ArcherUnit.h"
#include "Unit/BarrelUnit.h"
#include "Unit/ShamanUnit.h"
#include "Unit/StructureUnit.h"
#include "Unit/TreeUnit.h"
#include "platform/BoxCollider.h"
#include "platform/Debug.h"
#include "platform/Resources.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"
#include "platform/TrailRenderer.h"
#include "support/CombatFixture.h"

using namespace cf;

namespace {

// Adds a way to launch a projectile without the unit that normally fires it, so a test can choose
// owner, start and target itself.
class ProjectileTest : public CombatFixture {
protected:
    // A pooled copy of `prefab`, as a launcher takes it.
    SceneObject* Take(const RecipePtr& prefab, Vector3 at) {
        // The pool is asked by the prefab's name, and the copy counts as taken until it returns
        // itself. Callers that compare pool counts therefore read the count before calling this.
        SceneObject* g = GameObjectPool::Get()->GetFromPool(prefab->name());
        g->transform().SetPosition(at);
        return g;
    }
};

}  // namespace

// ---- Arrows -------------------------------------------------------------------------------

TEST_F(ProjectileTest, AnArrowHitsATargetThatMovedUpTo1Point5FromWhereItWasAimed) {
    // The enemy steps aside by `moved` after the shot. The cases 1.4 and 1.6 bracket the reach of
    // 1.5 from both sides and leave the exact bound untested.
    struct Case {
        float moved;
        bool hits;
    };
    const Case cases[] = {{0.f, true}, {1.4f, true}, {1.6f, false}, {3.f, false}};
    for (const Case& c : cases) {
        // Each case needs a fresh engine: the second hit expects one play of its sound, and plays
        // carried over from the first hit would make it two.
        Engine::Reset();
        SetUp();
        auto* archer = MakeFighter<ArcherUnit>("BlueUnit", {1, 5}, "archer", Plain(10));
        auto* enemy = MakeUnit("RedUnit", {6, 5}, Plain(0, 100));
        Frames(1);
        const int pooled = PooledCopies(manager->arrow);
        archer->Target = enemy;
        archer->LaunchArrow();
        SceneObject* arrow = Active("Arrow(Clone)").at(0);
        // The move comes after the launch and across the line of flight, so the arrow keeps
        // heading for (6, 5) and only the distance at arrival decides. The 5 units take about 0.36
        // s, and the 20 frames that follow are 0.4 s.
        enemy->transform().SetPosition({6, 5 + c.moved, 0});
        // Flight: 5 units at 14 a second.
        Frames(20);
        EXPECT_EQ(Health(enemy), c.hits ? 90 : 100) << c.moved;
        EXPECT_EQ(PlaysOf(10), c.hits ? 1 : 0) << c.moved;
        if (c.hits) {
            EXPECT_FALSE(arrow->GetComponent<SpriteRenderer>()->enabled())
                << "hidden, trail fading";
        } else {
            // With these 25 frames the arrow has flown 45 frames, or 0.9 s: about 1 + 14 * 0.9 =
            // 13.6 in x, well past the bound of 11.6. Its y stays at 5 because a miss does not
            // bend it towards the enemy.
            Frames(25);
            EXPECT_GT(arrow->transform().position().x, 6.f + 14.f * 0.4f) << "it flies on";
            EXPECT_NEAR(arrow->transform().position().y, 5.f, 1e-3f);
        }
        EXPECT_TRUE(RunUntil([&] { return !arrow->activeFlag(); }, 3.f)) << c.moved;
        EXPECT_EQ(PooledCopies(manager->arrow), pooled) << c.moved;
        // A hit switches the renderer off while the trail fades. If it stayed off, the next archer
        // to take this copy would shoot an invisible arrow.
        EXPECT_TRUE(arrow->GetComponent<SpriteRenderer>()->enabled()) << "shown again in the pool";
    }
}

// The flight without a target has to end between 1.2 s (60 frames) and 2.8 s (140 frames) after
// the launch; both pool checks together pin that window.
TEST_F(ProjectileTest, AnArrowWhoseTargetDiedFliesOnAndReturns) {
    auto* archer = MakeFighter<ArcherUnit>("BlueUnit", {1, 5}, "archer", Plain(10));
    auto* enemy = MakeUnit("RedUnit", {6, 5}, Plain(0, 100));
    Frames(1);
    const int pooled = PooledCopies(manager->arrow);
    archer->Target = enemy;
    archer->LaunchArrow();
    // The enemy dies after the release, because LaunchArrow fires nothing at a target that is
    // already dead. Death leaves the health number alone, so the 100 expected below means that the
    // arrow took nothing from the body.
    enemy->Death();
    Frames(60);
    EXPECT_EQ(Health(enemy), 100);
    EXPECT_EQ(PlaysOf(10), 0);
    EXPECT_LT(PooledCopies(manager->arrow), pooled) << "still flying on after 1.2 s";
    Frames(80);
    EXPECT_EQ(PooledCopies(manager->arrow), pooled);
}

// Every projectile and area effect: its launcher is destroyed before it lands.
TEST_F(ProjectileTest, AProjectileWhoseOwnerIsGoneDealsNothingAndReturnsToItsPool) {
    struct Case {
        const char* what;
        // A function instead of a recipe, since the table is built before the cases restart the
        // fixture: the prefab is read from the manager that exists once SetUp has run.
        std::function<RecipePtr(GameManager&)> prefab;
        std::function<void(SceneObject&, Unit& owner, Unit& target)> launch;
    };
    const Case cases[] = {
        {"arrow", [](GameManager& m) { return m.arrow; },
         [](SceneObject& g, Unit& o, Unit& t) {
             g.GetComponent<ArrowController>()->RegisterArrow(&o, &t);
         }},
        {"big arrow", [](GameManager& m) { return m.bigArrow; },
         [](SceneObject& g, Unit& o, Unit& t) {
             g.GetComponent<BigArrowController>()->RegisterArrow(&o, &t);
         }},
        {"grenade", [](GameManager& m) { return m.firecraker; },
         [](SceneObject& g, Unit& o, Unit& t) {
             // A grenade is given two points and its owner, not a target unit, so losing the owner
             // is the one thing that can stop its damage here.
             g.GetComponent<GrenadeController>()->ThrowAnimation(o.transform().position(),
                                                                 t.transform().position(), &o);
         }},
        {"magic explosion", [](GameManager& m) { return m.magicExplosion; },
         [](SceneObject& g, Unit& o, Unit& t) {
             // Take put the copy at the owner, but an explosion does not travel, so it is moved
             // onto the target. Boom is raised by hand because this route bypasses the shaman,
             // whose GenerateMagicExplosion raises it.
             g.transform().SetPosition(t.transform().position());
             g.GetComponent<MagicController>()->RegisterMagic(&o);
             g.GetComponent<Animator>()->SetTrigger("Boom");
         }},
    };
    for (const Case& c : cases) {
        Engine::Reset();
        SetUp();
        auto* owner = MakeUnit("BlueUnit", {1, 5}, Plain(10));
        auto* enemy = MakeUnit("RedUnit", {4, 5}, Plain(0, 100));
        Frames(1);
        RecipePtr prefab = c.prefab(*manager);
        const int pooled = PooledCopies(prefab);
        SceneObject* g = Take(prefab, owner->transform().position());
        c.launch(*g, *owner, *enemy);
        // No frame has run since the launch, so the projectile has to cope with a missing owner
        // from its first step on. It must still finish its course: the wait allows 4 s for the
        // slowest case, then expects full health and a complete pool.
        Destroy(owner->sceneObject());
        EXPECT_TRUE(RunUntil([&] { return !g->activeFlag(); }, 4.f)) << c.what;
        EXPECT_EQ(Health(enemy), 100) << c.what;
        // Compared exactly, without a tolerance: even a pull that had only begun would fail the
        // explosion's case.
        EXPECT_EQ(At(enemy), (Vector2{4, 5})) << c.what << ": nothing pulled either";
        EXPECT_EQ(PooledCopies(prefab), pooled) << c.what;
    }
}

// ---- Big arrows ---------------------------------------------------------------------------

TEST_F(ProjectileTest, ABigArrowArcsAndPointsAlongItsPath) {
    auto* owner = MakeUnit("BlueUnit", {1, 5}, Plain(10));
    auto* enemy = MakeUnit("RedUnit", {11, 5}, Plain(0, 100));
    Frames(1);
    SceneObject* bolt = Take(manager->bigArrow, owner->transform().position());
    bolt->GetComponent<BigArrowController>()->RegisterArrow(owner, enemy);
    float highest = 5.f, firstTurn = 0.f, lastTurn = 0.f;
    bool turned = false;
    // 10 units at 25 a second: 0.4 s.
    for (int i = 0; i < 19; ++i) {
        // The 19 frames cover 0.38 s of the 0.4 s flight, so the last angle is read just before
        // the bolt lands.
        Frames(1);
        highest = std::max(highest, bolt->transform().position().y);
        float z = bolt->transform().eulerAngles().z;
        // The angle is read as 0 to 360, where pointing down by 20 degrees is 340. Folding it into
        // -180 to 180 gives -20, which the comparison with -10 below needs.
        if (z > 180.f) z -= 360.f;
        if (!turned) firstTurn = z;
        turned = true;
        lastTurn = z;
    }
    // The flight starts at y 5 and the arc adds about 2, so the top lies near 7 and the two bounds
    // leave half a unit each way.
    EXPECT_GT(highest, 6.5f) << "the arc rises about 2 over the middle";
    EXPECT_LT(highest, 7.5f);
    EXPECT_GT(firstTurn, 10.f) << "pointing up on the way out";
    EXPECT_LT(lastTurn, -10.f) << "pointing down on the way in";
    // Frame 21 is 0.42 s after the launch, just past the landing at 0.4 s.
    Frames(2);
    EXPECT_EQ(Health(enemy), 90);
    EXPECT_EQ(PlaysOf(55), 1);
}

TEST_F(ProjectileTest, AMissedBigArrowLiesBrokenForTenTrailTimes) {
    struct Case {
        float moved;
        bool hits;
    };
    // Read from the settings, so the expected times follow when the trail time is tuned.
    const float trail = EffectCatalog::settings().bigArrowTrailTime;
    for (const Case& c : {Case{0.9f, true}, Case{1.1f, false}}) {
        Engine::Reset();
        SetUp();
        auto* owner = MakeUnit("BlueUnit", {1, 5}, Plain(10));
        auto* enemy = MakeUnit("RedUnit", {6, 5}, Plain(0, 100));
        Frames(1);
        SceneObject* bolt = Take(manager->bigArrow, owner->transform().position());
        auto* sr = bolt->GetComponent<SpriteRenderer>();
        // Remembered before the launch, because a miss swaps in the broken sprite and the copy
        // must go back to the pool with this one.
        const SpritePtr own = sr->sprite;
        bolt->GetComponent<BigArrowController>()->RegisterArrow(owner, enemy);
        enemy->transform().SetPosition({6, 5 + c.moved, 0});
        // The sum is the frame already run, the flight of 5 units at 25 a second (0.2 s) and one
        // spare frame. It counts from the restarted clock, so a further Frames call above would
        // need adding here.
        ASSERT_TRUE(RunUntil([&] { return Time::time() > 0.02f + 0.2f + 0.02f; }, 1.f));
        const float landed = Time::time();
        EXPECT_EQ(Health(enemy), c.hits ? 90 : 100) << c.moved;
        if (c.hits) {
            EXPECT_FALSE(sr->enabled());
        } else {
            EXPECT_TRUE(sr->enabled());
            EXPECT_EQ(sr->sprite, Resources::LoadSprite("effects/big_arrow_broken"));
        }
        // A hit waits one trail time, a miss ten. `landed` is read slightly after the real
        // landing, which is why the bolt is checked 0.1 s before and 0.1 s after the computed end
        // instead of on it.
        const float stays = (c.hits ? 1.f : 10.f) * trail;
        RunUntil([&] { return Time::time() > landed + stays - 0.1f; }, 5.f);
        EXPECT_TRUE(bolt->activeFlag()) << c.moved;
        RunUntil([&] { return Time::time() > landed + stays + 0.1f; }, 5.f);
        EXPECT_FALSE(bolt->activeFlag()) << c.moved;
        EXPECT_EQ(sr->sprite, own) << "its own sprite back";
        EXPECT_TRUE(sr->enabled());
    }
}

// ---- Grenades -----------------------------------------------------------------------------

TEST_F(ProjectileTest, AGrenadeSparesTheThrowersSideAndHitsEnemyBarrelsFourfold) {
    MakeMap(12, 10);
    auto* thrower = MakeUnit("BlueUnit", {1, 5}, Plain(10));
    // With 1000 health nobody dies from the blast, so each loss can be read in full, including the
    // 40 of the enemy barrel.
    UnitNumbers tough = Plain(0, 1000);
    struct Victim {
        const char* what;
        Unit* unit;
        // Expected loss from a thrower with damage 10: 10 for a unit of another side, 4 * 10 = 40
        // for a barrel of another side, 0 for the thrower's own side or outside the blast.
        int loss;
    };
    auto* redBarrel = MakeUnit<BarrelUnit>("RedUnit", {5.7f, 5}, tough);
    auto* blueBarrel = MakeUnit<BarrelUnit>("BlueUnit", {6.3f, 5.2f}, tough);
    // So long an interval keeps the barrels from looking for enemies during the test. A barrel
    // that hunted would walk off or blow itself up and add its own damage to the losses.
    for (BarrelUnit* b : {redBarrel, blueBarrel}) b->CheckFrequency = 1e9f;
    const Victim victims[] = {
        {"enemy", MakeUnit("RedUnit", {6, 5}, tough), 10},
        {"another enemy side", MakeUnit("YellowUnit", {6.2f, 4.8f}, tough), 10},
        {"friend", MakeUnit("BlueUnit", {6.1f, 5}, tough), 0},
        {"enemy barrel", redBarrel, 40},
        {"friendly barrel", blueBarrel, 0},
        {"tree", MakeUnit<Unit>("Tree", {5.8f, 4.9f}, tough), 10},
        {"enemy out of the blast", MakeUnit("RedUnit", {8.5f, 5}, tough), 0},
    };
    Frames(1);
    SceneObject* grenade = Take(manager->firecraker, {});
    auto* controller = grenade->GetComponent<GrenadeController>();
    // Start and end come from the arguments, so the place given to Take does not matter. The end
    // (6, 5) is where the red enemy stands, with the other victims set around it.
    controller->ThrowAnimation({1, 5, 0}, {6, 5, 0}, thrower);
    Frames(10);
    const float spin = grenade->transform().eulerAngles().z;
    EXPECT_GT(grenade->transform().position().y, 6.f) << "up the arc";
    Frames(2);
    EXPECT_NE(grenade->transform().eulerAngles().z, spin) << "spinning";
    // Twelve frames in, the grenade is still in the air; this rules out damage dealt at the throw.
    for (const Victim& v : victims) EXPECT_EQ(Health(v.unit), 1000) << v.what << " mid-flight";
    Frames(40);  // the flight takes 1 s
    for (const Victim& v : victims) EXPECT_EQ(1000 - Health(v.unit), v.loss) << v.what;
    EXPECT_EQ(PlaysOf(8), 1);
    EXPECT_EQ(grenade->GetComponent<Animator>()->GetCurrentStateName(), "Boom");
    EXPECT_TRUE(RunUntil([&] { return !grenade->activeFlag(); }, 2.f)) << "the clip returns it";
}

// ---- Magic --------------------------------------------------------------------------------

TEST_F(ProjectileTest, AMagicExplosionPullsEnemyWalkersAndHurtsThoseAtItsHeart) {
    const auto& s = EffectCatalog::settings();
    ASSERT_LT(s.attackRadius + 1.f, s.adsorbRadius) << "the cases need a ring between the radii";
    MakeMap(14, 10);
    auto* shaman = MakeFighter<ShamanUnit>("RedUnit", {1, 5}, "shaman", Plain(10));
    const Vector2 heart{6, 5};
    auto* target = MakeUnit("BlueUnit", heart, Plain(0, 100));
    struct Case {
        const char* what;
        Unit* unit;
        bool pulled;
        int loss;
    };
    // With more than 1 between the radii, as asserted above, half the gap is over 0.5. The unit
    // then stands more than 0.8 outside the damage radius and more than 0.2 inside the pull
    // radius, so it is pulled but not hurt.
    const float ring = (s.attackRadius + s.adsorbRadius) * 0.5f + 0.3f;  // edge 0.3 inside the ring
    auto* dead = MakeUnit("BlueUnit", {heart.x, heart.y - 0.8f}, Plain(0, 100));
    const Case cases[] = {
        {"the target", target, true, 10},
        {"enemy near the heart", MakeUnit("YellowUnit", {heart.x + 0.8f, heart.y}, Plain(0, 100)),
         true, 10},
        {"enemy in the outer ring", MakeUnit("BlueUnit", {heart.x + ring, heart.y}, Plain(0, 100)),
         true, 0},
        {"friend at the heart", MakeUnit("RedUnit", {heart.x - 0.5f, heart.y}, Plain(0, 100)),
         false, 0},
        {"enemy beyond the pull",
         MakeUnit("BlueUnit", {heart.x, heart.y + s.adsorbRadius + 0.5f}, Plain(0, 100)), false, 0},
        {"a dead enemy", dead, false, 0},
    };
    // Same order as `cases`, since the loop at the end matches the two by index.
    std::vector<Vector2> before;
    for (const Case& c : cases) before.push_back(At(c.unit));
    Frames(1);
    dead->Death();
    shaman->Target = target;
    shaman->GenerateMagicExplosion();
    SceneObject* magic = Active("MagicExplosion(Clone)").at(0);
    // The damage does not fall at the cast but some way into the clip, so the test waits for it
    // instead of counting frames. The pulls get their 0.6 s from that moment.
    EXPECT_TRUE(RunUntil([&] { return Health(target) < 100; }, 1.f));
    Frames(30);  // the pulls take 0.5 s
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(100 - Health(c.unit), c.loss) << c.what;
        Vector2 now = At(c.unit);
        // Pulled units must end on the heart within a small tolerance; the others must not have
        // moved at all, so their positions are compared exactly.
        if (c.pulled) {
            EXPECT_LT(Vector2::Distance(now, heart), 1e-3f) << c.what;
        } else {
            EXPECT_EQ(now, before[i]) << c.what;
        }
    }
    EXPECT_TRUE(RunUntil([&] { return !magic->activeFlag(); }, 1.f)) << "its clip returns it";
}

TEST_F(ProjectileTest, AMagicExplosionNeverPullsBuildingsOrTreesButDamagesThem) {
    auto* shaman = MakeUnit("RedUnit", {1, 5}, Plain(10));
    auto* building = MakeUnit<StructureUnit>("BlueUnit", {6.8f, 5}, Plain(0, 100));
    auto* tree = MakeUnit<TreeUnit>("Tree", {5.4f, 5}, Plain(0, 100));
    Frames(1);
    SceneObject* magic = Take(manager->magicExplosion, {6, 5, 0});
    magic->GetComponent<MagicController>()->RegisterMagic(shaman);
    // Called directly, so no clip has to play. Both units stand off the centre, 0.8 and 0.6 away,
    // so a pull would be seen, and 30 frames outlast its 0.5 s.
    magic->GetComponent<MagicController>()->TakeMagicDamage();
    Frames(30);
    EXPECT_EQ(At(building), (Vector2{6.8f, 5}));
    EXPECT_EQ(At(tree), (Vector2{5.4f, 5}));
    EXPECT_LT(Health(building), 100);
    EXPECT_LT(Health(tree), 100);
}

// ---- Flames and water ---------------------------------------------------------------------

TEST_F(ProjectileTest, TwoOverlappingFlamesBurnAUnitTwicePerInterval) {
    // The flames burn at x 5 and 5.4. This unit stands 0.2 from both; the next is 1.1 from the
    // first and 1.5 from the second, and so within reach of the first alone.
    auto* both = MakeUnit("BlueUnit", {5.2f, 5}, Plain(0, 1000));
    auto* one = MakeUnit("RedUnit", {3.9f, 5}, Plain(0, 1000));
    auto* neither = MakeUnit("RedUnit", {9, 5}, Plain(0, 1000));
    int burnsBoth = 0, burnsOne = 0, burnsNeither = 0;
    Frames(1);
    // Burns are counted by health events because a single burn takes a random 1 to 4, so the
    // health lost does not tell how many there were.
    both->stats()->onHealthChanged.AddListener([&] { ++burnsBoth; });
    one->stats()->onHealthChanged.AddListener([&] { ++burnsOne; });
    neither->stats()->onHealthChanged.AddListener([&] { ++burnsNeither; });
    RecipePtr flame = EffectCatalog::Flame();
    Ref<SceneObject> a(Clone(flame, {5, 5, 0}));
    Ref<SceneObject> b(Clone(flame, {5.4f, 5, 0}));
    // Burns at 0.22, 0.44, 0.66 and 0.88 s: more than 0.2 s after the last.
    Frames(46);
    // The 46 frames are 0.92 s: past the fourth burn at 0.88 s, but before a fifth at 1.1 s and
    // before the shortest life of 1 s. Two flames with four burns each give 8.
    EXPECT_EQ(burnsBoth, 8);
    EXPECT_EQ(burnsOne, 4) << "only the nearer flame reaches it";
    EXPECT_EQ(burnsNeither, 0);
    EXPECT_GE(1000 - Health(both), 8);
    EXPECT_LE(1000 - Health(both), 32) << "1 to 4 a burn";
    for (const Ref<SceneObject>& f : {a, b}) {
        ASSERT_TRUE(f);
        float life = f->GetComponent<FlameController>()->lifeTime;
        EXPECT_GE(life, 1.f);
        EXPECT_LE(life, 3.f);
    }
    // 156 frames in all, or 3.12 s, just over the longest life. Flames are destroyed and not
    // pooled, so the references turn empty.
    Frames(110);  // past 3 s
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
}

TEST_F(ProjectileTest, WaterDrownsAUnitThatEntersItWithoutExperienceForAnyone) {
    auto* swimmer = MakeUnit("RedUnit", {2, 2}, Plain(0, 100));
    auto* corpse = MakeUnit("RedUnit", {2, 4}, Plain(0, 100));
    SceneObject* water = Clone(EffectCatalog::WaterArea(), {6, 2, 0});
    water->GetComponent<BoxCollider>()->SetSize({2, 2});
    Frames(2);
    corpse->Death();
    // Counted after the corpse has died, so that its own death sound is not taken for one of the
    // drowning.
    const int deathSounds = static_cast<int>(Audio::Get().played().size());
    swimmer->transform().SetPosition({5.8f, 1.5f, 0});
    corpse->transform().SetPosition({6.2f, 1.5f, 0});
    // Moving into the area does nothing by itself; the water acts when the next frames run.
    EXPECT_FALSE(swimmer->IsDead);
    Frames(2);
    EXPECT_TRUE(swimmer->IsDead);
    // Drowning kills without taking health, so there is no damage and no unit to credit for it.
    EXPECT_EQ(Health(swimmer), 100);
    int lines =
        static_cast<int>(std::count(Debug::Lines().begin(), Debug::Lines().end(), "In Water"));
    EXPECT_EQ(lines, 1) << "the corpse does not drown again";
    EXPECT_EQ(static_cast<int>(Audio::Get().played().size()), deathSounds);
}

TEST_F(ProjectileTest, WaterAreasCoverTheWaterButNotTheShoreUnitsWalk) {
    TilemapManager* tilemap = MakeMap();
    Tilemap* water = AddObstacleLayer(tilemap, 2);
    Block(water, {{3, 5}, {4, 5}, {5, 5}, {7, 5}, {3, 6}}, "tiles/water");
    auto areas = EffectCatalog::MakeWaterAreas(*water);
    // Cells join only along a row: (3, 6) touches (3, 5) from above and still gets its own area.
    ASSERT_EQ(areas.size(), 3u) << "a run of three, a single cell, a cell of the next row";
    auto* run = areas[0]->GetComponent<BoxCollider>();
    // The run spans x 3 to 6, so its centre is 4.5, and its width of 3 loses the inset at both
    // ends.
    EXPECT_NEAR(areas[0]->transform().position().x, 4.5f, 1e-4f);
    EXPECT_NEAR(run->size().x, 3.f - 2 * EffectCatalog::kWaterInset, 1e-4f);
    // Walkers at the centres of the cells around, and one wading in.
    std::vector<Unit*> shore;
    // These are the closest places a walker can stand: below, left and above the run, and in the
    // gap at x 6.5 with water on both sides. An area as wide as its tiles or wider would risk
    // drowning them.
    for (Vector2 p : {Vector2{4.5f, 4.5f}, Vector2{2.5f, 5.5f}, Vector2{6.5f, 5.5f},
                      Vector2{4.5f, 7.5f}, Vector2{4.5f, 6.5f}})
        shore.push_back(MakeUnit("BlueUnit", p));
    auto* wader = MakeUnit("BlueUnit", {4.5f, 5.3f});
    Frames(2);
    for (Unit* u : shore) EXPECT_FALSE(u->IsDead) << At(u).x << "," << At(u).y;
    EXPECT_TRUE(wader->IsDead);
}

// ---- Effects ------------------------------------------------------------------------------

TEST_F(ProjectileTest, EffectsEndThemselvesThroughTheirClipEvents) {
    auto* unit = MakeUnit("BlueUnit", {3, 3});
    Frames(1);
    const int pooled = PooledCopies(manager->healEffect);
    SceneObject* heal = Take(manager->healEffect, {3, 3, 0});
    heal->transform().SetParent(&unit->transform(), true);
    // Sent by hand in place of waiting for the clip. The effect must leave its parent before it
    // rests in the pool, or it would be destroyed with the unit below.
    heal->SendEvent("ReturnToPool");
    EXPECT_FALSE(heal->activeFlag());
    EXPECT_NE(heal->parent(), unit->sceneObject());
    EXPECT_EQ(PooledCopies(manager->healEffect), pooled);
    // Going down with the unit no longer takes it along.
    Ref<SceneObject> kept(heal);
    Destroy(unit->sceneObject());
    Frames(1);
    EXPECT_TRUE(kept);

    SceneObject* lone = SceneObject::Create("Spark");
    lone->AddComponent<DestroyObject>();
    Ref<SceneObject> spark(lone);
    // This effect has no pool to go back to: the event destroys the object, which is gone once a
    // frame has run.
    lone->SendEvent("HidePrefab");
    Frames(1);
    EXPECT_FALSE(spark);
}
