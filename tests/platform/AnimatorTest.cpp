/*
 * Runs the animator on a small graph of four states, stepping frames of fixed length and reading
 * state names, sprite names and a log of raised events. MakeController builds the graph, and
 * MakeAnimated puts it on an object whose EventSink appends to g_events. Log entries carry the
 * engine's frame number, so the expected texts depend on how many frames a test has stepped
 * before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Animator.h"
#include "platform/SceneObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"
#include "support/EngineFixture.h"

using namespace cf;

namespace {
// Entries read like "AttackEvent@15". The list outlives a single test, so SetUp clears it;
// otherwise one test's events would count in the next.
std::vector<std::string> g_events;

class EventSink : public Component {
protected:
    void OnCreate() override {
        // The handler keeps n by value; it points to a string literal, which lives as long as the
        // program.
        for (const char* n : {"AttackEvent", "AnimationFinishTrigger", "Step"})
            BindEvent(n, [n] {
                g_events.push_back(std::string(n) + "@" + std::to_string(Time::frameCount()));
            });
    }
};

// The clip lasts frames / fps seconds and frame k starts at k / fps: with 5 frames at 10 fps,
// frame 3 starts at 0.3 s and the clip ends at 0.5 s.
AnimationClipPtr MakeClip(const std::string& name, int frames, float fps, bool loop,
                          std::vector<std::pair<int, std::string>> events = {}) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    for (int i = 0; i < frames; ++i) {
        auto s = std::make_shared<Sprite>();
        s->name = name + "_" + std::to_string(i);
        c->frames.push_back(s);
    }
    c->fps = fps;
    c->loop = loop;
    c->events = std::move(events);
    return c;
}

// Idle <-> Run on the bool "Move"; "Attack" trigger from any state; Attack returns to Idle at
// its end; the int "combo" picks Attack_2.
AnimationGraphPtr MakeController() {
    auto c = std::make_shared<AnimationGraph>();
    c->parameters = {{"Move", AnimatorParameterType::Bool},
                     {"Attack", AnimatorParameterType::Trigger},
                     {"combo", AnimatorParameterType::Int}};
    c->states = {
        {"Idle", MakeClip("idle", 4, 10, true), 1},
        {"Run", MakeClip("run", 4, 10, true, {{0, "Step"}, {2, "Step"}}), 1},
        {"Top.Attack",
         MakeClip("attack", 5, 10, false, {{3, "AttackEvent"}, {4, "AnimationFinishTrigger"}}), 1},
        {"Top.Attack_2", MakeClip("attack2", 5, 10, false), 1}};
    c->defaultState = "Idle";
    using M = AnimatorCondition::Mode;
    // Order decides here. With combo at 1 both Any transitions hold, so Attack_2 must stand first
    // to be chosen; with combo at 0 it fails and leaves the trigger for the second. The 1.0 in the
    // last two is an exit time of one full clip length.
    c->transitions = {
        {"Any", "Top.Attack_2", {{"Attack", M::Trigger, 0}, {"combo", M::Equals, 1}}, {}},
        {"Any", "Top.Attack", {{"Attack", M::Trigger, 0}}, {}},
        {"Idle", "Run", {{"Move", M::If, 0}}, {}},
        {"Run", "Idle", {{"Move", M::IfNot, 0}}, {}},
        {"Top.Attack", "Idle", {}, 1.0f},
        {"Top.Attack_2", "Idle", {}, 1.0f},
    };
    return c;
}

Animator* MakeAnimated() {
    auto* g = SceneObject::Create("body");
    g->AddComponent<SpriteRenderer>();
    g->AddComponent<EventSink>();
    auto* a = g->AddComponent<Animator>();
    a->SetController(MakeController());
    return a;
}
}  // namespace

class AnimatorTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_events.clear();
    }
};

TEST_F(AnimatorTest, BoolParametersSwitchStatesAndFramesFollowTime) {
    Animator* a = MakeAnimated();
    auto* sr = a->sceneObject()->GetComponent<SpriteRenderer>();
    EXPECT_EQ(a->GetCurrentStateName(), "Idle");
    EXPECT_EQ(sr->sprite->name, "idle_0");
    Frames(3, 0.05f);  // 0.15 s at 10 fps: frame 1
    EXPECT_EQ(sr->sprite->name, "idle_1");
    // Setting a parameter changes no state by itself; the transition is taken in the next frame.
    a->SetBool("Move", true);
    Frames(1, 0.05f);
    EXPECT_EQ(a->GetCurrentStateName(), "Run");
    a->SetBool("Move", false);
    Frames(1, 0.05f);
    EXPECT_TRUE(a->IsName("Idle"));
}

TEST_F(AnimatorTest, TriggersAreUsedUpAndIntParametersChooseTheClip) {
    Animator* a = MakeAnimated();
    a->SetInteger("combo", 1);
    a->SetTrigger("Attack");
    Frames(1, 0.01f);
    EXPECT_EQ(a->GetCurrentStateName(), "Top.Attack_2");
    EXPECT_FALSE(a->GetTrigger("Attack"));
    // The clip time would reach 0.61 s, beyond the 0.5 s clip. Back in Idle nothing fires again,
    // because the trigger is used up and Move is false.
    Frames(60, 0.01f);  // past the clip's end: exit time brings it back
    EXPECT_EQ(a->GetCurrentStateName(), "Idle");
    a->SetInteger("combo", 0);
    a->SetTrigger("Attack");
    Frames(1, 0.01f);
    EXPECT_EQ(a->GetCurrentStateName(), "Top.Attack");
}

TEST_F(AnimatorTest, EventsLandOnTheirFramesNotWhenTheClipStarts) {
    Animator* a = MakeAnimated();
    a->SetTrigger("Attack");
    Frames(1, 0.02f);  // frame 1 of the game: attack starts, clip time 0.02
    EXPECT_TRUE(g_events.empty());
    Frames(14, 0.02f);  // clip time 0.30: frame 3 reached during game frame 15
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0], "AttackEvent@15");
    // Twenty steps of 0.02 s make 0.40 s, the start of frame 4, which raises the second event.
    Frames(5, 0.02f);
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[1], "AnimationFinishTrigger@20");
    Frames(20, 0.02f);
    EXPECT_EQ(g_events.size(), 2u);  // a non-looping clip raises its events once
}

TEST_F(AnimatorTest, LoopingClipsRaiseEventsEveryPassAndTimeScaleZeroHolds) {
    Animator* a = MakeAnimated();
    a->SetBool("Move", true);
    Frames(1, 0.01f);  // enters Run: frame-0 event
    ASSERT_EQ(g_events.size(), 1u);
    Frames(79, 0.01f);  // 0.8 s: two passes of a 4-frame clip at 10 fps
    // Run's events fall at 0, 0.2, 0.4, 0.6 and 0.8 s, five in all. The last is frame 0 of the
    // third pass, reached just as the second pass ends.
    EXPECT_EQ(g_events.size(), 5u);
    Time::SetTimeScale(0);
    // A hundred frames at scale 0 add nothing to the clip time, so no further event is reached.
    Frames(100, 0.01f);
    EXPECT_EQ(g_events.size(), 5u);
}

TEST_F(AnimatorTest, UnknownParametersAreIgnoredAndDisabledAnimatorsHold) {
    Animator* a = MakeAnimated();
    a->SetBool("Nope", true);
    EXPECT_FALSE(a->GetBool("Nope"));
    a->SetEnabled(false);
    // A parameter set while the animator is disabled is kept, and it takes effect in the first
    // frame after enabling.
    a->SetBool("Move", true);
    Frames(5, 0.02f);
    EXPECT_EQ(a->GetCurrentStateName(), "Idle");
    a->SetEnabled(true);
    Frames(1, 0.02f);
    EXPECT_EQ(a->GetCurrentStateName(), "Run");
}
