// The simulation's fixed steps: a window's drawn frames run the steps the clock has made due and
// draw once, and any pattern of drawn frames gives the same game as the headless runner.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/Input.h"
#include "platform/InputScript.h"
#include "platform/InputScriptPlayer.h"
#include "platform/Random.h"
#include "platform/Routine.h"
#include "platform/Time.h"
#include "support/EngineFixture.h"

using namespace cf;

namespace {

// Counts what the engine asks of a system.
class CountingSystem : public EngineSystem {
public:
    // polls and afterSteps should rise once a step, draws once a drawn frame, so comparing them
    // shows whether the engine mixes the two rates up.
    int polls = 0, draws = 0, afterSteps = 0;
    std::vector<int64_t> drawnAt;  // frameCount at each draw
    void PollInput() override { ++polls; }
    void Draw() override {
        ++draws;
        drawnAt.push_back(Time::frameCount());
    }
    void AfterStep() override { ++afterSteps; }
};

// Gives the game's side of the count: its updates must match the steps that DrawnFrame reports.
class Counter : public Component {
public:
    int updates = 0;

protected:
    void Update() override { ++updates; }
};

// Game code that depends on everything a step feeds it: the frame time, the seeded stream,
// the physics steps and the pointer.
class Wanderer : public Component {
public:
    Vector2 heading{1, 0};
    // Raised by the routine and read by Update for the speed, so a physics step that ran earlier
    // or later against the updates would leave the object somewhere else.
    int physicsSteps = 0;

protected:
    void Start() override { StartRoutine(CountPhysics()); }
    void Update() override {
        // A press replaces the heading, length included: a pointer at (300, 120) gives (3, 1.2),
        // so a press taken on the wrong step changes the whole path after it.
        if (Input::MousePressed(0)) {
            Vector3 m = Input::pointerPosition();
            heading = Vector2{m.x, m.y} * 0.01f;
        }
        // Takes one number from the seeded stream per update, so an extra or a missing update
        // shifts every later turn. At a 60 Hz step the factor is 1 and the turn stays within 0.3
        // radians.
        float turn = Random::Range(-0.3f, 0.3f) * Time::deltaTime() * 60.f;
        // Rotates the heading by the turn. Both components are worked out from the old heading
        // before the assignment, and the length is kept.
        heading = {heading.x * std::cos(turn) - heading.y * std::sin(turn),
                   heading.x * std::sin(turn) + heading.y * std::cos(turn)};
        Vector3 p = transform().position();
        float speed = 1.f + 0.1f * static_cast<float>(physicsSteps % 7);
        transform().SetPosition(p + Vector3(heading.x, heading.y, 0) * (speed * Time::deltaTime()));
    }

private:
    Routine CountPhysics() {
        for (;;) {
            co_await NextPhysicsStep();
            ++physicsSteps;
        }
    }
};

struct Outcome {
    Vector3 position;
    int physicsSteps = 0;
    int64_t frames = 0;
    double time = 0;
    // The next number of the random stream: it gives away a run that drew more or fewer numbers
    // even if it ended in the same place.
    int nextDraw = 0;
    bool operator==(const Outcome& o) const {
        return position == o.position && physicsSteps == o.physicsSteps && frames == o.frames &&
               time == o.time && nextDraw == o.nextDraw;
    }
};

constexpr int kSteps = 150;

Wanderer* BuildWanderer() {
    // Seeding comes first, so each run starts the stream at the same point; call this again after
    // every Engine::Reset.
    Random::InitState(9);
    std::string error;
    auto script = InputScript::Parse(
        "40 press left 300 120\n41 release left 300 120\n"
        "90 press left -50 200\n92 release left -50 200\n",
        "wander", &error);
    EXPECT_TRUE(script) << error;
    InputScriptPlayer::Install(std::move(*script));
    return SceneObject::Create("Wanderer")->AddComponent<Wanderer>();
}

// Reading takes a number from the random stream, so read a run once, at its end; a second read
// would not compare equal.
Outcome Read(Wanderer* w) {
    return {w->transform().position(), w->physicsSteps, Time::frameCount(),
            Engine::Get().time().time, Random::Range(0, 1 << 30)};
}

}  // namespace

class SteppingTest : public EngineTest {};

TEST_F(SteppingTest, ADrawnFrameRunsTheStepsDueAndDrawsOnce) {
    // One drawn frame: the seconds that passed, the most steps it may run (-1 for no limit) and
    // the steps it should run.
    struct Call {
        double seconds;
        int64_t limit;
        int steps;
    };
    // The calls of a case share one engine, so time left over from one carries into the next.
    // Three frames of 0.4 steps add up to 1.2: the third runs one step and leaves 0.2, and another
    // 0.1 is still too little. A stall drops what exceeds the bound, while a limit keeps it.
    struct Case {
        const char* what;
        std::vector<Call> calls;
    };
    const double s = Engine::kStepTime;
    const Case cases[] = {
        {"one step a frame at 60 Hz", {{s, -1, 1}, {s, -1, 1}, {s, -1, 1}}},
        {"a slow display runs several", {{0.05, -1, 3}, {2 * s, -1, 2}}},
        {"a fast display draws without stepping",
         {{0.4 * s, -1, 0}, {0.4 * s, -1, 0}, {0.4 * s, -1, 1}, {0.1 * s, -1, 0}}},
        {"a stall runs the bound, then the backlog is gone", {{2.0, -1, 4}, {0, -1, 0}}},
        {"a step limit keeps the rest for later", {{3 * s, 1, 1}, {0, -1, 2}}},
        {"a limit of none only draws", {{s, 0, 0}, {0, -1, 1}}},
    };
    for (const Case& c : cases) {
        // A fresh engine per case, so no leftover time or count leaks in. The system and the
        // counter belong to the engine and must be added after the reset.
        Engine::Reset();
        auto* sys = engine().AddSystem(std::make_unique<CountingSystem>());
        auto* counter = SceneObject::Create("Counter")->AddComponent<Counter>();
        int64_t stepsSoFar = 0;
        int draws = 0;
        for (const Call& call : c.calls) {
            int ran = engine().DrawnFrame(call.seconds, call.limit);
            ++draws;
            stepsSoFar += ran;
            EXPECT_EQ(ran, call.steps) << c.what;
            EXPECT_EQ(Time::frameCount(), stepsSoFar) << c.what;
            EXPECT_EQ(counter->updates, stepsSoFar) << c.what;
            EXPECT_EQ(sys->polls, stepsSoFar) << c.what << ": input is taken once a step";
            EXPECT_EQ(sys->afterSteps, stepsSoFar) << c.what;
            EXPECT_EQ(sys->draws, draws) << c.what;
            EXPECT_EQ(sys->drawnAt.back(), stepsSoFar) << c.what << ": drawn after the last";
        }
        EXPECT_NEAR(Time::realTime(), stepsSoFar * s, 1e-5) << c.what;
        if (stepsSoFar > 0) {
            EXPECT_FLOAT_EQ(Time::deltaTime(), Engine::kStepTime) << c.what;
        }
    }
}

TEST_F(SteppingTest, APausedGameStillStepsAndKeepsItsTime) {
    auto* counter = SceneObject::Create("Counter")->AddComponent<Counter>();
    engine().DrawnFrame(Engine::kStepTime);
    Time::SetTimeScale(0);
    // 0.05 s is three steps at 60 Hz. With the step before the pause that makes four updates,
    // while game time stays at the one step.
    EXPECT_EQ(engine().DrawnFrame(0.05), 3);
    EXPECT_EQ(counter->updates, 4);
    EXPECT_FLOAT_EQ(Time::time(), Engine::kStepTime);
    EXPECT_EQ(Time::deltaTime(), 0.f);
    EXPECT_FLOAT_EQ(Time::realDeltaTime(), Engine::kStepTime);
}

TEST_F(SteppingTest, AnyPatternOfDrawnFramesGivesTheHeadlessGame) {
    Wanderer* w = BuildWanderer();
    Frames(kSteps, Engine::kStepTime);
    const Outcome headless = Read(w);
    // Guards the comparisons below: if the routine never ran, the runs could agree without testing
    // physics steps at all.
    ASSERT_GT(headless.physicsSteps, 100);

    // Displays that are fast, slow, stalling and uneven, each run to the same step.
    const std::vector<std::vector<double>> patterns = {
        {1 / 144.0},
        {1 / 30.0},
        {0.004, 0.09, 0.011, 0.5, 0.02, 0.001},
        {1 / 60.0},
    };
    for (size_t k = 0; k < patterns.size(); ++k) {
        Engine::Reset();
        w = BuildWanderer();
        int64_t steps = 0;
        // The steps still missing are passed as the limit, so the last frame cannot overshoot:
        // with 148 done, a 0.5 s frame may run only 2. The pattern repeats until all 150 have run.
        for (size_t i = 0; steps < kSteps; ++i)
            steps += engine().DrawnFrame(patterns[k][i % patterns[k].size()], kSteps - steps);
        EXPECT_EQ(Read(w), headless) << "pattern " << k;
    }

    // The same display pattern fed as frame times, as the loop used to: another game, which is
    // what the fixed steps are for.
    Engine::Reset();
    w = BuildWanderer();
    // Runs until the same 2.5 s of real time have passed; the small slack keeps rounding in the
    // sum from adding a frame.
    for (size_t i = 0; Time::realTime() < kSteps * Engine::kStepTime - 1e-4; ++i)
        engine().Frame(static_cast<float>(patterns[2][i % patterns[2].size()]));
    EXPECT_NE(Read(w).position, headless.position);
}
