/*
 * Starts tweens on new scene objects, steps the engine by a counted number of frames and compares
 * the value reached with one worked out by hand. Frames takes 0.02 s steps unless given another
 * length, so 25 frames are half a second and a one-second tween ends on frame 50. Where a halfway
 * value is checked, the ease is set to linear or to a known curve. Nothing moves between the
 * frames: values and callbacks change while the engine steps.
 */
#include <gtest/gtest.h>

#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "support/EngineFixture.h"

using namespace cf;

class TweenTest : public EngineTest {};

TEST_F(TweenTest, EasingsHitTheirKnownPoints) {
    struct Row {
        Ease e;
        float t, v;
    };
    for (auto r : {Row{Ease::Linear, 0.25f, 0.25f}, Row{Ease::InQuad, 0.5f, 0.25f},
                   Row{Ease::OutQuad, 0.5f, 0.75f}, Row{Ease::OutBack, 1.f, 1.f},
                   Row{Ease::OutBack, 0.f, 0.f}}) {
        EXPECT_NEAR(EaseValue(r.e, r.t), r.v, 1e-5f);
    }
    EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.f);  // overshoots before settling
}

TEST_F(TweenTest, MoveCompletesOnTimeAndCallsBack) {
    auto* g = SceneObject::Create("g");
    int updates = 0, done = 0;
    MoveTo(g->transform(), {10, 0, 0}, 1.f)
        ->WithEase(Ease::Linear)
        ->EachStep([&] { ++updates; })
        ->WhenDone([&] { ++done; });
    Frames(25);  // 0.5 s
    EXPECT_NEAR(g->transform().position().x, 5.f, 1e-3f);
    Frames(25);
    EXPECT_NEAR(g->transform().position().x, 10.f, 1e-4f);
    EXPECT_EQ(done, 1);
    // The step callback runs once a frame, the finishing frame included: 1 s / 0.02 s = 50.
    EXPECT_EQ(updates, 50);
    Frames(5);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, TimeScaleZeroHoldsTweens) {
    auto* g = SceneObject::Create("g");
    MoveTo(g->transform(), {10, 0, 0}, 1.f)->WithEase(Ease::Linear);
    Frames(10);
    float x = g->transform().position().x;
    Time::SetTimeScale(0);
    // Two seconds of frames, twice the tween's length, would finish the move if it ran on unscaled
    // time.
    Frames(100);
    EXPECT_FLOAT_EQ(g->transform().position().x, x);
}

TEST_F(TweenTest, YoyoLoopsReturnToStart) {
    auto* g = SceneObject::Create("g");
    // Two loops mean two passes of 0.5 s: 1 to 2, then 2 back to 1.
    ScaleTo(g->transform(), 2.f, 0.5f)->WithEase(Ease::Linear)->WithLoops(2, LoopType::Yoyo);
    Frames(25);
    EXPECT_NEAR(g->transform().localScale().x, 2.f, 1e-3f);
    Frames(25);
    EXPECT_NEAR(g->transform().localScale().x, 1.f, 1e-3f);
}

TEST_F(TweenTest, TweensOfDestroyedOrKilledTargetsStopWithoutCompleting) {
    auto* a = SceneObject::Create("a");
    auto* b = SceneObject::Create("b");
    int done = 0;
    MoveTo(a->transform(), {1, 0, 0}, 1.f)->WhenDone([&] { ++done; });
    MoveTo(b->transform(), {1, 0, 0}, 1.f)->WhenDone([&] { ++done; });
    Frames(5);
    Destroy(a);
    EXPECT_EQ(Tweens::Kill(b), 1);
    // 1.2 s runs past both durations, so a tween still alive would have raised done by now.
    Frames(60);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(engine().tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, SequenceChainsWithoutDriftAndRunsCallbacks) {
    auto* g = SceneObject::Create("g");
    std::vector<std::string> events;
    auto seq = Tweens::MakeSequence();
    seq->Append(MoveTo(g->transform(), {1, 0, 0}, 0.1f)->WithEase(Ease::Linear));
    seq->AppendCall([&] { events.push_back("mid@" + std::to_string(Time::frameCount())); });
    seq->Append(MoveTo(g->transform(), {1, 1, 0}, 0.1f)->WithEase(Ease::Linear));
    seq->Join(ScaleTo(g->transform(), 3.f, 0.1f)->WithEase(Ease::Linear));
    // The call sits at 0.1 s: frame 3 ends at 0.09 s and frame 4 at 0.12 s, hence mid@4. The
    // joined scale shares the second move's slot, so the sequence lasts 0.2 s and ends in frame 7,
    // at 0.21 s.
    seq->WhenDone([&] { events.push_back("done@" + std::to_string(Time::frameCount())); });
    // 0.03 s frames: the first move ends inside frame 4 (0.12 s) and the second move has
    // already used the leftover 0.02 s there.
    Frames(4, 0.03f);
    EXPECT_NEAR(g->transform().position().y, 0.2f, 1e-4f);
    Frames(3, 0.03f);
    EXPECT_NEAR(g->transform().position().x, 1.f, 1e-4f);
    EXPECT_NEAR(g->transform().position().y, 1.f, 1e-4f);
    EXPECT_NEAR(g->transform().localScale().x, 3.f, 1e-4f);
    EXPECT_EQ(events, (std::vector<std::string>{"mid@4", "done@7"}));
}

TEST_F(TweenTest, ASequencesEaseBendsItsWholeTimeline) {
    auto* g = SceneObject::Create("g");
    auto seq = Tweens::MakeSequence();
    seq->Append(MoveTo(g->transform(), {8, 0, 0}, 1.f)->WithEase(Ease::Linear));
    // The inner move stays linear; the sequence's own ease maps half time to 0.25, and 0.25 * 8 =
    // 2.
    seq->WithEase(Ease::InQuad);
    Frames(25);  // half the time: a quarter of the way
    EXPECT_NEAR(g->transform().position().x, 2.f, 1e-3f);
    Frames(25);
    EXPECT_NEAR(g->transform().position().x, 8.f, 1e-4f);
}

TEST_F(TweenTest, JumpPathAndValueTweens) {
    auto* g = SceneObject::Create("g");
    float peak = 0;
    JumpTo(g->transform(), {4, 0, 0}, 2.f, 1, 1.f)->WithEase(Ease::Linear)->EachStep([&] {
        peak = std::max(peak, g->transform().position().y);
    });
    Frames(50);
    EXPECT_NEAR(g->transform().position().x, 4.f, 1e-4f);
    EXPECT_NEAR(g->transform().position().y, 0.f, 1e-4f);
    EXPECT_NEAR(peak, 2.f, 0.01f);

    auto* p = SceneObject::Create("p");
    bool passedApex = false;
    // Frames rarely land exactly on the middle point, so coming near it once is enough.
    FollowPath(p->transform(), {{1, 2, 0}, {2, 0, 0}}, 1.f)->EachStep([&] {
        Vector3 q = p->transform().position();
        if (std::abs(q.x - 1.f) < 0.03f && std::abs(q.y - 2.f) < 0.05f) passedApex = true;
    });
    Frames(50);
    EXPECT_TRUE(passedApex);
    EXPECT_NEAR(p->transform().position().x, 2.f, 1e-4f);

    float v = 0;
    // The getter must be read once, at the start. Read again on each step, the start would creep
    // along: 0.8 after one frame, 2.24 after two, and well past 4 after five.
    Tweens::To([&] { return v; }, [&](float x) { v = x; }, 8.f, 0.2f)->WithEase(Ease::Linear);
    Frames(5);
    EXPECT_NEAR(v, 4.f, 1e-4f);
}

TEST_F(TweenTest, RotateFastTakesTheShortWayAndBeyond360Spins) {
    auto* a = SceneObject::Create("a");
    a->transform().SetEulerAngles({0, 0, 350});
    RotateTo(a->transform(), {0, 0, 10}, 1.f)->WithEase(Ease::Linear);
    Frames(25);
    float z = a->transform().eulerAngles().z;
    // The short way from 350 to 10 passes 360 at half time, which may read as just above 0 or just
    // below 360. The long way would read 180.
    EXPECT_TRUE(z < 1.f || z > 359.f) << z;
    auto* b = SceneObject::Create("b");
    RotateLocalTo(b->transform(), {0, 0, 720}, 1.f, RotateMode::FastBeyond360)
        ->WithEase(Ease::Linear);
    Frames(25);
    // Halfway to 720 is one full turn, and the local angle reads back as 360 rather than wrapping
    // to 0.
    EXPECT_NEAR(b->transform().localEulerAngles().z, 360.f, 1e-2f);
}
