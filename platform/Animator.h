// Plays an animation state machine on its object: the current state's clip sets the sprite of the
// object's SpriteRenderer (or, without one, of its UI Image) frame by frame, transitions follow the
// parameters, and a clip's named events go to every component of this object
// (SceneObject::SendEvent) when their frame is reached.
//
// The animation system steps every enabled animator on an active object once per frame after the
// tweens, by the game-time step (time scale 0 holds animation). Within a step: transitions are
// taken first (triggers are used up by the transition that reads them), then time advances and
// the events of every frame passed are raised in frame order. Entering a state raises its frame-0
// events. Setting an unknown parameter is ignored (logged once per name).
//
// A controller is shared and read-only once an animator plays it: SetController resolves its
// states and parameters once, so a step compares pointers instead of names.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AnimationGraph.h"
#include "platform/Component.h"
#include "platform/EngineSystem.h"

namespace cf {

class Animator : public Component {
public:
    float speed = 1.f;

    void SetController(AnimationGraphPtr controller);
    const AnimationGraphPtr& controller() const { return m_controller; }

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetTrigger(std::string_view name) const;

    // Full name of the current state on the base layer, e.g. "Top.Attack_Top"; empty with no
    // controller.
    const std::string& GetCurrentStateName() const { return m_state; }
    bool IsName(const std::string& fullName) const { return m_state == fullName; }
    // Time in the current state as a fraction of its clip (1 = one whole play).
    float normalizedTime() const;
    // Jumps to a state at once (no exit time, no conditions).
    void Play(const std::string& stateName);

    // One step of `dt` seconds; the animation system calls it.
    void Step(float dt);

protected:
    void OnCreate() override;

private:
    struct Param {
        float value = 0;  // bools and ints and floats
        bool triggered = false;
    };
    // A transition with its states and its conditions' parameters looked up.
    struct Route {
        const AnimatorTransition* transition = nullptr;
        bool any = false;                     // from every state
        const AnimatorState* from = nullptr;  // null with `any`
        const AnimatorState* to = nullptr;
        bool resolved = false;      // both states exist: compare by pointer
        size_t firstCondition = 0;  // into m_conditionParams
    };

    bool ConditionsHold(const Route& r) const;
    bool Leaves(const Route& r) const;
    Param* FindParam(std::string_view name);
    const Param* FindParam(std::string_view name) const;
    void EnterState(const std::string& name);
    void ApplyFrame();
    // False when a handler changed the state (or destroyed the animator): stop raising.
    bool RaiseFrameEvents(int frame);
    bool KnownParameter(std::string_view name) const;

    AnimationGraphPtr m_controller;
    std::string m_state;
    const AnimatorState* m_current = nullptr;  // the state named m_state, if it exists
    float m_time = 0;
    int m_lastFrame = -1;
    // Every parameter of the controller, names and values at the same places. A controller has a
    // handful, and units set them by name every frame: a scan of short names beats a tree.
    // Sized once per controller, so m_conditionParams can point into m_params.
    std::vector<std::string> m_paramNames;
    std::vector<Param> m_params;
    std::vector<Route> m_routes;  // the controller's transitions, in order
    // For each state of the controller, in state order: the routes that may leave it, in
    // transition order (m_leaving[m_leavingStart[i]] up to m_leavingStart[i + 1]).
    std::vector<uint16_t> m_leaving;
    std::vector<uint32_t> m_leavingStart;
    std::vector<Param*> m_conditionParams;  // null for a parameter the controller lacks
    mutable std::set<std::string> m_warned;
};

class AnimationSystem : public EngineSystem {
public:
    void Animate(float dt) override;
    // Adds the animator (and, the first time, the system to the engine).
    static void Register(Animator* a);

private:
    std::vector<Ref<Animator>> m_animators;
};

}  // namespace cf
