// The function bar and the options panel on a small fixture: select-all, idle workers to a
// site, back to the castle, the selection hint, pause, continue, retreat and the tick box.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Manager/EventCenter.h"
#include "UI/FunctionUI.h"
#include "UI/GameOptionUI.h"
#include "UI/OtherOptionUI.h"
#include "Unit/CastleUnit.h"
#include "Unit/TowerUnit.h"
#include "Unit/WorkerUnit.h"
#include "platform/Camera.h"
#include "platform/Debug.h"
#include "platform/SceneLoader.h"
#include "platform/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "support/UnitFixture.h"

using namespace cf;

namespace {

// Puts a FunctionUI on its own canvas on top of the unit fixture. The tests call its methods
// directly, as a button press would, and read the outcome from the manager and the camera. Members
// are protected because OptionsTest builds on the same set-up.
class FunctionBarTest : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        SceneObject* cam = SceneObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        // The start position differs from the castle positions used below, so a camera move is
        // visible in the result, and z = -10 lets a test see that the depth is kept.
        cam->transform().SetPosition({1.f, 2.f, -10.f});
        cam->AddComponent<Camera>();
        Canvas* canvas = Canvas::Create("HUD");
        ui = canvas->sceneObject()->AddComponent<FunctionUI>();
        ui->tip = Image::Create(canvas->rectTransform(), "Tip");
        // The hint starts hidden, so finding it active later proves that arming the selection
        // switched it on.
        ui->tip->sceneObject()->SetActive(false);
    }

    // Turns the manager's Ref handles into plain pointers, so a test can compare the whole group
    // with an expected list, order and duplicates included.
    std::vector<Unit*> Selected() const {
        std::vector<Unit*> out;
        for (const Ref<Unit>& r : manager->SelectedUnits) out.push_back(r.get());
        return out;
    }
    static Vector3 CameraAt() { return Camera::main()->transform().position(); }

    FunctionUI* ui = nullptr;
};

// Besides a and b, each unit made here fails one condition: it is a worker, stands on a tower, is
// a building, belongs to red or is dead. A broken filter therefore names the unit it let through.
TEST_F(FunctionBarTest, AllSelectionTakesOnlyTheCommandersLivingCombatUnitsEachOnce) {
    auto* a = MakeUnit<HumanoidUnit>("BlueUnit", {1, 1});
    auto* worker = MakeUnit<WorkerUnit>("BlueUnit", {2, 1});
    auto* archerOnTower = MakeUnit<HumanoidUnit>("BlueUnit", {3, 1});
    archerOnTower->sceneObject()->AddComponent<TowerUnit>();
    MakeUnit<CastleUnit>("BlueUnit", {5, 5})->IsCompleted = true;
    auto* foe = MakeUnit<HumanoidUnit>("RedUnit", {8, 8});
    auto* dead = MakeUnit<HumanoidUnit>("BlueUnit", {4, 1});
    auto* b = MakeUnit<HumanoidUnit>("BlueUnit", {6, 1});
    Frames(1);
    // The unit dies after it has been registered, so the registry still lists it and the selection
    // itself has to leave it out.
    dead->IsDead = true;
    // Enabled again without having left: the registry holds it twice.
    b->sceneObject()->SetActive(false);
    b->sceneObject()->SetActive(true);
    // The double entry is a precondition. Without it the checks that b is taken and logged once
    // would pass for a selection that does not look for duplicates.
    ASSERT_EQ(
        std::count(manager->RegisteredUnits.begin(), manager->RegisteredUnits.end(), Ref<Unit>(b)),
        2);
    // Makes the worker the single selection, marked as selected, so the call has something to
    // undo: both ActiveUnit and the worker's own flag must be off afterwards.
    manager->ActiveUnit = worker;
    worker->SelectedUnit();

    ui->AllSelection();
    // An exact comparison: b must appear once in spite of its two registry entries, and the order
    // must be a before b, the order in which they were made.
    EXPECT_EQ(Selected(), (std::vector<Unit*>{a, b}));
    EXPECT_FALSE(manager->ActiveUnit) << "the single selection is reset and stays unset";
    EXPECT_TRUE(a->isSelected);
    EXPECT_TRUE(b->isSelected);
    for (HumanoidUnit* u : std::vector<HumanoidUnit*>{worker, archerOnTower, foe, dead})
        EXPECT_FALSE(u->isSelected) << u->sceneObject()->name();
    EXPECT_TRUE(Debug::Contains("unit : " + a->sceneObject()->name()));
    // Counts whole lines equal to b's message. A second pass over b's duplicate entry would log it
    // again and give 2, even if the group itself held b once.
    EXPECT_EQ(std::count_if(
                  Debug::Lines().begin(), Debug::Lines().end(),
                  [&](const std::string& l) { return l == "unit : " + b->sceneObject()->name(); }),
              1);
}

TEST_F(FunctionBarTest, AllSelectionWithoutCombatUnitsResetsTheGroupAndSelectsNothing) {
    auto* soldier = MakeUnit<HumanoidUnit>("BlueUnit", {1, 1});
    auto* worker = MakeUnit<WorkerUnit>("BlueUnit", {2, 1});
    Frames(1);
    // Fills the group by hand with a unit that AllSelection would not take, so an empty group
    // afterwards means the old one was dropped and not merely left unfilled.
    manager->SelectedUnits.emplace_back(worker);
    worker->SelectedUnit();
    // With the soldier dead, the side has just a worker left, and no unit qualifies.
    soldier->IsDead = true;
    ui->AllSelection();
    EXPECT_TRUE(manager->SelectedUnits.empty());
    EXPECT_FALSE(worker->isSelected);
}

// The finished castle and the red site are made before the expected one, and another blue site
// after it. Taking the first building, the first unfinished one of either side or the last one
// would each give a wrong target.
TEST_F(FunctionBarTest, IdleWorkersGoToTheFirstUnfinishedBuildingOnly) {
    auto* done = MakeUnit<CastleUnit>("BlueUnit", {1, 8});
    done->IsCompleted = true;
    auto* foeSite = MakeUnit<CastleUnit>("RedUnit", {8, 1});
    auto* first = MakeUnit<CastleUnit>("BlueUnit", {5, 8});
    auto* second = MakeUnit<CastleUnit>("BlueUnit", {8, 8});
    auto* idleA = MakeUnit<WorkerUnit>("BlueUnit", {1, 1});
    auto* busy = MakeUnit<WorkerUnit>("BlueUnit", {2, 1});
    auto* idleB = MakeUnit<WorkerUnit>("BlueUnit", {3, 1});
    auto* foeWorker = MakeUnit<WorkerUnit>("RedUnit", {4, 1});
    Frames(1);
    // Any task other than None makes a worker busy, so this one must keep chopping.
    busy->UpdateWorkerTask(WorkerTask::Chopping);

    ui->CommandWorker();
    // Both idle workers share one site; they are not spread over the two open blue ones.
    for (WorkerUnit* w : {idleA, idleB}) {
        EXPECT_EQ(w->currentTask, WorkerTask::Building);
        EXPECT_EQ(w->Target.get(), first);
    }
    EXPECT_EQ(busy->currentTask, WorkerTask::Chopping);
    EXPECT_EQ(foeWorker->currentTask, WorkerTask::None);
    EXPECT_EQ(foeWorker->Target.get(), nullptr);
    (void)foeSite;
    (void)second;
}

TEST_F(FunctionBarTest, IdleWorkersStayPutWhenEveryBuildingIsComplete) {
    auto* castle = MakeUnit<CastleUnit>("BlueUnit", {5, 8});
    // The one building is complete, so there is no site to send the worker to, and both its task
    // and its target must stay unset.
    castle->IsCompleted = true;
    auto* idle = MakeUnit<WorkerUnit>("BlueUnit", {1, 1});
    Frames(1);
    ui->CommandWorker();
    EXPECT_EQ(idle->currentTask, WorkerTask::None);
    EXPECT_EQ(idle->Target.get(), nullptr);
}

TEST_F(FunctionBarTest, BackToHomeCentresOnTheCastleAndStaysPutAfterItFell) {
    // Red's castle is made first, so a search that ignores the side would centre on (9, 9) instead
    // of (4, 6).
    auto* foeCastle = MakeUnit<CastleUnit>("RedUnit", {9, 9});
    auto* castle = MakeUnit<CastleUnit>("BlueUnit", {4, 6});
    Frames(1);
    (void)foeCastle;
    ui->BackToHome();
    // x and y come from the castle while z stays at the camera's own -10; taking over the castle's
    // z as well would fail here.
    EXPECT_EQ(CameraAt(), (Vector3{4.f, 6.f, -10.f}));

    // Moves the camera off the castle, so a wrong jump back to (4, 6) can be told from staying
    // put.
    Camera::main()->transform().SetPosition({7.f, 3.f, -10.f});
    // The castle is lost in two stages: first marked dead with its object still in the scene, then
    // destroyed. BackToHome must leave the camera alone in both.
    castle->IsDead = true;
    ui->BackToHome();
    EXPECT_EQ(CameraAt(), (Vector3{7.f, 3.f, -10.f})) << "a fallen castle is no home";
    Destroy(castle->sceneObject());
    Frames(1);
    ui->BackToHome();
    EXPECT_EQ(CameraAt(), (Vector3{7.f, 3.f, -10.f}));
}

TEST_F(FunctionBarTest, TheHintShowsWhileRectangleSelectionIsArmed) {
    Frames(1);
    ui->MultiplySelection();
    EXPECT_TRUE(manager->IsDrawing);
    EXPECT_TRUE(ui->tip->sceneObject()->activeFlag());
    // Raises the event by hand in place of a real drag of the pointer; the hint must go off
    // through its listener.
    manager->onSelectionFinished.Invoke();
    EXPECT_FALSE(ui->tip->sceneObject()->activeFlag());
    // Arming a second time shows that the hint can come back after it has been hidden once.
    ui->MultiplySelection();
    EXPECT_TRUE(ui->tip->sceneObject()->activeFlag());
}

// Adds two music tracks and the options panel to the function bar, since pausing starts at the bar
// and goes on in the panel.
class OptionsTest : public FunctionBarTest {
protected:
    void SetUp() override {
        FunctionBarTest::SetUp();
        SceneObject* audio = SceneObject::FindByTag(AudioManager::kClassName);
        for (int i = 0; i < 2; ++i) {
            SceneObject* child = SceneObject::Create("BGM " + std::to_string(i));
            child->transform().SetParent(&audio->transform(), false);
            auto* source = child->AddComponent<AudioSource>();
            // The samples are all zero, so the tracks are silent; the tests ask whether a source
            // is playing, not what is heard.
            source->clip = AudioClip::FromSamples("bgm" + std::to_string(i),
                                                  std::vector<float>(44100, 0.f), 1);
            // Looping keeps a started track playing however many frames a test runs, so a stopped
            // track means that something stopped it.
            source->SetLoop(true);
            audio->GetComponent<AudioManager>()->BGM.emplace_back(source);
        }
        options = SceneObject::Create("OptionsUI");
        panel = options->AddComponent<GameOptionUI>();
        manager->OptionsUI = options;
        // The panel is hidden before the first frame, so it is PauseGame that brings it up.
        options->SetActive(false);
        Frames(1);
    }
    static bool Playing(int bgm) {
        return AudioManager::Get()->BGM[static_cast<size_t>(bgm)]->isPlaying();
    }

    SceneObject* options = nullptr;
    GameOptionUI* panel = nullptr;
};

TEST_F(OptionsTest, PauseStopsTimeAndContinueResumesIt) {
    ui->PauseGame();
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_TRUE(options->activeFlag());
    const float before = Time::time();
    Frames(10);
    // Exact equality is right here: at scale 0 each of the ten frames adds nothing to the game
    // time.
    EXPECT_EQ(Time::time(), before);
    panel->Continue();
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_FALSE(options->activeFlag());
    Frames(10);
    EXPECT_GT(Time::time(), before);
}

TEST_F(OptionsTest, RetreatWhilePausedLoadsTheSetUpSceneAtNormalSpeedWithTheMenuMusic) {
    int setUpBuilt = 0;
    // Registers the target scene with a builder that counts its runs, so the test can tell that
    // the scene was really built, and built once.
    SceneLoader::RegisterScene({1, GameOptionUI::kSetUpScene, [&] { ++setUpBuilt; }, {}});
    // Track 1 plays before the retreat, so the switch to track 0 shows as one stopping and the
    // other starting.
    AudioManager::Get()->PlayBGM(1);
    int heard = 0;
    EventCenter::Instance().AddEventListener("CheckGameEnded", Action<>::From([&] { ++heard; }));
    ui->PauseGame();
    panel->Retreat();
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_FALSE(Playing(1));
    EXPECT_TRUE(Playing(0));
    EXPECT_FALSE(options->activeFlag());
    // Raised before the next frame, while the new scene is not yet built, so the listener must
    // have been removed by Retreat itself.
    EventCenter::Instance().EventTrigger("CheckGameEnded");
    EXPECT_EQ(heard, 0) << "the match's listeners are cleared";
    Frames(1);
    EXPECT_EQ(setUpBuilt, 1);
    EXPECT_EQ(SceneLoader::ActiveScene().name, GameOptionUI::kSetUpScene);
    // Checked again after the load, because the pause must not come back with the new scene.
    EXPECT_EQ(Time::timeScale(), 1.f);
}

TEST_F(OptionsTest, TheTickFlipsWithASoundEachPress) {
    SceneObject* box = SceneObject::Create("Box");
    auto* other = box->AddComponent<OtherOptionUI>();
    other->Tick = SceneObject::Create("Tick");
    // Plays add up over time, so the test compares with the count before the presses.
    const int before = PlaysOf(OtherOptionUI::kTickSound);
    // A new object is active, so the first press hides the tick and the second shows it again.
    other->PutTick();
    EXPECT_FALSE(other->Tick->activeFlag());
    other->PutTick();
    EXPECT_TRUE(other->Tick->activeFlag());
    EXPECT_EQ(PlaysOf(OtherOptionUI::kTickSound), before + 2);
}

}  // namespace
