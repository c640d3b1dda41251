/*
 * Exercises one unit's behaviour in small scenes: choosing targets, turning, walking paths, reach
 * tests, the search for injured friends, the animation events at the end of an attack and the
 * folding of angles. The scene tests place units through the fixture, run frames so that the units
 * start and movement is noticed, then call the unit and read its public fields. Units are created
 * in a deliberate order, because the searches settle their choice by registration. Walking needs
 * the map to be made before the order to move, and the expected frame counts follow from the
 * walker's speed and a frame of 0.02 seconds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PathFinding/Node.h"
#include "platform/Animator.h"
#include "platform/AnimationGraph.h"
#include "platform/Physics.h"
#include "support/UnitFixture.h"

using namespace cf;

namespace {

class HumanoidUnitTest : public UnitFixture {};

// The distances in the walking tests rest on these numbers: at speed 2 and 0.02 seconds a frame, a
// unit covers 0.04 per frame, or one cell in 25 frames.
UnitNumbers Walker(float engage = 5.f) {
    UnitNumbers s;
    s.walker = true;
    s.engage = engage;
    s.speed = 2.f;
    return s;
}

}  // namespace

TEST_F(HumanoidUnitTest, EngagesOnlyStrictlyInsideTheRadiusAndTheFirstRegisteredWinsATie) {
    struct Case {
        const char* what;
        std::vector<Vector2> enemies;  // in registration order
        int engaged;                   // index, or -1 for none
    };
    const Case cases[] = {
        {"exactly on the radius", {{5.f, 0.f}}, -1},
        {"just inside", {{4.99f, 0.f}}, 0},
        {"tie: the first registered", {{3.f, 0.f}, {-3.f, 0.f}}, 0},
        {"tie the other way round", {{0.f, -3.f}, {3.f, 0.f}}, 0},
        {"the nearer one", {{4.f, 0.f}, {0.f, 2.f}}, 1},
        {"the nearest is out of range: nothing", {{6.f, 0.f}, {0.f, 7.f}}, -1},
    };
    for (const Case& c : cases) {
        // The test framework calls SetUp once per test, not per case, so the loop renews the world
        // itself. Otherwise the enemies of earlier cases would still be registered and could win
        // the search.
        Engine::Reset();
        SetUp();
        auto* unit = MakeUnit("BlueUnit", {0, 0}, Walker());
        std::vector<Unit*> enemies;
        for (Vector2 p : c.enemies) enemies.push_back(MakeUnit("RedUnit", p));
        Frames(1);
        unit->FindClosestEnemyInRange();
        // An index is used because the units do not exist yet when the table is written; -1
        // becomes a null expectation.
        Unit* expected = c.engaged < 0 ? nullptr : enemies[static_cast<size_t>(c.engaged)];
        EXPECT_EQ(unit->Target.get(), expected) << c.what;
        // Enemies holds the out of range ones too: with enemies at 6 and 7 and a radius of 5 it
        // has two entries while Target stays null.
        EXPECT_EQ(unit->Enemies.size(), c.enemies.size()) << c.what;
    }
}

// The friend, the sheep and the dead unit all stand nearer than the purple unit at 2, so a search
// that failed to skip one of them would pick it and show up here.
TEST_F(HumanoidUnitTest, SearchSkipsFriendsResourcesTheDeadAndKeepsAChosenTarget) {
    auto* unit = MakeUnit("BlueUnit", {0, 0}, Walker());
    MakeUnit("BlueUnit", {1, 0});
    MakeUnit("Sheep", {1, 1});
    auto* dead = MakeUnit("RedUnit", {0.5f, 0});
    auto* far = MakeUnit("YellowUnit", {3, 0});
    auto* near = MakeUnit("PurpleUnit", {2, 0});
    Frames(1);
    dead->Death();
    unit->FindClosestEnemyInRange();
    EXPECT_EQ(unit->Target.get(), near);
    ASSERT_EQ(unit->Enemies.size(), 2u);
    EXPECT_EQ(unit->Enemies[0].get(), far);  // registration order

    // The purple unit at 2 is nearer than this one at 3, so the result shows that a live target is
    // kept and not replaced by a closer one.
    unit->Target = far;
    unit->FindClosestEnemyInRange();
    EXPECT_EQ(unit->Target.get(), far);

    // A dead target is dropped at the next check, and the search may then run again.
    far->Death();
    EXPECT_FALSE(unit->HasRegisteredTarget());
    EXPECT_FALSE(unit->Target);
    unit->FindClosestEnemyInRange();
    EXPECT_EQ(unit->Target.get(), near);
}

TEST_F(HumanoidUnitTest, ASelectedUnitOnTheMoveDoesNotPickTargets) {
    MakeMap();
    auto* unit = MakeUnit("BlueUnit", {1.5f, 1.5f}, Walker());
    // Three units away and so inside the radius of 5: distance cannot be the reason when the
    // search finds nothing.
    auto* enemy = MakeUnit("RedUnit", {4.5f, 1.5f});
    Frames(1);
    unit->SelectedUnit();
    unit->MoveToDestination({1.5f, 8.5f});
    Frames(2);
    ASSERT_TRUE(unit->isMoving);
    unit->FindClosestEnemyInRange();
    EXPECT_FALSE(unit->Target);
    // The unit stays selected; only its movement ends. The different result below therefore comes
    // from isMoving alone.
    unit->ai()->ClearPath();
    Frames(2);  // a frame without movement
    ASSERT_FALSE(unit->isMoving);
    unit->FindClosestEnemyInRange();
    EXPECT_EQ(unit->Target.get(), enemy);
}

TEST_F(HumanoidUnitTest, TurnsOnlyBeyondTheFlipThreshold) {
    struct Case {
        float dx;
        bool facingRight;  // before
        bool turns;
    };
    // The point's x equals the offset, since the unit stands at x 0. On the left side -0.2 does
    // not turn it and -0.25 does, so the limit itself is not enough.
    const Case cases[] = {
        {-0.15f, true, false}, {-0.2f, true, false},  {-0.25f, true, true},   {0.25f, true, false},
        {0.25f, false, true},  {0.15f, false, false}, {-0.25f, false, false},
    };
    for (const Case& c : cases) {
        auto* unit = MakeUnit("BlueUnit", {0, 3});
        Frames(1);
        if (!c.facingRight) unit->Flip();
        int flips = 0;
        // Added after the Flip that prepares a left-facing case, so that turn is not counted.
        unit->onFlipped.AddListener([&] { ++flips; });
        unit->FlipController({c.dx, 3});
        EXPECT_EQ(flips, c.turns ? 1 : 0) << c.dx << (c.facingRight ? " right" : " left");
        // A turn inverts the facing: right and turning gives true != true, which is false, so it
        // now faces left.
        EXPECT_EQ(unit->IsFacingRight, c.facingRight != c.turns) << c.dx;
        EXPECT_EQ(unit->transform().IsMirrored(), !unit->IsFacingRight) << c.dx;
    }
}

TEST_F(HumanoidUnitTest, TheHealthBarTurnsItselfBackWithEveryTurn) {
    auto* unit = MakeUnit("BlueUnit", {3, 3});
    Frames(1);
    // The bar's transform is read in world terms by IsMirrored, so it has to undo the mirroring of
    // the unit above it. Turns 1 and 3 leave the unit mirrored and turn 2 does not; the bar must
    // read the same after each.
    Transform& bar = unit->HealthBar->transform();
    for (int turn = 1; turn <= 3; ++turn) {
        unit->Flip();
        EXPECT_TRUE(unit->transform().IsMirrored() == (turn % 2 == 1));
        EXPECT_FALSE(bar.IsMirrored()) << "after turn " << turn;
    }
    unit->Flip();
    EXPECT_EQ(bar.localEulerAngles().y, 0.f);  // an even number of turns: unrotated
}

TEST_F(HumanoidUnitTest, WalksTheFoundPathCellByCellAndStopsAtTheLastCentre) {
    MakeMap();
    auto* unit = MakeUnit("BlueUnit", {1.5f, 1.5f}, Walker());
    Frames(1);
    // The point lies in cell (6, 4). The walk ends at that cell's centre, (6.5, 4.5), and not at
    // the point asked for.
    unit->MoveToDestination({6.2f, 4.7f});
    AI* ai = unit->ai();
    ASSERT_TRUE(ai->IsPathVaild());
    // A copy, so the checks do not depend on what the walk does to the current path. The assertion
    // before it keeps back() from running on an empty path.
    std::vector<Node*> path = ai->m_CurrentPath;
    EXPECT_EQ(path.back()->ButtomX, 6);
    EXPECT_EQ(path.back()->ButtomY, 4);
    // Every step it takes is at most speed x frame time, towards the current cell's centre.
    Vector3 last = unit->transform().position();
    // The bound of 400 frames allows 16 units of walking, far more than this route needs, and ends
    // the loop if the unit never arrives. The check after the loop tells the two endings apart.
    for (int i = 0; i < 400 && ai->IsPathVaild(); ++i) {
        Frames(1);
        Vector3 now = unit->transform().position();
        EXPECT_LE(Vector3::Distance(now, last), 2.f * 0.02f + 1e-4f);
        last = now;
    }
    EXPECT_FALSE(ai->IsPathVaild());
    EXPECT_NEAR(last.x, 6.5f, 0.1f);
    EXPECT_NEAR(last.y, 4.5f, 0.1f);
    Frames(2);
    EXPECT_FALSE(unit->isMoving);
}

TEST_F(HumanoidUnitTest, RepeatedOrdersToTheSameCellKeepThePathAndItsIndex) {
    MakeMap();
    auto* unit = MakeUnit("BlueUnit", {1.5f, 1.5f}, Walker());
    Frames(1);
    AI* ai = unit->ai();
    unit->MoveToDestination({8.2f, 5.3f});
    // Forty frames cover 1.6 units, enough to pass a node and raise the index above 0. A path
    // searched anew would start at 0 again, which is what makes the index check below meaningful.
    Frames(40);
    std::vector<Node*> path = ai->m_CurrentPath;
    int index = ai->m_CurrentNodeIndex;
    ASSERT_GT(index, 0);
    unit->MoveToDestination({8.9f, 5.9f});  // the same cell
    // Compares node pointers, so the path must consist of the very same nodes. Only the exact
    // target position takes the new order's value.
    EXPECT_EQ(ai->m_CurrentPath, path);
    EXPECT_EQ(ai->m_CurrentNodeIndex, index);
    EXPECT_EQ(ai->m_TargetPosition, Vector3(8.9f, 5.9f, 0.f));

    unit->MoveToDestination({2.5f, 8.5f});  // another cell: a new search from where it stands
    EXPECT_NE(ai->m_CurrentPath.back(), path.back());
    EXPECT_EQ(ai->m_CurrentNodeIndex, 0);

    // Outside the grid: the old path is cleared and the unit stays.
    Vector3 at = unit->transform().position();
    unit->MoveToDestination({40.f, 40.f});
    EXPECT_FALSE(ai->IsPathVaild());
    Frames(5);
    EXPECT_EQ(unit->transform().position(), at);
}

TEST_F(HumanoidUnitTest, AOneCellPathStillRunsTheArrivalAndAMovedTargetIsFollowed) {
    MakeMap();
    UnitNumbers s = Walker(3.f);
    // Shorter than a cell, so standing one cell away from the enemy is not enough to attack.
    s.reach = 0.5f;
    auto* unit = MakeUnit("BlueUnit", {2.5f, 2.5f}, s);
    auto* enemy = MakeUnit("RedUnit", {4.5f, 2.5f});
    Frames(1);
    int arrivals = 0;
    unit->onArrivedDestination.AddListener([&] { ++arrivals; });
    // Assigned before the move, because an arrival is reported only while there is a live target.
    unit->AssignTarget(enemy);
    unit->MoveToDestination({3.5f, 2.5f});
    // The path holds the goal cell but not the cell the unit stands in, hence one node for a
    // neighbouring cell.
    ASSERT_EQ(unit->ai()->m_CurrentPath.size(), 1u);
    Frames(30);  // one cell at 2 units a second: half a second
    EXPECT_EQ(arrivals, 1);
    // Not in attack reach (1.0 > 0.5): it walks on towards the target, one path at a time.
    ASSERT_TRUE(unit->ai()->IsPathVaild());
    EXPECT_EQ(unit->ai()->m_CurrentPath.back()->ButtomX, 4);
    // Sixty frames are worth 2.4 units and the remaining way is at most one, so the unit also
    // stands for a while. A further arrival reported while standing would raise the count above 2.
    Frames(60);
    EXPECT_EQ(arrivals, 2);
    EXPECT_TRUE(unit->CanAttackTarget());
    EXPECT_FALSE(unit->ai()->IsPathVaild());
}

TEST_F(HumanoidUnitTest, NoArrivalWithoutALiveTargetAndADeadWalkerStops) {
    MakeMap();
    auto* unit = MakeUnit("BlueUnit", {2.5f, 2.5f}, Walker());
    auto* enemy = MakeUnit("RedUnit", {3.5f, 3.5f});
    Frames(1);
    int arrivals = 0;
    unit->onArrivedDestination.AddListener([&] { ++arrivals; });
    unit->AssignTarget(enemy);
    unit->MoveToDestination({4.5f, 2.5f});
    // The enemy dies with the order already given. The walk of two units takes about 50 frames, so
    // 100 leave ample time for an arrival to be reported by mistake.
    enemy->Death();
    Frames(100);
    EXPECT_EQ(arrivals, 0);
    EXPECT_FALSE(unit->Target);

    unit->MoveToDestination({8.5f, 2.5f});
    // After ten frames the unit has gone about 0.4 of its six units, so it dies in mid-walk with
    // path left to follow.
    Frames(10);
    unit->Death();
    Vector3 at = unit->transform().position();
    Frames(10);
    EXPECT_EQ(unit->transform().position(), at);
}

TEST_F(HumanoidUnitTest, ReachAndAttackRangeAreStrict) {
    UnitNumbers s;
    s.engage = 3.f;
    s.reach = 1.f;
    auto* unit = MakeUnit("BlueUnit", {0, 0}, s);
    auto* enemy = MakeUnit("RedUnit", {1, 0});
    auto* far = MakeUnit("RedUnit", {3, 0});
    Frames(1);
    EXPECT_FALSE(unit->CanReachTarget(nullptr));
    // With an argument the test measures to the unit's centre against the engage radius of 3: 1 is
    // inside, exactly 3 is not. Without an argument, further down, it tests the assigned target's
    // collider.
    EXPECT_TRUE(unit->CanReachTarget(enemy));
    EXPECT_FALSE(unit->CanReachTarget(far));  // the centre exactly on the radius
    unit->AssignTarget(enemy);
    EXPECT_FALSE(unit->CanAttackTarget());  // exactly at reach
    enemy->transform().SetPosition({0.99f, 0, 0});
    EXPECT_TRUE(unit->CanAttackTarget());
    // The collider test counts the edge: the far unit's capsule reaches into the circle.
    unit->AssignTarget(far);
    // No frame runs between moving a unit and asking, so the colliders are brought up to date by
    // hand. At x 3 the capsule still touches the circle, at 3.31 it no longer does.
    Physics::SyncTransforms();
    EXPECT_TRUE(unit->CanReachTarget());
    far->transform().SetPosition({3.31f, 0, 0});
    Physics::SyncTransforms();
    EXPECT_FALSE(unit->CanReachTarget());
    unit->UnassignTarget();
    EXPECT_FALSE(unit->CanReachTarget());
}

TEST_F(HumanoidUnitTest, FriendlySearchTakesTheFirstInjuredInRegistrationOrder) {
    auto* monk = MakeUnit("BlueUnit", {0, 0});
    // Registered before the nearer friend and about 12.7 away. It is chosen later with 99 health
    // against 50, so neither distance nor the size of the injury counts.
    auto* far = MakeUnit("BlueUnit", {9, 9});
    auto* near = MakeUnit("BlueUnit", {1, 0});
    MakeUnit("RedUnit", {0.5f, 0});
    Frames(1);
    monk->FindFriendlyForce();
    EXPECT_FALSE(monk->Target);
    near->stats()->CurrentHealth = 50;
    far->stats()->CurrentHealth = 99;
    monk->FindFriendlyForce();
    EXPECT_EQ(monk->Target.get(), far);
    EXPECT_EQ(monk->Enemies.size(), 2u);
    far->stats()->CurrentHealth = 100;
    near->stats()->CurrentHealth = 100;
    monk->stats()->CurrentHealth = 10;
    // The target of the previous search is still assigned but healed; the new search must let go
    // of it.
    monk->FindFriendlyForce();
    EXPECT_EQ(monk->Target.get(), monk);  // itself when injured
}

TEST_F(HumanoidUnitTest, EndOfAttackEventsClearTheirParametersAndCountTheCombo) {
    auto* unit = MakeUnit("BlueUnit", {0, 0});
    auto* body = unit->sceneObject()->transform().Find("Sprite")->sceneObject();
    auto* anim = body->AddComponent<Animator>();
    auto controller = AnimationGraph::Get("archer", "blue");
    ASSERT_NE(controller, nullptr);
    anim->SetController(controller);
    Frames(1);
    const char* bools[] = {"Attack", "Attack_Up", "Attack_Top", "Attack_Bottom", "Attack_Down"};
    // Raises all five parameters again before each event, so every check starts from the same
    // state and shows exactly which ones that event clears.
    auto setAll = [&] {
        for (const char* b : bools) anim->SetBool(b, true);
    };
    setAll();
    unit->AnimationFinishTrigger();
    EXPECT_FALSE(anim->GetBool("Attack"));
    EXPECT_FALSE(anim->GetBool("Attack_Up"));
    EXPECT_FALSE(anim->GetBool("Attack_Down"));
    EXPECT_TRUE(anim->GetBool("Attack_Top"));
    // Only the first event adds to the combo: the count is still 1 after the other two have run.
    EXPECT_EQ(unit->ComboCounter, 1);
    setAll();
    unit->AnimationFinishTrigger_2();
    for (const char* b : bools) EXPECT_FALSE(anim->GetBool(b)) << b;
    setAll();
    unit->AnimationFinishTrigger_3();
    EXPECT_FALSE(anim->GetBool("Attack"));
    EXPECT_TRUE(anim->GetBool("Attack_Up"));
    EXPECT_EQ(unit->ComboCounter, 1);

    // "Move" follows the movement of the last frame; death sets the trigger.
    unit->transform().Translate({0.1f, 0, 0});
    Frames(1);
    EXPECT_TRUE(anim->GetBool("Move"));
    Frames(1);
    EXPECT_FALSE(anim->GetBool("Move"));
    unit->Death();
    Frames(1);
    EXPECT_EQ(anim->GetCurrentStateName(), "Death");
}

TEST(ConvertAngleTest, MirrorsIntoTheRightHalf) {
    struct Case {
        float in, out;
    };
    // Beyond 90 the result is 180 minus the angle, so 135 gives 45; below -90 it is -180 minus the
    // angle, so -135 gives -45. Exactly 90 and -90 stay as they are, and both 180 and -180 become
    // 0.
    const Case cases[] = {{0, 0},     {90, 90},  {91, 89},    {180, 0}, {135, 45}, {-90, -90},
                          {-91, -89}, {-180, 0}, {-135, -45}, {45, 45}, {-30, -30}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(HumanoidUnit::ConvertAngle(c.in), c.out) << c.in;
}
