// The animator resolves its controller's states and parameters once, when the controller is set.
// Controllers built in code can name states that do not exist, and handlers can swap the
// controller in the middle of a step: the animator must answer as if it compared names each time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Animator.h"
#include "platform/SceneObject.h"
#include "platform/SpriteRenderer.h"
#include "support/EngineFixture.h"

using namespace cf;

namespace {
using M = AnimatorCondition::Mode;

// Builds a 0.4 s clip of four frames whose sprites are called name_0 to name_3, so a sprite's name
// tells both clip and frame. Each event pairs a frame index with the name to raise.
AnimationClipPtr Clip(const std::string& name,
                      std::vector<std::pair<int, std::string>> events = {}) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    for (int i = 0; i < 4; ++i) {
        auto s = std::make_shared<Sprite>();
        s->name = name + "_" + std::to_string(i);
        c->frames.push_back(s);
    }
    c->fps = 10;
    c->events = std::move(events);
    return c;
}

// Neither the transitions nor the default state is checked against the three states here, which
// lets a test name states that do not exist. Run raises "Swap" on frame 0, that is, on being
// entered.
std::shared_ptr<AnimationGraph> Controller(std::vector<AnimatorTransition> transitions,
                                               const std::string& defaultState = "Idle") {
    auto c = std::make_shared<AnimationGraph>();
    c->parameters = {{"Move", AnimatorParameterType::Bool},
                     {"Hit", AnimatorParameterType::Trigger},
                     {"Level", AnimatorParameterType::Int}};
    c->states = {{"Idle", Clip("idle"), 1},
                 {"Run", Clip("run", {{0, "Swap"}}), 1},
                 {"Hurt", Clip("hurt"), 1}};
    c->defaultState = defaultState;
    c->transitions = std::move(transitions);
    return c;
}

// Swaps its animator's controller when the "Swap" event arrives.
class Swapper : public Component {
public:
    // While this is null the event does nothing, so tests that enter Run without setting it keep
    // their controller.
    AnimationGraphPtr next;

protected:
    void OnCreate() override {
        // The swap runs inside the event handler, while the animator is still in the step that
        // raised the event.
        BindEvent("Swap", [this] {
            if (next) GetComponent<Animator>()->SetController(next);
        });
    }
};

// The controller is set last, when the renderer for its sprites and the handler for its event are
// already on the object.
Animator* Animated(AnimationGraphPtr controller) {
    auto* g = SceneObject::Create("body");
    g->AddComponent<SpriteRenderer>();
    g->AddComponent<Swapper>();
    auto* a = g->AddComponent<Animator>();
    a->SetController(std::move(controller));
    return a;
}
}  // namespace

class AnimatorRoutesTest : public EngineTest {};

TEST_F(AnimatorRoutesTest, TransitionsAnswerAsNamesWouldForEveryKindOfController) {
    struct Case {
        const char* what;
        std::vector<AnimatorTransition> transitions;
        std::string defaultState;
        // A plain function pointer, so the lambdas in the table cannot capture; they work on the
        // animator passed in.
        void (*setUp)(Animator&);
        std::string expected;  // state after one step
    };
    auto none = [](Animator&) {};
    // A transition without conditions is taken in the first step. In the "Nowhere" case it stands
    // first and wins, although Level 3 also satisfies the move to Hurt, so a missing target is not
    // skipped. In the "Speed" case the undeclared trigger is not stored: the Trigger condition
    // fails, and IfNot, reading zero, leads to Hurt.
    const std::vector<Case> cases = {
        {"a bool moves from the named state",
         {{"Idle", "Run", {{"Move", M::If, 0}}, {}}},
         "Idle",
         [](Animator& a) { a.SetBool("Move", true); },
         "Run"},
        {"a transition from another state is not taken",
         {{"Run", "Hurt", {}, {}}},
         "Idle",
         none,
         "Idle"},
        {"any state fires, but never into itself", {{"Any", "Hurt", {}, {}}}, "Idle", none, "Hurt"},
        {"a missing default state still leaves by its name",
         {{"Ghost", "Run", {}, {}}},
         "Ghost",
         none,
         "Run"},
        {"any state into a missing state is taken by its name",
         {{"Any", "Nowhere", {}, {}}, {"Idle", "Hurt", {{"Level", M::Greater, 2}}, {}}},
         "Idle",
         [](Animator& a) { a.SetInteger("Level", 3); },
         "Nowhere"},
        {"an unknown parameter reads as zero and never as a trigger",
         {{"Idle", "Run", {{"Speed", M::Trigger, 0}}, {}},
          {"Idle", "Hurt", {{"Speed", M::IfNot, 0}}, {}}},
         "Idle",
         [](Animator& a) { a.SetTrigger("Speed"); },
         "Hurt"},
        {"a trigger set as a bool is read by a bool condition",
         {{"Idle", "Hurt", {{"Hit", M::If, 0}}, {}}},
         "Idle",
         [](Animator& a) { a.SetBool("Hit", true); },
         "Hurt"},
    };
    for (const Case& c : cases) {
        // Starts each case on a fresh engine, so bodies and parameters of the case before do not
        // carry over.
        Engine::Reset();
        Animator* a = Animated(Controller(c.transitions, c.defaultState));
        c.setUp(*a);
        Frames(1);
        EXPECT_EQ(a->GetCurrentStateName(), c.expected) << c.what;
    }
}

// Hit is set but Level is still 0, so the first transition fails on its second condition and Run
// is entered through Move. Testing a trigger must not clear it; here it stays set until
// ResetTrigger.
TEST_F(AnimatorRoutesTest, OnlyTheTakenTransitionUsesUpItsTrigger) {
    Animator* a = Animated(
        Controller({{"Idle", "Hurt", {{"Hit", M::Trigger, 0}, {"Level", M::Equals, 1}}, {}},
                    {"Idle", "Run", {{"Move", M::If, 0}}, {}}}));
    a->SetTrigger("Hit");
    a->SetBool("Move", true);
    Frames(1);
    EXPECT_EQ(a->GetCurrentStateName(), "Run");
    EXPECT_TRUE(a->GetTrigger("Hit"));
    a->ResetTrigger("Hit");
    EXPECT_FALSE(a->GetTrigger("Hit"));
}

TEST_F(AnimatorRoutesTest, AControllerSwappedByAnEventTakesOverAtOnce) {
    Animator* a = Animated(Controller({{"Idle", "Run", {{"Move", M::If, 0}}, {}}}));
    // The second controller starts in Hurt and leaves it for Idle on "Level" 5.
    auto next = Controller({{"Hurt", "Idle", {{"Level", M::Equals, 5}}, {}}}, "Hurt");
    a->sceneObject()->GetComponent<Swapper>()->next = next;
    a->SetBool("Move", true);
    Frames(1);  // enters Run, whose frame-0 event swaps the controller
    EXPECT_EQ(a->controller(), next);
    EXPECT_EQ(a->GetCurrentStateName(), "Hurt");
    EXPECT_FALSE(a->GetBool("Move"));  // the new controller's parameters start at zero
    // The sprite belongs to the new default state already, with no further frame stepped.
    EXPECT_EQ(a->sceneObject()->GetComponent<SpriteRenderer>()->sprite->name, "hurt_0");
    // Level has to be set after the swap, since values given to the old controller are lost, as
    // Move was.
    a->SetInteger("Level", 5);
    Frames(1);
    EXPECT_EQ(a->GetCurrentStateName(), "Idle");
}
