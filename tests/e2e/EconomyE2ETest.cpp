// A headless match as a player runs its economy: a tap on a worker, a tap on a resource, and the
// worker goes on by itself. For a tree the test follows every swing (the tree shakes on each),
// the fall, the walk to the nearest castle, the counter, the production label and the next free
// tree; the same for a sheep (meat) and a gold mine (gold or crystal).
#include <gtest/gtest.h>

#include <string>

#include "Actions/ActionCatalog.h"
#include "Manager/GameManager.h"
#include "Manager/ResourcePopUp.h"
#include "Manager/TilemapManager.h"
#include "Object/Pointer.h"
#include "Unit/CastleUnit.h"
#include "Unit/GoldMinerUnit.h"
#include "Unit/SheepUnit.h"
#include "Unit/StructureCatalog.h"
#include "Unit/TreeUnit.h"
#include "Unit/UnitCatalog.h"
#include "Unit/UnitStats.h"
#include "Unit/WorkerUnit.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/CapsuleCollider.h"
#include "platform/Grid.h"
#include "platform/Input.h"
#include "platform/PhysicsLayers.h"
#include "platform/SceneObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/Tile.h"
#include "platform/Tilemap.h"
#include "platform/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "support/EngineFixture.h"
#include "support/GrassField.h"

using namespace cf;

namespace {

// Plays a worker's economy through injected mouse taps and stepped frames, and compares what the
// worker carries with what GameManager counts and shows. SetUp loads the catalogs, then builds the
// field, the controller, two castles and one worker. A test adds its own resources, selects the
// worker, taps a resource and from then on only watches. The order of the taps matters: the second
// is an order to the unit the first one selected.
class EconomyE2ETest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The catalogs are static and outlive a fixture, so loading starts from an empty one. A
        // failed ASSERT in SetUp makes GoogleTest skip the test body.
        UnitCatalog::Clear();
        std::string error;
        ASSERT_TRUE(UnitCatalog::LoadAll(&error)) << error;
        RecipePtr marker = Pointer::LoadTemplate(&error);
        ASSERT_TRUE(marker) << error;
        ASSERT_TRUE(StructureCatalog::LoadAll(&error)) << error;
        // The action assets get at structures through the function passed here, so the structure
        // catalog has to be loaded first.
        ASSERT_TRUE(ActionCatalog::LoadAll(&StructureCatalog::Template, &error)) << error;
        mineTemplate = GoldMinerUnit::LoadTemplate(&error);
        ASSERT_TRUE(mineTemplate) << error;

        camera = GrassField::MakeCamera({12.f, 8.f}, 8.f);
        GrassField::MakeField(24, 16);
        manager = GrassField::MakeController(marker);
        manager->WoodCollection = ResourcePopUp::Template(ResourceType::wood);
        manager->MeatCollection = ResourcePopUp::Template(ResourceType::meat);
        manager->GoldCollection = ResourcePopUp::Template(ResourceType::gold);
        manager->CrystalCollection = ResourcePopUp::Template(ResourceType::crystal);
        auto* canvas = Canvas::Create("HUD");
        // The labels start empty, which LabelFigure reads as -1, so a figure found later was
        // written during the match. Crystal has a counter but no label here; a crystal load leaves
        // the gold label at 0.
        manager->WoodProduction = Text::Create(canvas->rectTransform(), "WoodProduction", "", 30);
        manager->MeatProduction = Text::Create(canvas->rectTransform(), "MeatProduction", "", 30);
        manager->GoldProduction = Text::Create(canvas->rectTransform(), "GoldProduction", "", 30);

        nearCastle = MakeCastle({12.f, 6.f});
        MakeCastle({22.f, 14.f});  // farther from everything the worker does
        worker = Clone(UnitCatalog::Template("worker", "Blue"), Vector3(11.f, 4.f, 0))
                     ->GetComponent<WorkerUnit>();
        Frames(2);
    }
    void TearDown() override {
        StructureCatalog::Clear();
        UnitCatalog::Clear();
        EngineTest::TearDown();
    }

    // The commander's castle as the match makes it, kept from producing by itself so that the
    // counters move only with the worker's loads.
    CastleUnit* MakeCastle(Vector2 at) {
        SceneObject* g =
            Clone(StructureCatalog::Template("castle", "Blue"), Vector3(at.x, at.y, 0));
        auto* castle = g ? g->GetComponent<CastleUnit>() : nullptr;
        EXPECT_NE(castle, nullptr);
        if (castle) castle->ProductionFrequency = 1e6f;
        return castle;
    }

    // Press and release fall in separate frames, so the game sees the button down in one and up in
    // the next. The mouse is moved first, so the pointer is already there.
    void Tap(Vector2 world) {
        Vector3 s = camera->WorldToScreenPoint(Vector3(world.x, world.y, 0));
        Vector2 screen{s.x, s.y};
        Input::InjectMouseMove(screen);
        Input::InjectMouseButton(0, true, screen);
        Frames(1);
        Input::InjectMouseButton(0, false, screen);
        Frames(1);
    }
    // A tap has to land on the collider, so the aim is the capsule's centre: position plus offset,
    // with no scale or rotation applied. Without a capsule it is the position itself.
    static Vector2 Body(const Unit* u) {
        auto* capsule = u->GetComponent<CapsuleCollider>();
        return Vector2(u->transform().position()) + (capsule ? capsule->offset() : Vector2{});
    }
    // The condition is tested before each frame and once more after the last, so one that already
    // holds costs no frame. Time is counted as 0.02 s a frame, not read from the clock: 3 s means
    // about 150 frames.
    template <class Fn>
    static bool RunUntil(Fn done, float seconds) {
        for (float t = 0; t < seconds; t += 0.02f) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    // The figure in a production label ("木材产量:250/分钟" gives 250).
    static int LabelFigure(const Text* label) {
        // The offsets are in bytes and the colon is one byte, so the number starts at colon + 1
        // and ends before the slash. A label lacking either mark gives -1; text between them that
        // is no number makes stoi throw.
        const std::string& t = label->text;
        size_t colon = t.find(':');
        size_t slash = t.find("/分钟");
        if (colon == std::string::npos || slash == std::string::npos) return -1;
        return std::stoi(t.substr(colon + 1, slash - colon - 1));
    }
    void SelectTheWorker() {
        Tap(Body(worker));
        ASSERT_EQ(manager->ActiveUnit.get(), worker);
        EXPECT_TRUE(worker->TaskUI->activeFlag()) << "the task icon shows on selection";
    }

    Camera* camera = nullptr;
    GameManager* manager = nullptr;
    WorkerUnit* worker = nullptr;
    CastleUnit* nearCastle = nullptr;
    RecipePtr mineTemplate;
};

}  // namespace

TEST_F(EconomyE2ETest, AWorkerFellsATreeDeliversTheWoodAndGoesOnToTheNextFreeTree) {
    auto* tree =
        Clone(UnitCatalog::Template("tree", ""), Vector3(6.f, 10.f, 0))->GetComponent<TreeUnit>();
    // About 2.2 units from the first tree, where the third is about 7.1; it is also the nearer one
    // measured from the castle (9.2 against 14.2).
    auto* next =
        Clone(UnitCatalog::Template("tree", ""), Vector3(5.f, 12.f, 0))->GetComponent<TreeUnit>();
    Clone(UnitCatalog::Template("tree", ""), Vector3(1.f, 15.f, 0));  // farther
    Frames(2);
    SelectTheWorker();
    Tap(Body(tree));
    EXPECT_EQ(worker->currentTask, WorkerTask::Chopping);
    EXPECT_EQ(tree->worker.get(), worker);
    EXPECT_FALSE(manager->ActiveUnit) << "a task clears the selection";

    // Every swing that lands shakes the tree: its health drops by the blow and "Shake" is set.
    UnitStats* health = tree->stats();
    int swings = 0, shakes = 0, last = health->CurrentHealth;
    Animator* treeAnim = tree->anim();
    ASSERT_NE(treeAnim, nullptr);
    // The Ref tells when the tree object is gone, which the raw pointer cannot; the loop asks it
    // before it reads IsDead.
    Ref<TreeUnit> alive(tree);
    while (alive && !tree->IsDead && Time::time() < 60.f) {
        Frames(1);
        // A blow is noticed as a drop in health between two frames. The shake's trigger may still
        // be pending, or the animator may already have used it up to enter the state, so either
        // counts.
        if (health->CurrentHealth < last) {
            ++swings;
            last = health->CurrentHealth;
            if (treeAnim->GetTrigger("Shake") || treeAnim->GetCurrentStateName() == "Shake")
                ++shakes;
        }
    }
    ASSERT_TRUE(tree->IsDead) << "the tree still stands; health " << health->CurrentHealth;
    EXPECT_GE(swings, 2);
    EXPECT_EQ(shakes, swings);

    ASSERT_TRUE(RunUntil([&] { return worker->currentTask == WorkerTask::Trasporting; }, 3.f));
    // From the felled tree at (6, 10) this castle is about 7.2 units away and the other about
    // 16.5.
    EXPECT_EQ(worker->Target.get(), nearCastle);
    EXPECT_EQ(worker->ShownLoad(), worker->WoodIcon);
    const int load = worker->woodCount;
    EXPECT_TRUE(load == 150 || load == 200 || load == 250 || load == 300) << load;
    const int before = manager->WoodAmount;
    // The wait ends at the first change of the counter, so the next check holds only if the whole
    // load is added at once: a load of 200 must take 1000 straight to 1200.
    ASSERT_TRUE(RunUntil([&] { return manager->WoodAmount != before; }, 20.f));
    EXPECT_EQ(manager->WoodAmount, before + load);
    EXPECT_EQ(LabelFigure(manager->WoodProduction.get()), load) << manager->WoodProduction->text;
    EXPECT_FALSE(worker->ShownLoad());

    // By itself, to the nearest free tree.
    EXPECT_EQ(worker->currentTask, WorkerTask::Chopping);
    Frames(3);
    EXPECT_EQ(worker->Target.get(), next);
    EXPECT_EQ(next->worker.get(), worker);
    ASSERT_TRUE(RunUntil(
        [&] { return next->stats()->CurrentHealth < next->stats()->GetMaxHealthValue(); }, 20.f))
        << "the worker never swung at the next tree";
}

TEST_F(EconomyE2ETest, AWorkerKillsASheepDeliversTheMeatAndGoesOnToTheNextSheep) {
    auto* sheep = Clone(UnitCatalog::Template("sheep", ""), Vector3(16.f, 11.f, 0))
                      ->GetComponent<SheepUnit>();
    auto* next = Clone(UnitCatalog::Template("sheep", ""), Vector3(17.f, 13.f, 0))
                     ->GetComponent<SheepUnit>();
    Frames(2);
    SelectTheWorker();
    Tap(Body(sheep));
    EXPECT_EQ(worker->currentTask, WorkerTask::Killing);
    EXPECT_EQ(sheep->Target.get(), worker);
    ASSERT_TRUE(RunUntil([&] { return sheep->IsDead; }, 60.f));
    // Taken in the first frame that shows the death; with the 3 s limit on the wait below, the
    // load must appear between 1.5 and about 3 s after it.
    const float died = Time::time();
    ASSERT_TRUE(RunUntil([&] { return worker->currentTask == WorkerTask::Trasporting; }, 3.f));
    EXPECT_GE(Time::time() - died, 1.5f) << "the meat comes 1.5 s after the death";
    EXPECT_EQ(worker->ShownLoad(), worker->MeatIcon);
    const int load = worker->meatCount;
    EXPECT_TRUE(load == 100 || load == 150 || load == 200) << load;
    const int before = manager->MeatAmount;
    ASSERT_TRUE(RunUntil([&] { return manager->MeatAmount != before; }, 20.f));
    EXPECT_EQ(manager->MeatAmount, before + load);
    EXPECT_EQ(LabelFigure(manager->MeatProduction.get()), load) << manager->MeatProduction->text;
    EXPECT_EQ(worker->currentTask, WorkerTask::Killing);
    Frames(3);
    EXPECT_EQ(worker->Target.get(), next);
}

TEST_F(EconomyE2ETest, AWorkerGoesIntoAMineComesOutWithGoldDeliversItAndGoesBack) {
    SceneObject* mineObj = Clone(mineTemplate, Vector3(18.f, 2.f, 0));
    auto* mine = mineObj->GetComponent<GoldMinerUnit>();
    Frames(2);
    SelectTheWorker();
    Tap(Body(mine));
    EXPECT_EQ(worker->currentTask, WorkerTask::Mining);
    // A worker inside the mine has its whole object switched off, so the active flag tells when it
    // goes in and when it comes out.
    ASSERT_TRUE(RunUntil([&] { return !worker->sceneObject()->activeFlag(); }, 20.f))
        << "the worker never went in";
    // About 0.8 s at the 0.02 s a frame that RunUntil counts: the mine must show its working
    // picture while the worker is still inside.
    Frames(40);
    EXPECT_EQ(mine->sr()->sprite, mine->ProductionImage);
    ASSERT_TRUE(RunUntil([&] { return worker->sceneObject()->activeFlag(); }, 12.f));
    EXPECT_EQ(worker->currentTask, WorkerTask::Trasporting);
    // The mine may give either, so the test reads from the worker which one it got and follows
    // that counter, held by reference so that the wait sees it change.
    const bool crystal = worker->IsDiggedCrystal;
    const int load = crystal ? worker->crystalCount : worker->goldCount;
    int& counter = crystal ? manager->CrystalAmount : manager->GoldAmount;
    const int before = counter;
    ASSERT_TRUE(RunUntil([&] { return counter != before; }, 20.f));
    EXPECT_EQ(counter, before + load);
    EXPECT_EQ(LabelFigure(manager->GoldProduction.get()), crystal ? 0 : load);
    EXPECT_EQ(worker->currentTask, WorkerTask::Mining);
    Frames(3);
    EXPECT_EQ(worker->Target.get(), mine) << "back to the mine it came from";
    ASSERT_TRUE(RunUntil([&] { return !worker->sceneObject()->activeFlag(); }, 20.f))
        << "the worker never went in again";
    int registered = 0;
    for (const Ref<Unit>& u : manager->RegisteredUnits) registered += u.get() == worker;
    EXPECT_EQ(registered, 0) << "inside a mine, off the registry";
}
