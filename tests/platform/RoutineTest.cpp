/*
 * Checks when coroutines resume and what ends them. Host offers routines that append to a log at
 * each step; tests start them through StartRoutine, advance the engine with Frames and compare the
 * log. Frame length matters throughout, because timed waits follow scaled time while frame counts
 * do not.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/SceneObject.h"
#include "platform/Routine.h"
#include "platform/Scheduler.h"
#include "platform/Time.h"
#include "support/EngineFixture.h"

using namespace cf;

namespace {
class Host : public Component {
public:
    std::vector<std::string> log;
    Routine Ticker(float period) {
        // Never finishes by itself, so any end to the ticks must come from outside the routine.
        for (;;) {
            co_await WaitSeconds(period);
            log.push_back("tick@" + std::to_string(Time::frameCount()));
        }
    }
    // Passes through each untimed wait kind once and then waits for a nested routine, so the log
    // shows the order in which they resume.
    Routine Steps() {
        log.push_back("begin");
        co_await NextFrame();
        log.push_back("frame");
        co_await EndOfFrame();
        log.push_back("end");
        co_await NextPhysicsStep();
        log.push_back("physics");
        co_await Child();
        log.push_back("after child");
    }
    Routine Child() {
        co_await NextFrame();
        log.push_back("child");
    }
};
}  // namespace

class RoutineTest : public EngineTest {};

TEST_F(RoutineTest, RunsAtOnceThenResumesPerWaitKind) {
    auto* h = SceneObject::Create("h")->AddComponent<Host>();
    h->StartRoutine(h->Steps());
    EXPECT_EQ(h->log, (std::vector<std::string>{"begin"}));
    // One frame is enough for two entries: the next-frame wait ends first, and the end-of-frame
    // wait begun there still ends in the same frame.
    Frames(1);
    EXPECT_EQ(h->log, (std::vector<std::string>{"begin", "frame", "end"}));
    // The physics step resumes Steps, which starts Child at once. Child's own wait for the next
    // frame is not met in this frame, so physics is still the last entry.
    Frames(1);
    EXPECT_EQ(h->log.back(), "physics");
    // Child finishes and its parent continues within the same frame.
    Frames(1);
    EXPECT_EQ(h->log, (std::vector<std::string>{"begin", "frame", "end", "physics", "child",
                                                "after child"}));
}

TEST_F(RoutineTest, TimedWaitsDoNotDriftAndStopAtTimeScaleZero) {
    auto* h = SceneObject::Create("h")->AddComponent<Host>();
    h->StartRoutine(h->Ticker(0.05f));
    // Frames of 0.03 s: ticks due at 0.05, 0.10, 0.15 fall in frames 2, 4, 5 without drift.
    Frames(5, 0.03f);
    // If each wait counted from the moment of resuming, the third tick would be due at 0.12 + 0.05
    // = 0.17 s and land in frame 6 instead of 5.
    EXPECT_EQ(h->log, (std::vector<std::string>{"tick@2", "tick@4", "tick@5"}));
    Time::SetTimeScale(0);
    Frames(50, 0.03f);
    EXPECT_EQ(h->log.size(), 3u);
    EXPECT_EQ(Time::frameCount(), 55);  // frames go on
    Time::SetTimeScale(1);
    // Time continues from 0.15 s to 0.21 s, so only the tick due at 0.20 s is added; the 50
    // stopped frames are not made up.
    Frames(2, 0.03f);
    EXPECT_EQ(h->log.size(), 4u);
}

TEST_F(RoutineTest, EndsWithItsComponentObjectOrHandle) {
    struct Case {
        const char* name;
        std::function<void(Host*, RoutineHandle)> end;
    };
    std::vector<Case> cases = {
        {"destroy component", [](Host* h, RoutineHandle) { Destroy(h); }},
        {"destroy object", [](Host* h, RoutineHandle) { Destroy(h->sceneObject()); }},
        {"deactivate object", [](Host* h, RoutineHandle) { h->sceneObject()->SetActive(false); }},
        {"stop handle", [](Host* h, RoutineHandle r) { h->StopRoutine(r); }},
    };
    for (auto& c : cases) {
        Engine::Reset();
        auto* obj = SceneObject::Create("h");
        auto* h = obj->AddComponent<Host>();
        // A second routine on the same object is the witness: ending the first must leave it
        // running as long as the object lives and is active.
        auto* other = obj->AddComponent<Host>();
        // The raw pointers may dangle once the case has run; these references test false for
        // destroyed objects, so only they are used afterwards.
        Ref<Host> rh(h), rother(other);
        Ref<SceneObject> robj(obj);
        auto r = h->StartRoutine(h->Ticker(0.02f));
        auto keep = other->StartRoutine(other->Ticker(0.02f));
        Frames(2);
        // Frames last 0.02 s, the same as the period, so there is one tick per frame.
        ASSERT_EQ(h->log.size(), 2u) << c.name;
        c.end(h, r);
        Frames(3);
        if (rh) {
            EXPECT_EQ(rh->log.size(), 2u) << c.name;
        }
        EXPECT_FALSE(Engine::Get().scheduler().IsRunning(r)) << c.name;
        // If the object was destroyed, the first test fails and robj is not dereferenced.
        // Otherwise the witness has ticked in all 2 + 3 = 5 frames.
        if (rother && robj->activeInTree()) {
            EXPECT_TRUE(Engine::Get().scheduler().IsRunning(keep)) << c.name;
            EXPECT_EQ(rother->log.size(), 5u) << c.name;
        }
    }
}

TEST_F(RoutineTest, InactiveObjectRefusesToStart) {
    auto* h = SceneObject::Create("h")->AddComponent<Host>();
    h->sceneObject()->SetActive(false);
    // Calling Steps only creates the routine; its body waits to be started, so a refused start
    // leaves even "begin" unlogged.
    EXPECT_FALSE(h->StartRoutine(h->Steps()));
    EXPECT_TRUE(h->log.empty());
}
