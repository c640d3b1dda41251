// A building put down in a headless match the way a player does it, with injected pointer
// input only: tap a worker, press its barracks button, drag the footprint across the map (red
// over a tree, over water and outside the building area, green on free building area), press
// the panel's confirm button; then send the worker to the site and watch it build.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Actions/ActionCatalog.h"
#include "Manager/EventCenter.h"
#include "Manager/GameManager.h"
#include "Manager/TilemapManager.h"
#include "Scenes/SceneRegistry.h"
#include "UI/ActionBar.h"
#include "UI/ActionButton.h"
#include "UI/AmountText.h"
#include "UI/PlaceBuildingUI.h"
#include "UI/ResourcesUI.h"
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

TEST_F(PlacementE2ETest, AWorkerPlacesABarracksWithThePointerAndBuildsIt) {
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
}
