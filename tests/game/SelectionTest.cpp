// Taps and rectangle drags of the player, as injected pointer input: what gets selected, the
// orders given, the order rays and the click markers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Manager/GameObjectPool.h"
#include "Object/Pointer.h"
#include "Unit/CastleUnit.h"
#include "Unit/MonkUnit.h"
#include "Unit/TowerUnit.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/LineRenderer.h"
#include "platform/Time.h"
#include "support/UnitFixture.h"

// The worker, resources and buildings join these tests as their classes arrive.
#include "Unit/SheepUnit.h"
#include "Unit/TreeUnit.h"
#include "Unit/WorkerUnit.h"
#include "Unit/GoldMinerUnit.h"

using namespace cf;

namespace {

// A walker that records the orders it is given.
class OrderedUnit : public HumanoidUnit {
public:
    using HumanoidUnit::MoveToDestination;
    std::vector<Vector2> moves;
    std::vector<Unit*> assigned;
    int unassigned = 0;

    void MoveToDestination(Vector2 p) override {
        moves.push_back(p);
        HumanoidUnit::MoveToDestination(p);
    }
    void AssignTarget(Unit* unit) override {
        assigned.push_back(unit);
        HumanoidUnit::AssignTarget(unit);
    }
    void UnassignTarget() override {
        ++unassigned;
        HumanoidUnit::UnassignTarget();
    }
};

constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kRed{1, 0, 0, 1};

void ExpectNear(Vector2 actual, Vector2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

// Base of the selection tests. It sets up a camera with a simple pixel-to-world mapping, a marker
// recipe and the ray pool, and offers helpers that turn world points into pointer input. Some
// tests call Engine::Reset and then SetUp again for each row of a table, so a row starts in a new
// world and pointers from the row before must not be used.
class SelectionTest : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        // One world unit per pixel with the origin in the middle; powers of two keep every
        // conversion between screen and world exact, so a unit can sit exactly on an edge.
        Screen::SetSize(1024, 512);
        SceneObject* cam = SceneObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        // The orthographic size is half the height of the view: 256 units above and below the
        // middle over 512 pixels make one unit per pixel.
        cam->AddComponent<Camera>()->orthographicSize = 256.f;
        // A marker lives 0.5 s, longer than an order ray, which lets a test see the rays go while
        // the markers remain. The single key keeps the scale at 1.
        manager->Pointer = std::make_shared<Recipe>("Pointer", [](SceneObject& g) {
            auto* marker = g.AddComponent<Pointer>();
            marker->ExistWindow = 0.5f;
            marker->ScaleCurve.AddKey(0.f, 1.f);
        });
        Frames(1);  // the controller starts and makes the ray pool
        m_start = Time::time();
    }

    // Valid only for the 1024 by 512 screen of SetUp: the world point (-10, -10) becomes pixel
    // (502, 246).
    static Vector2 ToScreen(Vector2 world) { return {world.x + 512.f, world.y + 256.f}; }
    // A unit's body: the capsule sits above its feet.
    static Vector2 Body(const Unit* u) {
        // Taps aim here, while orders and rays use the position at the feet. For a unit at (8, 3)
        // the tap goes to (8, 3.45).
        return Vector2(u->transform().position()) + Vector2(0.f, 0.45f);
    }

    // Press and release fall in separate frames so that both changes of the button are seen. A tap
    // therefore takes two frames, 0.04 s, which counts when a test adds up the time between two
    // orders.
    static void Tap(Vector2 world) {
        Input::InjectMouseMove(ToScreen(world));
        Input::InjectMouseButton(0, true, ToScreen(world));
        Frames(1);
        Input::InjectMouseButton(0, false, ToScreen(world));
        Frames(1);
    }
    // The left button goes down at `a`, the pointer moves a frame at a time to `b` and is
    // released there `frames` frames after the press.
    static void Drag(Vector2 a, Vector2 b, int frames) {
        Input::InjectMouseMove(ToScreen(a));
        Input::InjectMouseButton(0, true, ToScreen(a));
        Frames(1);
        // The press has used one frame and the release takes another, so this loop runs frames - 1
        // times. With 25 the release comes 25 frames, or 0.5 s, after the press.
        for (int i = 1; i < frames; ++i) {
            Vector2 at = Vector2::Lerp(a, b, static_cast<float>(i) / static_cast<float>(frames));
            Input::InjectMouseMove(ToScreen(at));
            Frames(1);
        }
        Input::InjectMouseMove(ToScreen(b));
        Input::InjectMouseButton(0, false, ToScreen(b));
        Frames(1);
    }

    OrderedUnit* Own(Vector2 at) { return MakeUnit<OrderedUnit>("BlueUnit", at); }
    OrderedUnit* Foe(Vector2 at, const std::string& tag = "RedUnit") {
        return MakeUnit<OrderedUnit>(tag, at);
    }

    // Finds markers by the name their clones carry. Objects already marked for destruction are
    // left out, since they can still be in the engine's list.
    static std::vector<Vector2> MarkerPositions() {
        std::vector<Vector2> out;
        for (SceneObject* g : Engine::Get().objects())
            if (g && g->IsAlive() && !g->IsPendingDestroy() && g->name() == "Pointer(Clone)")
                out.emplace_back(g->transform().position());
        return out;
    }
    // Rays waiting in the pool. The pool starts with 30, so 30 minus this number is how many are
    // out, until a single order's ray joins it as well.
    static size_t RaysQueued() { return GameObjectPool::Get()->QueuedCount("ActionRay"); }
    static size_t Count(const std::vector<Vector2>& points, Vector2 at) {
        return static_cast<size_t>(std::count_if(points.begin(), points.end(), [at](Vector2 q) {
            return Vector2::Distance(q, at) < 1e-4f;
        }));
    }

    float m_start = 0.f;
};

}  // namespace

// ---- Group orders -------------------------------------------------------------------------

TEST_F(SelectionTest, AGroupMovesToARingOfOneUnitAroundTheTapInSelectionOrder) {
    // The group is put into SelectedUnits directly, without a rectangle drag. The order of this
    // list decides which slot a unit gets.
    std::vector<OrderedUnit*> group = {Own({-6, 0}), Own({-4, 0}), Own({-2, 0}), Own({0, -6})};
    Unit* foe = Foe({30, 30});
    for (auto* u : group) {
        // An old target lets the test see that a move order drops it.
        u->Target = foe;
        manager->SelectedUnits.emplace_back(u);
    }
    const Vector2 p{40.f, 20.f};
    Tap(p);
    // Four units stand 360 / 4 = 90 degrees apart, starting to the right of the tap and going
    // counter-clockwise: the first goes to (41, 20), the second to (40, 21).
    const Vector2 ring[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (size_t i = 0; i < group.size(); ++i) {
        ASSERT_EQ(group[i]->moves.size(), 1u) << i;
        ExpectNear(group[i]->moves[0], p + ring[i], "unit " + std::to_string(i));
        EXPECT_EQ(group[i]->unassigned, 1) << i;
        EXPECT_EQ(group[i]->Target.get(), nullptr) << i;
    }
    EXPECT_EQ(manager->SelectedUnits.size(), 4u);  // a move keeps the group
}

TEST_F(SelectionTest, AGroupMoveOfThreeDropsThreeMarkersOnEachSlotAndGreenRaysToTheTap) {
    std::vector<OrderedUnit*> group = {Own({-6, 0}), Own({-4, 2}), Own({-2, -3})};
    for (auto* u : group) manager->SelectedUnits.emplace_back(u);
    const Vector2 p{10.f, 5.f};
    Tap(p);

    std::vector<Vector2> markers = MarkerPositions();
    // The order effects are drawn once for each of the three units, and each time they put a
    // marker on all three slots: 3 x 3 = 9.
    EXPECT_EQ(markers.size(), 9u);
    for (size_t i = 0; i < 3; ++i) {
        // The same ring as the move uses, with 360 / 3 = 120 degrees between slots. Slot 1 is the
        // tap plus (-0.5, 0.866), about (9.5, 5.866).
        float theta = 120.f * static_cast<float>(i) * MathUtil::Deg2Rad;
        Vector2 slot = p + Vector2(std::cos(theta), std::sin(theta));
        EXPECT_EQ(Count(markers, slot), 3u) << "slot " << i;
    }

    // Every ray of the last order runs from its unit to the tapped point, not to its slot.
    ASSERT_EQ(manager->ActionRays.size(), 3u);
    // The entries of ActionRays keep the order of the selection, so entry i belongs to group[i].
    for (size_t i = 0; i < 3; ++i) {
        auto& [unit, ray] = manager->ActionRays[i];
        EXPECT_EQ(unit.get(), group[i]);
        ASSERT_TRUE(ray);
        EXPECT_TRUE(ray->sceneObject()->activeFlag());
        EXPECT_EQ(ray->startColor, kGreen);
        EXPECT_EQ(ray->endColor, kGreen);
        EXPECT_FLOAT_EQ(ray->startWidth, 0.07f);
        EXPECT_EQ(ray->sortingOrder, 50);
        ASSERT_EQ(ray->positionCount(), 2);
        ExpectNear(ray->GetPosition(0), Vector2(group[i]->transform().position()), "ray start");
        ExpectNear(ray->GetPosition(1), p, "ray end");
    }
    // Three orders of three rays, the first two handed back by the next: three are out.
    EXPECT_EQ(RaysQueued(), 27u);

    // The rays follow their walking units.
    group[0]->transform().SetPosition({-7, 1, 0});
    // The start of a ray is set again in a later frame from the unit's present position, so moving
    // the unit by hand is enough to see it follow.
    Frames(1);
    ExpectNear(manager->ActionRays[0].second->GetPosition(0), {-7, 1}, "followed");

    Frames(15);  // 0.32 s after the tap
    // By now all three rays are back: 27 + 3 = 30. ActionRays still holds its entries, so the next
    // line checks that the ray objects are switched off and not that the list is empty.
    EXPECT_EQ(RaysQueued(), 30u);
    for (auto& [unit, ray] : manager->ActionRays) EXPECT_FALSE(ray->sceneObject()->activeFlag());
    EXPECT_EQ(MarkerPositions().size(), 9u);
    // 31 frames after the tap, 0.62 s, which is past the markers' 0.5 s.
    Frames(15);  // markers live 0.5 s
    EXPECT_TRUE(MarkerPositions().empty());
}

TEST_F(SelectionTest, ARayTakenAgainByANewerOrderIsNotHandedBackByTheOlderTimer) {
    // One pooled ray, so the second order is given the very ray the first one had.
    GameObjectPool* pool = GameObjectPool::Get();
    // SetUp has already let the controller fill this pool with 30 rays. With those in place the
    // second order could get a different ray and the test would prove nothing.
    pool->ClearPool("ActionRay");
    pool->RegisterPool("ActionRay",
                       std::make_shared<Recipe>(
                           "ActoinRay", [](SceneObject& g) { g.AddComponent<LineRenderer>(); }),
                       1);
    OrderedUnit* unit = Own({0, 0});
    manager->SelectedUnits.emplace_back(unit);

    Tap({10, 0});
    ASSERT_EQ(manager->ActionRays.size(), 1u);
    // Held separately, because the second order refills ActionRays.
    Ref<LineRenderer> first = manager->ActionRays[0].second;
    Frames(3);
    // Three frames plus the two of this tap make five, 0.1 s. This order hands the only ray back
    // and takes it out again while the timer of the first order is still running.
    Tap({12, 0});  // 0.1 s later
    ASSERT_EQ(manager->ActionRays.size(), 1u);
    ASSERT_EQ(manager->ActionRays[0].second, first) << "the pool gave another ray";

    // 16 frames, 0.32 s, after the first order but only 11, 0.22 s, after the second. If the old
    // timer handed the ray back now, the second order would lose its line early and the pool would
    // offer a ray that is still in use.
    Frames(11);  // the first order's timer has run out, the second's has not
    EXPECT_TRUE(first->sceneObject()->activeFlag());
    EXPECT_EQ(pool->QueuedCount("ActionRay"), 0u);
    // Now 16 frames have passed since the second order, and its own timer returns the ray. The
    // count of 1 also shows that it was queued once and not twice.
    Frames(5);
    EXPECT_FALSE(first->sceneObject()->activeFlag());
    EXPECT_EQ(pool->QueuedCount("ActionRay"), 1u);
}

// An attack on a group gives each living fighter the target and a walk to it. The drawing of rays
// goes over the whole selection, including entries that received no order.
TEST_F(SelectionTest, AGroupAttackSendsEveryLivingSelectedUnitAndKeepsTheGroup) {
    std::vector<OrderedUnit*> group = {Own({-6, 0}), Own({-4, 0}), Own({-2, 0})};
    for (auto* u : group) manager->SelectedUnits.emplace_back(u);
    group[1]->IsDead = true;  // dying takes a unit out of the group; a dead entry is skipped too
    OrderedUnit* foe = Foe({8, 3});
    Tap(Body(foe));

    for (size_t i = 0; i < group.size(); ++i) {
        const bool sent = i != 1;
        EXPECT_EQ(group[i]->assigned, sent ? std::vector<Unit*>{foe} : std::vector<Unit*>{}) << i;
        ASSERT_EQ(group[i]->moves.size(), sent ? 1u : 0u) << i;
        // The walk goes to the enemy's position (8, 3), while the rays end at the tapped point (8,
        // 3.45).
        if (sent) ExpectNear(group[i]->moves[0], {8, 3}, "towards the enemy's feet");
    }
    ASSERT_EQ(manager->ActionRays.size(), 3u);  // every selected unit gets a ray
    for (auto& [unit, ray] : manager->ActionRays) {
        EXPECT_EQ(ray->startColor, kRed);
        ExpectNear(ray->GetPosition(1), Body(foe), "ends at the tap");
    }
    // Three markers here, against nine for a group move of three.
    EXPECT_EQ(MarkerPositions().size(), 3u);
    EXPECT_EQ(manager->SelectedUnits.size(), 3u);
    EXPECT_FALSE(manager->ActiveUnit);
}

// In a group the monk is passed over but still gets a ray. Alone, it makes the tap count as no
// attack order at all, so the tap goes on to selection, and an opponent cannot be selected.
TEST_F(SelectionTest, AMonkIsNeverSentToAttackAloneOrInAGroup) {
    OrderedUnit* soldier = Own({-6, 0});
    auto* monk = MakeUnit<MonkUnit>("BlueUnit", {-4, 0});
    OrderedUnit* foe = Foe({8, 3});
    manager->SelectedUnits = {soldier, monk};
    Tap(Body(foe));
    EXPECT_EQ(soldier->assigned, std::vector<Unit*>{foe});
    EXPECT_EQ(monk->Target.get(), nullptr);
    EXPECT_EQ(manager->ActionRays.size(), 2u);

    // The group must be cleared first, so that the second half really tests a single selection.
    manager->ResetSelectedUnits();
    Tap(Body(monk));
    ASSERT_EQ(manager->ActiveUnit.get(), monk);
    Tap(Body(foe));
    EXPECT_EQ(monk->Target.get(), nullptr);
    EXPECT_FALSE(manager->ActiveUnit);  // no order: the tap went on to select the opponent
}

// ---- Taps on units ------------------------------------------------------------------------

TEST_F(SelectionTest, ATapSelectsOneOwnUnitAndMovesItExactlyToTheNextTap) {
    OrderedUnit* a = Own({0, 0});
    OrderedUnit* b = Own({5, 0});
    Tap(Body(a));
    EXPECT_EQ(manager->ActiveUnit.get(), a);
    EXPECT_TRUE(a->isSelected);
    EXPECT_TRUE(a->HealthBar->activeFlag());

    Tap(Body(b));
    EXPECT_EQ(manager->ActiveUnit.get(), b);
    EXPECT_FALSE(a->isSelected);
    EXPECT_TRUE(b->isSelected);
    Tap(Body(b));  // the same unit again keeps it
    EXPECT_EQ(manager->ActiveUnit.get(), b);
    EXPECT_TRUE(b->isSelected);
    // None of the taps on own units so far may have become a move order for the unit selected at
    // the time.
    EXPECT_TRUE(a->moves.empty());
    EXPECT_TRUE(b->moves.empty());

    // Quarters and halves are exact in binary, so the way to pixels and back loses nothing. A
    // single unit goes to the tap itself, without the ring offset of a group.
    const Vector2 p{20.5f, -7.25f};
    Tap(p);
    ASSERT_EQ(b->moves.size(), 1u);
    ExpectNear(b->moves[0], p, "exactly the tap");
    EXPECT_EQ(b->unassigned, 1);
    EXPECT_EQ(MarkerPositions().size(), 1u);
    ASSERT_TRUE(manager->ActiveRay);
    LineRenderer* ray = manager->ActiveRay.get();
    // A single order makes its own ray object, with a name of its own, instead of taking one from
    // the pool.
    EXPECT_EQ(ray->sceneObject()->name(), "MovementRay");
    EXPECT_EQ(ray->startColor, kGreen);
    EXPECT_FLOAT_EQ(ray->endWidth, 0.07f);
    EXPECT_EQ(ray->sortingOrder, 50);
    ASSERT_EQ(ray->positionCount(), 2);
    ExpectNear(ray->GetPosition(0), {5, 0}, "from the unit");
    ExpectNear(ray->GetPosition(1), p, "to the tap");

    // ActiveRay is emptied when the ray's time is over, so a second reference is needed to look at
    // the object afterwards.
    Ref<LineRenderer> single = ray;
    Frames(16);  // 0.32 s: the ray joins the pool
    EXPECT_FALSE(manager->ActiveRay);
    ASSERT_TRUE(single);
    EXPECT_FALSE(single->sceneObject()->activeFlag());
    // The 30 pooled rays plus the single ray, which was handed to the same pool instead of being
    // destroyed.
    EXPECT_EQ(RaysQueued(), 31u);
    EXPECT_EQ(manager->ActiveUnit.get(), b);
}

TEST_F(SelectionTest, ATapOnAnOpponentOrdersTheSingleSelectionToAttackAndKeepsIt) {
    OrderedUnit* own = Own({0, 0});
    // Yellow, where the other tests use red: both tags count as opponents.
    OrderedUnit* foe = Foe({6, 2}, "YellowUnit");
    Tap(Body(own));
    Tap(Body(foe));
    EXPECT_EQ(own->assigned, std::vector<Unit*>{foe});
    ASSERT_EQ(own->moves.size(), 1u);
    ExpectNear(own->moves[0], {6, 2}, "towards the enemy");
    EXPECT_EQ(manager->ActiveUnit.get(), own);
    ASSERT_TRUE(manager->ActiveRay);
    EXPECT_EQ(manager->ActiveRay->startColor, kRed);
    EXPECT_FALSE(foe->isSelected);
}

TEST_F(SelectionTest, TapsOnUnitsThatAreNeitherOrdersNorSelections) {
    struct Case {
        const char* what;
        const char* tag;
        bool dead;
        bool tower;
        bool selectFirst;
        bool keepsSelection;
    };
    // The tapped object is an OrderedUnit in every row, so the outcome depends on its tag, its
    // IsDead flag and an added TowerUnit, not on its class. Only the dead opponent leaves an
    // earlier selection in place; the neutral unit and the tower clear it.
    const Case cases[] = {
        {"an opponent with nothing selected", "RedUnit", false, false, false, false},
        {"a neutral unit clears the selection", "Sheep", false, false, true, false},
        {"the player's own tower unit", "BlueUnit", false, true, false, false},
        {"the player's own tower unit clears the selection", "BlueUnit", false, true, true, false},
        {"the player's own dead unit", "BlueUnit", true, false, false, false},
        {"a dead opponent leaves the selection alone", "RedUnit", true, false, true, true},
    };
    for (const Case& c : cases) {
        Engine::Reset();
        SetUp();
        OrderedUnit* own = Own({0, 0});
        OrderedUnit* tapped = MakeUnit<OrderedUnit>(c.tag, {5, 0});
        // The object now carries two unit components, and the TowerUnit is enough to make it
        // unselectable.
        if (c.tower) tapped->sceneObject()->AddComponent<TowerUnit>();
        if (c.dead) tapped->IsDead = true;
        if (c.selectFirst) Tap(Body(own));
        Tap(Body(tapped));
        EXPECT_EQ(manager->ActiveUnit.get(), c.keepsSelection ? own : nullptr) << c.what;
        EXPECT_EQ(own->isSelected, c.keepsSelection) << c.what;
        EXPECT_TRUE(manager->SelectedUnits.empty()) << c.what;
        EXPECT_FALSE(tapped->isSelected) << c.what;
        EXPECT_TRUE(own->assigned.empty()) << c.what;
        EXPECT_TRUE(own->moves.empty()) << c.what;
        EXPECT_FALSE(manager->ActiveRay) << c.what;
        EXPECT_TRUE(MarkerPositions().empty()) << c.what;
    }
}

TEST_F(SelectionTest, ATapOnAnOwnUnitReplacesAGroupSelection) {
    std::vector<OrderedUnit*> group = {Own({-6, 0}), Own({-4, 0})};
    for (auto* u : group) {
        manager->SelectedUnits.emplace_back(u);
        // Sets isSelected as a real selection would. Without it the last check would pass even if
        // the tap did not deselect the group.
        u->SelectedUnit();
    }
    OrderedUnit* other = Own({6, 0});
    Tap(Body(other));
    EXPECT_TRUE(manager->SelectedUnits.empty());
    EXPECT_EQ(manager->ActiveUnit.get(), other);
    for (auto* u : group) EXPECT_FALSE(u->isSelected);
}

TEST_F(SelectionTest, ATapOnEmptyGroundWithNothingSelectedDoesNothing) {
    OrderedUnit* own = Own({0, 0});
    Tap({15, 15});
    EXPECT_TRUE(own->moves.empty());
    EXPECT_TRUE(MarkerPositions().empty());
    EXPECT_FALSE(manager->ActiveRay);
    EXPECT_TRUE(manager->ActionRays.empty());
    // Still the full pool: no ray was taken, and no single ray was made and added.
    EXPECT_EQ(RaysQueued(), 30u);
    ExpectNear(manager->m_MousePosition, {15, 15}, "the tap is still recorded");
}

// ---- Rectangle mode -----------------------------------------------------------------------

TEST_F(SelectionTest, ARectangleReleaseThatFailsATestSelectsNothingAndKeepsTheMode) {
    struct Case {
        const char* what;
        Vector2 from, to;
        int frames;  // from press to release, 0.02 s each
    };
    // Every rectangle contains the unit at (0, 0), so an empty result comes from the failed test
    // and not from a miss. Each row breaks one rule: the third travels only about 2.83 pixels but
    // is 2 by 2 units in size, and the fourth is 0.9 wide but 20 high.
    const Case cases[] = {
        {"released after 0.26 s", {-10, -10}, {10, 10}, 13},
        {"released after 0.28 s", {-10, -10}, {10, 10}, 14},
        {"under 4 pixels of travel", {-1.5f, -1.5f}, {0.5f, 0.5f}, 25},
        {"narrower than one unit", {-0.45f, -10}, {0.45f, 10}, 25},
        {"lower than one unit", {-10, -0.45f}, {10, 0.45f}, 25},
    };
    for (const Case& c : cases) {
        Engine::Reset();
        SetUp();
        OrderedUnit* inside = Own({0, 0});
        int finished = 0;
        manager->onSelectionFinished.AddListener([&finished] { ++finished; });
        manager->IsDrawing = true;
        Drag(c.from, c.to, c.frames);
        EXPECT_TRUE(manager->SelectedUnits.empty()) << c.what;
        EXPECT_FALSE(inside->isSelected) << c.what;
        EXPECT_TRUE(manager->IsDrawing) << c.what;
        // m_IsDrag tells the two outcomes apart: false after a failed release, true after one that
        // selected something.
        EXPECT_FALSE(manager->m_IsDrag) << c.what;
        EXPECT_EQ(finished, 0) << c.what;
        EXPECT_EQ(SceneObject::Find("BoxRenderer"), nullptr) << c.what;

        // The same rectangle as in the first two rows, now held for 0.5 s. Only this release ends
        // the mode and raises the finished event.
        Drag({-10, -10}, {10, 10}, 25);  // the mode stayed on for another try
        EXPECT_EQ(manager->SelectedUnits.size(), 1u) << c.what;
        EXPECT_TRUE(manager->m_IsDrag) << c.what;
        EXPECT_FALSE(manager->IsDrawing) << c.what;
        EXPECT_EQ(finished, 1) << c.what;
    }
}

TEST_F(SelectionTest, ARectangleTakesOwnLivingWalkersInsideOrOnItsEdgeFromAnyCorner) {
    // Corners of the rectangle: (-4, -3) and (6, 5).
    struct Drag2 {
        Vector2 from, to;
    };
    // One rectangle drawn from each of its four corners, so the corners must be sorted into
    // minimum and maximum before units are compared with them.
    const Drag2 drags[] = {
        {{-4, -3}, {6, 5}}, {{6, 5}, {-4, -3}}, {{6, -3}, {-4, 5}}, {{-4, 5}, {6, -3}}};
    for (const Drag2& d : drags) {
        Engine::Reset();
        SetUp();
        OrderedUnit* edgeRight = Own({6, 0});
        OrderedUnit* corner = Own({-4, -3});
        OrderedUnit* middle = Own({1, 1});
        // Its feet are on the edge at y = 5 but its body is at 5.45, so this unit is taken only
        // because the position counts and not the body.
        OrderedUnit* edgeTop = Own({0, 5});
        Own({6.5f, 0});   // just outside
        Own({0, -3.5f});  // just outside
        Foe({2, 2});
        OrderedUnit* dead = Own({2, 3});
        dead->IsDead = true;
        OrderedUnit* tower = Own({3, 3});
        tower->sceneObject()->AddComponent<TowerUnit>();
        // Stands outside the rectangle and is selected by a tap first, to show that a finished
        // drag also ends the single selection.
        OrderedUnit* active = Own({20, 20});
        Tap(Body(active));
        ASSERT_EQ(manager->ActiveUnit.get(), active);

        manager->IsDrawing = true;
        Drag(d.from, d.to, 25);
        // The order in which the units were made, the same for all four drag directions. It
        // matters because a group move hands out its slots in this order.
        const std::vector<Unit*> expected = {edgeRight, corner, middle, edgeTop};
        std::vector<Unit*> got;
        for (auto& r : manager->SelectedUnits) got.push_back(r.get());
        EXPECT_EQ(got, expected) << "from (" << d.from.x << ", " << d.from.y << ")";
        for (Unit* u : expected) EXPECT_TRUE(static_cast<OrderedUnit*>(u)->isSelected);
        EXPECT_FALSE(manager->ActiveUnit);
        EXPECT_FALSE(active->isSelected);
        EXPECT_FALSE(tower->isSelected);
    }
}

TEST_F(SelectionTest, TheRectangleLineFollowsThePointerWhileHeld) {
    manager->IsDrawing = true;
    Input::InjectMouseMove(ToScreen({-2, -1}));
    Input::InjectMouseButton(0, true, ToScreen({-2, -1}));
    Frames(1);
    Input::InjectMouseMove(ToScreen({3, 4}));
    // The line is updated in the frame after the pointer moved, while the button is still down.
    Frames(1);
    SceneObject* box = SceneObject::Find("BoxRenderer");
    ASSERT_NE(box, nullptr);
    auto* line = box->GetComponent<LineRenderer>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(manager->BoxRenderer.get(), line);
    // From the press point around the rectangle and back: up, across, down and across again. The
    // fifth point repeats the first so that the outline closes.
    const Vector2 expected[] = {{-2, -1}, {-2, 4}, {3, 4}, {3, -1}, {-2, -1}};
    ASSERT_EQ(line->positionCount(), 5);
    for (int i = 0; i < 5; ++i) ExpectNear(line->GetPosition(i), expected[i], "corner");
    EXPECT_EQ(line->startColor, (Color{1, 0.92156863f, 0.015686275f, 1}));
    EXPECT_FLOAT_EQ(line->startWidth, 0.08f);
    EXPECT_EQ(line->sortingLayerName, "Unit");
    EXPECT_EQ(line->sortingOrder, 100);

    // Released too soon: the line goes and the mode stays on.
    Input::InjectMouseButton(0, false, ToScreen({3, 4}));
    // Released 0.04 s after the press, far too early for a selection.
    Frames(1);
    EXPECT_FALSE(manager->BoxRenderer);
    EXPECT_TRUE(manager->IsDrawing);
    // A press makes a fresh line and removes any other left behind.
    SceneObject::Create("BoxRenderer")->AddComponent<LineRenderer>();
    Input::InjectMouseButton(0, true, ToScreen({3, 4}));
    Frames(2);
    int lines = 0;
    for (SceneObject* g : Engine::Get().objects())
        if (g && g->IsAlive() && !g->IsPendingDestroy() && g->name() == "BoxRenderer") ++lines;
    EXPECT_EQ(lines, 1);
}

// ---- Workers and buildings ----------------------------------------------------------------

TEST_F(SelectionTest, AGroupAttackLeavesItsWorkersBehindButDrawsThemARay) {
    // The worker sits between two fighters, so skipping it must not stop the loop before the last
    // unit.
    OrderedUnit* a = Own({-6, 0});
    auto* worker = MakeUnit<WorkerUnit>("BlueUnit", {-4, 0});
    OrderedUnit* b = Own({-2, 0});
    for (Unit* u : std::vector<Unit*>{a, worker, b}) manager->SelectedUnits.emplace_back(u);
    OrderedUnit* foe = Foe({8, 3});
    Tap(Body(foe));
    EXPECT_EQ(a->assigned, std::vector<Unit*>{foe});
    EXPECT_EQ(b->assigned, std::vector<Unit*>{foe});
    EXPECT_EQ(worker->Target.get(), nullptr);
    ASSERT_EQ(manager->ActionRays.size(), 3u);
    for (auto& [unit, ray] : manager->ActionRays) EXPECT_EQ(ray->startColor, kRed);
}

TEST_F(SelectionTest, ASingleWorkerIsNeverSentToAttack) {
    auto* worker = MakeUnit<WorkerUnit>("BlueUnit", {0, 0});
    OrderedUnit* foe = Foe({6, 0});
    Tap(Body(worker));
    ASSERT_EQ(manager->ActiveUnit.get(), worker);
    // As with the monk, a lone worker makes this tap no attack order, and the selection is cleared
    // by tapping an opponent.
    Tap(Body(foe));
    EXPECT_EQ(worker->Target.get(), nullptr);
    EXPECT_FALSE(manager->ActiveUnit);  // the tap fell through to selecting the opponent
    EXPECT_FALSE(worker->isSelected);
}

TEST_F(SelectionTest, AnIdleWorkerTakesATreeOrASheepAndABusyOneIsNotRetasked) {
    struct Case {
        const char* what;
        bool sheep;
        WorkerTask before;
        WorkerTask after;
    };
    // Only the task the worker has beforehand decides: with None it takes the resource, with
    // Chopping the same tap changes neither task nor target.
    const Case cases[] = {
        {"idle, tree", false, WorkerTask::None, WorkerTask::Chopping},
        {"idle, sheep", true, WorkerTask::None, WorkerTask::Killing},
        {"chopping, tree", false, WorkerTask::Chopping, WorkerTask::Chopping},
        {"chopping, sheep", true, WorkerTask::Chopping, WorkerTask::Chopping},
    };
    for (const Case& c : cases) {
        Engine::Reset();
        SetUp();
        auto* worker = MakeUnit<WorkerUnit>("BlueUnit", {0, 0});
        // Both branches need the cast, because the conditional operator finds no common type for
        // two unrelated pointer classes.
        Unit* resource = c.sheep ? static_cast<Unit*>(MakeUnit<SheepUnit>("Sheep", {5, 0}))
                                 : static_cast<Unit*>(MakeUnit<TreeUnit>("Tree", {5, 0}));
        Tap(Body(worker));
        // Set after the selecting tap, so that the worker is selected in the same way in each row.
        // It gives the worker a task but no target, which is why a busy worker's Target is
        // expected to be null.
        worker->UpdateWorkerTask(c.before);
        Tap(Body(resource));
        const bool taken = c.before == WorkerTask::None;
        EXPECT_EQ(worker->currentTask, c.after) << c.what;
        EXPECT_EQ(worker->Target.get(), taken ? resource : nullptr) << c.what;
        if (auto* tree = dynamic_cast<TreeUnit*>(resource)) {
            // The link goes both ways: the tree remembers its worker, and the sheep below holds it
            // as its Target.
            EXPECT_EQ(tree->worker.get(), taken ? worker : nullptr) << c.what;
        }
        if (auto* sheep = dynamic_cast<SheepUnit*>(resource)) {
            EXPECT_EQ(sheep->Target.get(), taken ? static_cast<Unit*>(worker) : nullptr) << c.what;
        }
        // Either way the selection is gone: reset by the task, or by the tap on a neutral unit.
        EXPECT_FALSE(manager->ActiveUnit) << c.what;
        EXPECT_FALSE(worker->isSelected) << c.what;
    }
}

TEST_F(SelectionTest, OnlyTheIdleWorkersOfAGroupGoMiningAndOnlyInAFinishedMine) {
    // With a finished mine the idle worker is sent and the whole group is reset, including the
    // busy worker and the soldier, who got no order. With an unfinished mine nothing changes and
    // all three stay selected.
    for (bool completed : {true, false}) {
        Engine::Reset();
        SetUp();
        auto* idle = MakeUnit<WorkerUnit>("BlueUnit", {-4, 0});
        auto* busy = MakeUnit<WorkerUnit>("BlueUnit", {-3, 0});
        busy->UpdateWorkerTask(WorkerTask::Chopping);
        OrderedUnit* soldier = Own({-2, 0});
        auto* mine = MakeUnit<GoldMinerUnit>("GoldMine", {6, 0});
        mine->IsCompleted = completed;
        Frames(1);
        for (Unit* u : std::vector<Unit*>{idle, busy, soldier})
            manager->SelectedUnits.emplace_back(u);
        Tap(Body(mine));
        EXPECT_EQ(idle->currentTask, completed ? WorkerTask::Mining : WorkerTask::None);
        EXPECT_EQ(idle->Target.get(), completed ? static_cast<Unit*>(mine) : nullptr);
        EXPECT_EQ(busy->currentTask, WorkerTask::Chopping);
        EXPECT_TRUE(soldier->assigned.empty());
        // The order resets the group; a tap on an unfinished building is neither order nor
        // selection and leaves it.
        EXPECT_EQ(manager->SelectedUnits.size(), completed ? 0u : 3u);
        EXPECT_FALSE(manager->ActiveUnit);
    }
}

TEST_F(SelectionTest, ACarryingWorkerIsSentToAFinishedCastleAndKeepsItsTask) {
    auto* worker = MakeUnit<WorkerUnit>("BlueUnit", {0, 0});
    auto* castle = MakeUnit<CastleUnit>("BlueUnit", {8, 0});
    castle->IsCompleted = true;
    Frames(1);
    Tap(Body(worker));
    // Makes the worker a carrier. For an idle worker the same tap means selecting the castle, as
    // the second half shows.
    worker->UpdateWorkerTask(WorkerTask::Trasporting);
    Tap(Body(castle));
    EXPECT_EQ(worker->Target.get(), castle);
    // Unlike a tree or a mine, the castle only becomes the target. The task stays, so the worker
    // still counts as carrying on the way.
    EXPECT_EQ(worker->currentTask, WorkerTask::Trasporting);
    EXPECT_FALSE(manager->ActiveUnit);

    // An idle worker has nothing to bring: the tap selects the castle instead.
    auto* other = MakeUnit<WorkerUnit>("BlueUnit", {2, 0});
    Tap(Body(other));
    Tap(Body(castle));
    EXPECT_EQ(other->Target.get(), nullptr);
    EXPECT_EQ(manager->ActiveUnit.get(), castle);
}

// A finished castle can be the active unit but cannot attack. The tap then goes on to selection
// and clears it, without a ray or marker for an order that was never given.
TEST_F(SelectionTest, ASelectedCastleTappingAnOpponentOrdersNothingAndIsDeselected) {
    auto* castle = MakeUnit<CastleUnit>("BlueUnit", {0, 0});
    castle->IsCompleted = true;
    OrderedUnit* foe = Foe({8, 0});
    Frames(1);
    Tap(Body(castle));
    ASSERT_EQ(manager->ActiveUnit.get(), castle);
    Tap(Body(foe));
    EXPECT_FALSE(manager->ActiveUnit);
    EXPECT_FALSE(manager->ActiveRay);
    EXPECT_TRUE(MarkerPositions().empty());
}

TEST_F(SelectionTest, ATapOnAnUnfinishedBuildingWithNoWorkerSelectedDoesNothing) {
    auto* site = MakeUnit<CastleUnit>("BlueUnit", {0, 0});
    site->IsCompleted = false;
    OrderedUnit* own = Own({-6, 0});
    Frames(1);
    Tap(Body(own));
    Tap(Body(site));
    // This differs from a finished tower unit, where the tap clears the selection.
    EXPECT_EQ(manager->ActiveUnit.get(), own);  // kept: the tap was neither order nor selection
    EXPECT_TRUE(own->isSelected);
}

// ---- Taps without a pointer (the built-in commander's) --------------------------------------

TEST_F(SelectionTest, ATapAtAWorldPointDoesWhatThePointersTapDoesButNotInRectangleMode) {
    OrderedUnit* a = Own({0, 0});
    OrderedUnit* foe = Foe({9, 0});
    manager->IsDrawing = true;
    EXPECT_FALSE(manager->TapAt(Body(a))) << "rectangle mode has the frame";
    EXPECT_FALSE(manager->ActiveUnit);
    manager->IsDrawing = false;

    ASSERT_TRUE(manager->TapAt(Body(a)));
    EXPECT_EQ(manager->ActiveUnit.get(), a);
    EXPECT_TRUE(a->isSelected);
    const Vector2 p{-6.5f, 3.25f};
    ASSERT_TRUE(manager->TapAt(p));
    ASSERT_EQ(a->moves.size(), 1u);
    ExpectNear(a->moves[0], p, "exactly the tap");
    ASSERT_TRUE(manager->ActiveRay);
    EXPECT_EQ(manager->ActiveRay->startColor, kGreen);
    // The ray exists as soon as the call returns, but its end point is read only after a frame has
    // passed.
    Frames(1);
    ExpectNear(manager->ActiveRay->GetPosition(1), p, "the ray ends at the tap");

    // The unit was given a move just before. The attack is a further order to the same selection,
    // which is kept.
    ASSERT_TRUE(manager->TapAt(Body(foe)));
    ASSERT_EQ(a->assigned.size(), 1u);
    EXPECT_EQ(a->assigned[0], foe);
    EXPECT_EQ(manager->ActiveUnit.get(), a) << "an attack keeps the selection";
}
