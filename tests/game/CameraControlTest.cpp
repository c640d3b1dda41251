/*
 * Exercises a camera controller that pans by finger or by right-button drag, together with the
 * bounds object that clamps where the camera may go. The fixture builds a camera, a bounds box and
 * a controller, and a small driver component steps the controller inside the engine's frame. The
 * panning tests inject input, run one 0.02 s frame and read the camera's position, while the last
 * two tests call the bounds directly. With a pan speed of 5, ten pixels of travel make 10 x 5 x
 * 0.02 = 1 world unit, against the direction of the drag.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Object/CameraBounds.h"
#include "Object/CameraController.h"
#include "platform/BoxCollider.h"
#include "platform/Camera.h"
#include "platform/SceneObject.h"
#include "platform/Input.h"
#include "platform/Time.h"
#include "support/EngineFixture.h"

using namespace cf;

namespace {

// Steps the controller inside the frame, as the match controller does.
class ControllerDriver : public Component {
public:
    // Not owned. Update dereferences it without a check, so it must be set before the first frame
    // runs; SetUp does so in the statement that adds the component.
    CameraController* controller = nullptr;

protected:
    void Update() override { controller->Update(); }
};

class CameraControlTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetSize(1920, 1080);  // the view is 2w x 2h = 17.78 x 10 world units
        SceneObject* cam = SceneObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        camera = cam->AddComponent<Camera>();
        camera->orthographicSize = 5.f;
        // The clamping tests expect this z of -10 back, whatever z they pass in.
        cam->transform().SetPosition({0, 0, -10});
        bounds = MakeBounds({0, 0}, {100, 60});
        // The arguments are pan speed, zoom speed, smallest zoom, largest zoom and bounds, in that
        // order.
        controller = std::make_unique<CameraController>(5.f, 1.f, 2.f, 8.f, bounds);
        SceneObject::Create("Driver")->AddComponent<ControllerDriver>()->controller =
            controller.get();
    }

    // The box is centred on the position: {0, 0} with a size of 100 x 60 spans x -50..50 and y
    // -30..30. A test may make a second one; the controller keeps the bounds from SetUp.
    static CameraBounds* MakeBounds(Vector3 position, Vector2 size) {
        SceneObject* obj = SceneObject::Create("CameraBounds");
        obj->transform().SetPosition(position);
        obj->AddComponent<BoxCollider>()->SetSize(size);
        return obj->AddComponent<CameraBounds>();
    }

    Vector3 CameraAt() const { return camera->transform().position(); }
    void PlaceCamera(Vector3 p) { camera->transform().SetPosition(p); }

    // One frame of 0.02 s with these events.
    void Frame(const std::function<void()>& inject = {}) {
        // Events go in before the frame, so the controller meets them in that same frame. Without
        // a callback the frame brings no new events.
        if (inject) inject();
        Frames(1, 0.02f);
    }
    static void Finger(int id, FingerPhase phase, float x, float y) {
        Input::InjectTouch(id, phase, {x, y});
    }
    static void Right(bool pressed, float x, float y) {
        Input::InjectMouseButton(1, pressed, {x, y});
    }

    Camera* camera = nullptr;
    CameraBounds* bounds = nullptr;
    // The driver holds a raw pointer to this object, so replacing it in mid-test would leave the
    // driver calling a destroyed controller.
    std::unique_ptr<CameraController> controller;
};

// x and y are sums and products of floats and get a tolerance; z should pass through unchanged, so
// it is held to float equality.
void ExpectAt(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

}  // namespace

TEST_F(CameraControlTest, TheConstructorStoresItsValues) {
    EXPECT_FLOAT_EQ(controller->PanSpeed, 5.f);
    EXPECT_FLOAT_EQ(controller->ZoomSpeed, 1.f);
    EXPECT_FLOAT_EQ(controller->MinZoom, 2.f);
    EXPECT_FLOAT_EQ(controller->MaxZoom, 8.f);
    EXPECT_EQ(controller->CameraBounds.get(), bounds);
    EXPECT_FALSE(controller->isPanning);
    EXPECT_FALSE(controller->isDragging);
}

TEST_F(CameraControlTest, AFingerTenPixelsRightInOneFrameMovesTheCameraOneUnitLeft) {
    Frame([] { Finger(4, FingerPhase::Began, 500, 300); });
    EXPECT_TRUE(controller->isPanning);
    EXPECT_EQ(controller->panFingerId, 4);
    ExpectAt(CameraAt(), {0, 0, -10});
    Frame([] { Finger(4, FingerPhase::Moved, 510, 300); });
    ExpectAt(CameraAt(), {-1, 0, -10});  // 10 px x 5 x 0.02 s
    // Screen y falls by 10, so the camera rises by one unit: the pan runs against the finger on
    // both axes.
    Frame([] { Finger(4, FingerPhase::Moved, 510, 290); });
    ExpectAt(CameraAt(), {-1, 1, -10});
    Frame();  // a resting finger pans nothing
    ExpectAt(CameraAt(), {-1, 1, -10});
    Frame([] { Finger(4, FingerPhase::Ended, 510, 290); });
    EXPECT_FALSE(controller->isPanning);
}

TEST_F(CameraControlTest, ARightButtonDragPansAndStopsOnRelease) {
    Frame([] { Right(true, 100, 100); });
    EXPECT_TRUE(controller->isDragging);
    // 20 px to the right and 10 px down give x -2 and y +1.
    Frame([] { Input::InjectMouseMove({120, 90}); });
    ExpectAt(CameraAt(), {-2, 1, -10});
    // The pointer travelled another 10 px by the time of the release. That stretch must not pan,
    // or x would become -3.
    Frame([] { Right(false, 130, 90); });
    EXPECT_FALSE(controller->isDragging);
    ExpectAt(CameraAt(), {-2, 1, -10});
    Frame([] { Input::InjectMouseMove({300, 300}); });
    ExpectAt(CameraAt(), {-2, 1, -10});
    // The left button pans nothing.
    Frame([] { Input::InjectMouseButton(0, true, {300, 300}); });
    Frame([] { Input::InjectMouseMove({400, 300}); });
    ExpectAt(CameraAt(), {-2, 1, -10});
}

TEST_F(CameraControlTest, TwoFingersPanNothingAndOnlyThePanningFingerResumes) {
    // The panning finger stays: its first move pans by all it travelled since its last
    // handled step.
    Frame([] { Finger(1, FingerPhase::Began, 500, 500); });
    Frame([] { Finger(2, FingerPhase::Began, 800, 500); });
    // Finger 1 moves 20 px here while two fingers are down. The pan is held back, but its last
    // handled position stays at x 500.
    Frame([] {
        Finger(1, FingerPhase::Moved, 520, 500);
        Finger(2, FingerPhase::Moved, 700, 400);
    });
    ExpectAt(CameraAt(), {0, 0, -10});
    Frame([] { Finger(2, FingerPhase::Ended, 700, 400); });
    ExpectAt(CameraAt(), {0, 0, -10});
    Frame([] { Finger(1, FingerPhase::Moved, 530, 500); });
    ExpectAt(CameraAt(), {-3, 0, -10});  // 30 px since it began
    Frame([] { Finger(1, FingerPhase::Ended, 530, 500); });

    // The other finger stays: it did not start the pan and pans nothing.
    PlaceCamera({0, 0, -10});
    Frame([] { Finger(5, FingerPhase::Began, 500, 500); });
    Frame([] { Finger(6, FingerPhase::Began, 800, 500); });
    // The finger that started the pan lifts first, so the long moves of finger 6 that follow must
    // leave the camera alone.
    Frame([] { Finger(5, FingerPhase::Ended, 500, 500); });
    Frame([] { Finger(6, FingerPhase::Moved, 900, 600); });
    Frame([] { Finger(6, FingerPhase::Moved, 950, 650); });
    ExpectAt(CameraAt(), {0, 0, -10});
}

TEST_F(CameraControlTest, PanningStopsWhileTheGameIsPaused) {
    Frame([] { Right(true, 100, 100); });
    Time::SetTimeScale(0.f);
    // At time scale 0 the 200 px are multiplied by a zero time step, yet the pointer position is
    // still taken over. After the pause only the 10 px from 300 to 310 count; otherwise the camera
    // would jump by 21 units.
    Frame([] { Input::InjectMouseMove({300, 100}); });
    ExpectAt(CameraAt(), {0, 0, -10});
    Time::SetTimeScale(1.f);
    Frame([] { Input::InjectMouseMove({310, 100}); });
    ExpectAt(CameraAt(), {-1, 0, -10});
}

TEST_F(CameraControlTest, APanIsClampedToTheBounds) {
    // Bounds 100 x 60 about the origin, view half-size 8.889 x 5: the centre stays within
    // x -41.11..41.11 and y -25..25.
    const float w = 5.f * 1920.f / 1080.f;
    PlaceCamera({40, 0, -10});
    Frame([] { Right(true, 1000, 500); });
    Frame([] { Input::InjectMouseMove({900, 200}); });  // would go to x 50, y 30
    ExpectAt(CameraAt(), {50 - w, 25, -10});
    // The frame's clamp also leaves its limits in the fields of the bounds, for example maxY = 30
    // - 5 = 25.
    EXPECT_FLOAT_EQ(bounds->maxX, 50 - w);
    EXPECT_FLOAT_EQ(bounds->minX, -50 + w);
    EXPECT_FLOAT_EQ(bounds->maxY, 25);
    EXPECT_FLOAT_EQ(bounds->minY, -25);
}

TEST_F(CameraControlTest, ClampingKeepsTheCamerasZAndFollowsTheWorldBox) {
    const float w = 5.f * 1920.f / 1080.f;
    ExpectAt(bounds->GetClampedPosition({1000, 3, 42}), {50 - w, 3, -10});
    ExpectAt(bounds->GetClampedPosition({-1000, -1000, 0}), {-50 + w, -25, -10});
    ExpectAt(bounds->GetClampedPosition({1, 2, 0}), {1, 2, -10});

    // The collider's world box: its object's position, scale and the collider's offset.
    SceneObject* obj = bounds->sceneObject();
    // The box changes with no frame in between, so the clamp has to work from the current box and
    // not from limits computed earlier.
    obj->transform().SetPosition({100, 50, 0});
    obj->transform().SetLocalScale({2, 1, 1});
    obj->GetComponent<BoxCollider>()->SetOffset({5, 0});
    // Centre x 100 + 2 * 5 = 110, half-width 100, half-height 30.
    ExpectAt(bounds->GetClampedPosition({1000, 1000, 0}), {210 - w, 75, -10});
    // Lower limits: x is 110 - 100 = 10 plus the half-view, y is 50 - 30 + 5 = 25.
    ExpectAt(bounds->GetClampedPosition({-1000, -1000, 0}), {10 + w, 25, -10});

    // A square window: the limits follow the new aspect at once.
    Screen::SetSize(1000, 1000);
    // At aspect 1 the half-width of the view is 5, so x ends at 210 - 5 = 205.
    ExpectAt(bounds->GetClampedPosition({1000, 1000, 0}), {205, 75, -10});
}

TEST_F(CameraControlTest, AnAreaNarrowerThanTheViewPinsToOneSide) {
    // Bounds 10 x 6 about the origin against a view of 17.78 x 10:
    // minX = -5 + 8.889 = 3.889 > maxX = -3.889, minY = -3 + 5 = 2 > maxY = -2.
    CameraBounds* narrow = MakeBounds({0, 0}, {10, 6});
    const float w = 5.f * 1920.f / 1080.f;
    const float minX = -5 + w, maxX = 5 - w;
    struct Case {
        float target;
        float x;
        float y;
    };
    // With crossed limits the lower one is tested first: a target below min gives min, otherwise a
    // target above max gives max. So y 1.99 gives 2 but y 2 gives -2, and x jumps from 3.889 to
    // -3.889 once the target reaches minX. Testing max first would turn the result for 0 around.
    const Case cases[] = {
        {-100.f, minX, 2.f}, {0.f, minX, 2.f},   {1.99f, minX, 2.f},  {2.f, minX, -2.f},
        {3.88f, minX, -2.f}, {minX, maxX, -2.f}, {100.f, maxX, -2.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        ExpectAt(narrow->GetClampedPosition({c.target, c.target, 7}), {c.x, c.y, -10});
    }
    EXPECT_FLOAT_EQ(narrow->minX, minX);
    EXPECT_FLOAT_EQ(narrow->maxX, maxX);
    EXPECT_FLOAT_EQ(narrow->minY, 2.f);
    EXPECT_FLOAT_EQ(narrow->maxY, -2.f);
}
