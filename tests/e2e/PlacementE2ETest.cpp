// A building put down in a headless match the way a player does it, with injected pointer
// input only: tap a worker, press its barracks button, drag the footprint across the map (red
// over a tree, over water and outside the building area, green on free building area), press
// the panel's confirm button; then send the worker to the site and watch it build. The last
// test plays the whole chain on: the finished barracks trains three soldiers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Actions/ActionCatalog.h"
#include "Actions/TrainingActionSO.h"
#include "Manager/EventCenter.h"
#include "Manager/GameManager.h"
#include "Manager/TilemapManager.h"
#include "Scenes/SceneRegistry.h"
#include "UI/ActionBar.h"
#include "UI/ActionButton.h"
#include "UI/AmountText.h"
#include "UI/PlaceBuildingUI.h"
#include "UI/ResourcesUI.h"
#include "UI/TrainingUI.h"
#include "UI/TrainingUnitUI.h"
#include "Unit/BarrackUnit.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/StructureUnit.h"
#include "Unit/TreeUnit.h"
#include "Unit/UnitCatalog.h"
#include "Unit/WorkerUnit.h"
#include "ZarnUtils/PlacementProcess.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/SceneLoader.h"
#include "platform/SceneObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/Tilemap.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "support/MatchSceneFixture.h"

using namespace cf;

namespace {

const Color kGreen{0, 1, 0, 1};
const Color kRed{1, 0, 0, 1};

class PlacementE2ETest : public MatchSceneTest {
protected:
    static Vector2 ScreenOf(Vector2 world) {
        Vector3 s = Camera::main()->WorldToScreenPoint({world.x, world.y, 0});
        return {s.x, s.y};
    }
    static void LookAt(Vector2 world) {
        Camera::main()->transform().SetPosition({world.x, world.y, -10.f});
    }
    // Brings `to` into the middle of the screen, presses a little beside it, drags onto it and
    // lets go; a frame later the footprint is painted there.
    static void DragTo(Vector2 to) {
        LookAt(to);
        const Vector2 a = ScreenOf(to + Vector2{-2.f, 1.f}), b = ScreenOf(to);
        Input::InjectMouseMove(a);
        Input::InjectMouseButton(0, true, a);
        Frames(1, kStep);
        for (int k = 1; k <= 5; ++k) {
            Input::InjectMouseMove(a + (b - a) * (static_cast<float>(k) / 5.f));
            Frames(1, kStep);
        }
        Input::InjectMouseButton(0, false, b);
        Frames(2, kStep);
    }
    // Green and red cells of the footprint now painted.
    static std::pair<int, int> Painted(const std::vector<IntVec3>& cells) {
        Tilemap* overlay = TilemapManager::Get()->PlacementTilemap.get();
        int green = 0, red = 0;
        for (const IntVec3& c : cells) {
            if (!overlay->HasTile(c)) continue;
            green += overlay->GetColor(c) == kGreen;
            red += overlay->GetColor(c) == kRed;
        }
        return {green, red};
    }
    static int Shown(const Ref<Text>& t) { return AmountText::Parse(t->text).value_or(-1); }

    // Selects a worker, places a barracks by dragging and confirming, sends the worker and
    // waits for the site to complete; `out` is the finished building.
    void PlaceAndBuildBarracks(Ref<StructureUnit>* out);
};

// A cell whose barracks footprint (at the cell's centre) passes the commander's test, or none.
std::optional<Vector2> FreeSpot(TilemapManager* tm, const BuildingActionSO& action, Vector2 near) {
    for (int r = 0; r < 20; ++r)
        for (int dx = -r; dx <= r; ++dx)
            for (int dy = -r; dy <= r; ++dy) {
                const Vector2 at{std::floor(near.x) + dx + 0.5f, std::floor(near.y) + dy + 0.5f};
                bool ok = true;
                for (const IntVec3& c : PlacementProcess::Footprint(action, {at.x, at.y, 0}))
                    ok = ok && tm->CanPlaceBuinding(c);
                if (ok) return at;
            }
    return std::nullopt;
}

}  // namespace

// The first map, played by pointer from the first frame up to a finished barracks of ours.
void PlacementE2ETest::PlaceAndBuildBarracks(Ref<StructureUnit>* out) {
    SceneLoader::LoadSceneImmediate(2);
    Frames(2, kStep);
    GameManager* gm = GameManager::Get();
    TilemapManager* tm = TilemapManager::Get();
    ASSERT_TRUE(gm && tm && gm->ActionBar && gm->PlaceBuildingUI);
    gm->WoodAmount = gm->GoldAmount = 12500;
    gm->onResourcesChanged.Invoke();
    ResourcesUI* bar = nullptr;
    for (Canvas* c : Canvas::AllInDrawOrder())
        if (!bar) bar = c->sceneObject()->FindInChildren<ResourcesUI>();
    ASSERT_TRUE(bar);

    WorkerUnit* worker = nullptr;
    for (const Ref<Unit>& u : gm->RegisteredUnits)
        if (auto* w = dynamic_cast<WorkerUnit*>(u.get()); w && w->HasTag("BlueUnit")) worker = w;
    ASSERT_TRUE(worker);
    BuildingActionSOPtr barracks = ActionCatalog::Building("barracks", "Blue");
    ASSERT_TRUE(barracks);

    // Select the worker and press its barracks button.
    const Vector2 workerAt(worker->transform().position());
    LookAt(workerAt);
    Tap(ScreenOf(workerAt + Vector2{0.f, 0.45f}));
    ASSERT_EQ(gm->ActiveUnit.get(), worker);
    ActionButton* press = nullptr;
    for (const auto& b : gm->ActionBar->ActionButtons)
        if (b && b->unitName()->text == barracks->UnitName) press = b.get();
    ASSERT_TRUE(press);
    Tap(Center(press->button()->screenRect()));
    ASSERT_TRUE(gm->m_PlacementProcess);
    EXPECT_EQ(gm->m_PlacementProcess->BuildingAction(), barracks);
    EXPECT_TRUE(gm->PlaceBuildingUI->sceneObject()->activeInTree());

    // Targets found on the map itself: a tree, a water cell and ground outside the area.
    std::optional<Vector2> tree, water, outside;
    for (TreeUnit* t : Engine::Get().FindAllOfType<TreeUnit>())
        if (!tree && !t->IsDead) tree = Vector2(t->transform().position()) + Vector2{0.f, 0.3f};
    const CellBounds b = tm->WalkableTilemap->cellBounds();
    for (int x = b.xMin() + 3; x < b.xMax() - 3; ++x)
        for (int y = b.yMin() + 3; y < b.yMax() - 3; ++y) {
            const IntVec3 c{x, y, 0};
            if (!water && tm->IsUnderWaterTile(c)) water = Vector2{x + 0.5f, y + 0.5f};
            if (!outside && tm->CanWalkAtTile(c) && !tm->BuildingAreaTilemap->HasTile(c) &&
                !tm->BuildingAreaTilemap->HasTile({x - 2, y, 0}))
                outside = Vector2{x + 0.5f, y + 0.5f};
        }
    ASSERT_TRUE(tree && water && outside);
    std::optional<Vector2> free = FreeSpot(tm, *barracks, workerAt + Vector2{3.f, 0.f});
    ASSERT_TRUE(free);

    PlacementProcess* placement = gm->m_PlacementProcess.get();
    for (Vector2 blocked : {*tree, *water, *outside}) {
        DragTo(blocked);
        const Vector3 o = placement->outline()->transform().position();
        EXPECT_EQ(o, (Vector3{std::floor(blocked.x), std::floor(blocked.y), 0}));
        auto [green, red] = Painted(PlacementProcess::Footprint(*barracks, o));
        EXPECT_GE(red, 1) << blocked.x << "," << blocked.y;
        EXPECT_EQ(green + red, 9);
        // Confirm is refused there and costs nothing.
        gm->PlaceBuildingUI->confirmButton->onClick.Invoke();
        EXPECT_TRUE(gm->m_PlacementProcess);
        EXPECT_EQ(gm->WoodAmount, 12500);
    }
    DragTo(*free);
    const Vector3 site = placement->outline()->transform().position();
    EXPECT_EQ(Painted(PlacementProcess::Footprint(*barracks, site)), std::make_pair(9, 0));

    // Confirm with a real press on the panel's button.
    Tap(Center(gm->PlaceBuildingUI->confirmButton->screenRect()));
    EXPECT_FALSE(gm->m_PlacementProcess);
    EXPECT_FALSE(gm->PlaceBuildingUI->sceneObject()->activeInTree());
    EXPECT_EQ(gm->WoodAmount, 12500 - barracks->WoodCost());
    EXPECT_EQ(gm->GoldAmount, 12500 - barracks->GoldCost());
    Frames(60, kStep);
    EXPECT_EQ(Shown(bar->WoodAmount), 12500 - barracks->WoodCost());
    EXPECT_EQ(Shown(bar->GoldAmount), 12500 - barracks->GoldCost());
    StructureUnit* foundation = nullptr;
    for (StructureUnit* s : Engine::Get().FindAllOfType<StructureUnit>())
        if (s->IsUnderConstruction() && s->transform().position() == site) foundation = s;
    ASSERT_TRUE(foundation);
    EXPECT_EQ(foundation->sr()->sprite, barracks->FoundationSprite());
    EXPECT_FALSE(gm->ActiveUnit) << "the selection is reset";
    Node* n = tm->FindNode({site.x + 0.5f, site.y + 1.5f, 0});
    EXPECT_TRUE(n && !n->IsWalkable) << "the grid knows the site";

    // Send the worker: tap it, then tap the foundation.
    LookAt(Vector2(worker->transform().position()));
    Tap(ScreenOf(Vector2(worker->transform().position()) + Vector2{0.f, 0.45f}));
    ASSERT_EQ(gm->ActiveUnit.get(), worker);
    LookAt(Vector2(site));
    Tap(ScreenOf(Vector2(site) + Vector2{0.f, 1.5f}));
    EXPECT_EQ(worker->currentTask, WorkerTask::Building);
    Ref<StructureUnit> built(foundation);
    for (int k = 0; k < 60 * 60 && built && !built->IsCompleted; ++k) Frames(1, kStep);
    ASSERT_TRUE(built);
    EXPECT_TRUE(built->IsCompleted);
    EXPECT_EQ(built->sr()->sprite, barracks->CompletionSprite());
    *out = built;
}

TEST_F(PlacementE2ETest, AWorkerPlacesABarracksWithThePointerAndBuildsIt) {
    Ref<StructureUnit> built;
    PlaceAndBuildBarracks(&built);
}

// The whole chain by pointer: the barracks a worker has just built is tapped, its first unit's
// button pressed and the panel's confirm tapped three times; each confirm pays and adds a slot,
// the slots' bars fill one after another, and three soldiers walk out.
TEST_F(PlacementE2ETest, ABarracksBuiltByPointerTrainsThreeSoldiersOneAfterAnother) {
    Ref<StructureUnit> built;
    PlaceAndBuildBarracks(&built);
    if (HasFatalFailure()) return;
    GameManager* gm = GameManager::Get();
    ASSERT_TRUE(gm->TrainingUnitUI && gm->TrainingUI);
    auto* barrack = dynamic_cast<BarrackUnit*>(built.get());
    ASSERT_TRUE(barrack && barrack->HasTag("BlueUnit"));
    ASSERT_FALSE(barrack->Actions.empty());
    auto action = std::dynamic_pointer_cast<const TrainingActionSO>(barrack->Actions[0]);
    ASSERT_TRUE(action);
    ASSERT_GT(action->GoldCost() + action->MeatCost(), 0);
    auto soldiers = [&] {
        std::set<const Unit*> out;
        for (const Ref<Unit>& u : gm->RegisteredUnits)
            if (u && u->HasTag("BlueUnit") && dynamic_cast<HumanoidUnit*>(u.get()) &&
                u->sceneObject()->name() == action->UnitPrefab()->name() + "(Clone)")
                out.insert(u.get());
        return out;
    };
    const std::set<const Unit*> before = soldiers();

    const Vector2 middle = Vector2(barrack->transform().position()) + Vector2{0.f, 1.5f};
    LookAt(middle);
    Frames(1, kStep);
    Tap(ScreenOf(middle));
    ASSERT_EQ(gm->ActiveUnit.get(), barrack);
    ASSERT_FALSE(gm->ActionBar->ActionButtons.empty());
    Tap(Center(gm->ActionBar->ActionButtons[0]->button()->screenRect()));
    TrainingUnitUI* panel = gm->TrainingUnitUI.get();
    ASSERT_TRUE(panel->sceneObject()->activeInTree()) << "the cost panel opens";

    TrainingUI* queue = gm->TrainingUI.get();
    const int gold = gm->GoldAmount, meat = gm->MeatAmount;
    for (int i = 1; i <= 3; ++i) {
        Tap(Center(panel->ConfirmButton->screenRect()));
        EXPECT_EQ(gm->GoldAmount, gold - i * action->GoldCost()) << i;
        EXPECT_EQ(gm->MeatAmount, meat - i * action->MeatCost()) << i;
        EXPECT_EQ(queue->TrainingSlots.size(), static_cast<size_t>(i)) << "one slot per confirm";
        EXPECT_EQ(gm->ActiveUnit.get(), barrack) << "tapping the panel keeps the selection";
    }

    // Each order's bar fills in its turn, in the leftmost slot, and only then does its unit come.
    std::vector<const SceneObject*> heads;
    std::vector<float> fullest, spawnedAt;
    std::set<const Unit*> seen = before;
    float t = 0.f;
    const float limit = 3.f * action->TrainingTime() + 10.f;
    while (spawnedAt.size() < 3 && t < limit) {
        Frames(1, kStep);
        t += kStep;
        if (!queue->TrainingSlots.empty() && queue->IsTraining) {
            const SceneObject* head = queue->TrainingSlots.front().get();
            ASSERT_TRUE(head);
            if (heads.empty() || heads.back() != head) {
                heads.push_back(head);
                fullest.push_back(0.f);
            }
            const Slider* bar = head->FindInChildren<Slider>();
            ASSERT_TRUE(bar) << "the running order shows its bar";
            EXPECT_GE(bar->value(), fullest.back() - 1e-6f) << "a bar only fills";
            fullest.back() = std::max(fullest.back(), bar->value());
            for (size_t i = 1; i < queue->TrainingSlots.size(); ++i)
                EXPECT_FALSE(queue->TrainingSlots[i]->FindInChildren<Slider>())
                    << "a waiting slot shows no bar";
        }
        const std::set<const Unit*> now = soldiers();
        int fresh = 0;
        for (const Unit* u : now) fresh += !seen.count(u);
        EXPECT_LE(fresh, 1) << "two units in one frame";
        if (fresh > 0) {
            spawnedAt.push_back(t);
            EXPECT_EQ(heads.size(), spawnedAt.size()) << "a unit per finished order";
            if (!fullest.empty()) {
                EXPECT_GE(fullest.back(), 0.95f) << "its bar was full";
            }
        }
        seen = now;
    }
    ASSERT_EQ(spawnedAt.size(), 3u);
    EXPECT_EQ(heads.size(), 3u) << "three slots ran, one after another";
    EXPECT_GT(spawnedAt[1] - spawnedAt[0], 1.f);
    EXPECT_GT(spawnedAt[2] - spawnedAt[1], 1.f);
    EXPECT_TRUE(queue->TrainingSlots.empty());

    Frames(180, kStep);
    int walkedOut = 0;
    const Vector3 at = barrack->transform().position();
    for (const Unit* u : soldiers())
        if (!before.count(u) && Vector3::Distance(u->transform().position(), at) > 0.5f)
            ++walkedOut;
    EXPECT_EQ(walkedOut, 3);
}

// The same placement on a touch screen: every tap, the drag and the confirm are one finger.
TEST_F(PlacementE2ETest, OneFingerSelectsDragsTheFootprintAndConfirms) {
    SceneLoader::LoadSceneImmediate(2);
    Frames(2, kStep);
    GameManager* gm = GameManager::Get();
    TilemapManager* tm = TilemapManager::Get();
    ASSERT_TRUE(gm && tm && gm->ActionBar && gm->PlaceBuildingUI);
    auto finger = [](FingerPhase phase, Vector2 at) {
        Input::InjectTouch(1, phase, at);
        Frames(1, kStep);
    };
    auto touch = [&](Vector2 at) {
        finger(FingerPhase::Began, at);
        finger(FingerPhase::Ended, at);
        Frames(1, kStep);
    };
    WorkerUnit* worker = nullptr;
    for (const Ref<Unit>& u : gm->RegisteredUnits)
        if (auto* w = dynamic_cast<WorkerUnit*>(u.get()); w && w->HasTag("BlueUnit")) worker = w;
    ASSERT_TRUE(worker);
    BuildingActionSOPtr barracks = ActionCatalog::Building("barracks", "Blue");
    ASSERT_TRUE(barracks);
    const int wood = gm->WoodAmount, gold = gm->GoldAmount;
    ASSERT_GE(wood, barracks->WoodCost());
    ASSERT_GE(gold, barracks->GoldCost());

    const Vector2 workerAt(worker->transform().position());
    LookAt(workerAt);
    touch(ScreenOf(workerAt + Vector2{0.f, 0.45f}));
    ASSERT_EQ(gm->ActiveUnit.get(), worker);
    ActionButton* press = nullptr;
    for (const auto& b : gm->ActionBar->ActionButtons)
        if (b && b->unitName()->text == barracks->UnitName) press = b.get();
    ASSERT_TRUE(press);
    touch(Center(press->button()->screenRect()));
    ASSERT_TRUE(gm->m_PlacementProcess);
    PlacementProcess* placement = gm->m_PlacementProcess.get();

    std::optional<Vector2> free = FreeSpot(tm, *barracks, workerAt + Vector2{3.f, 0.f});
    ASSERT_TRUE(free);
    LookAt(*free);
    const Vector2 a = ScreenOf(*free + Vector2{-2.f, 1.f}), b = ScreenOf(*free);
    finger(FingerPhase::Began, a);
    for (int k = 1; k <= 5; ++k) finger(FingerPhase::Moved, a + (b - a) * (k / 5.f));
    finger(FingerPhase::Stationary, b);
    finger(FingerPhase::Ended, b);
    Frames(2, kStep);
    const Vector3 site = placement->outline()->transform().position();
    EXPECT_EQ(site, (Vector3{std::floor(free->x), std::floor(free->y), 0}))
        << "the footprint stays where the finger lifted";
    EXPECT_EQ(Painted(PlacementProcess::Footprint(*barracks, site)), std::make_pair(9, 0));

    touch(Center(gm->PlaceBuildingUI->confirmButton->screenRect()));
    EXPECT_FALSE(gm->m_PlacementProcess);
    EXPECT_EQ(gm->WoodAmount, wood - barracks->WoodCost());
    EXPECT_EQ(gm->GoldAmount, gold - barracks->GoldCost());
    int sites = 0;
    for (StructureUnit* s : Engine::Get().FindAllOfType<StructureUnit>())
        sites += s->IsUnderConstruction() && s->transform().position() == site;
    EXPECT_EQ(sites, 1);
}
