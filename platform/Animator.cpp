/*
 * Runs a state machine for one scene object and steps all registered animators once per frame.
 * SetController turns the graph's names into pointers and index lists, which Step then uses to
 * choose transitions, advance time, show a frame and raise its events. Event handlers run in the
 * middle of this and may change the state, swap the controller or destroy the animator, so code
 * that follows an event first checks what is left. AnimationSystem keeps references that it can
 * test for destroyed animators and drops those after each pass.
 */
#include "platform/Animator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/ui/Image.h"

namespace cf {

void Animator::OnCreate() {
    AnimationSystem::Register(this);
}

// All lookup tables point into the controller or into m_params, so they are dropped and rebuilt
// together. Parameters come first because conditions store pointers to them, and routes come
// before the leaving lists that index them. Entering the default state is last, since its frame-0
// events may call back into this animator. A null controller leaves everything empty.
void Animator::SetController(AnimationGraphPtr controller) {
    m_controller = std::move(controller);
    m_params.clear();
    m_paramNames.clear();
    m_routes.clear();
    m_leaving.clear();
    m_leavingStart.clear();
    m_conditionParams.clear();
    m_state.clear();
    m_current = nullptr;
    if (!m_controller) return;
    for (auto& [name, type] : m_controller->parameters) m_paramNames.push_back(name);
    m_params.assign(m_paramNames.size(), Param{});
    for (const AnimatorTransition& t : m_controller->transitions) {
        Route r;
        r.transition = &t;
        r.any = t.from == "Any";
        r.from = r.any ? nullptr : m_controller->FindState(t.from);
        r.to = m_controller->FindState(t.to);
        r.resolved = r.to && (r.any || r.from);
        // Conditions of all routes lie in one flat list. Transitions with 1, 2 and 1 conditions
        // start at 0, 1 and 3.
        r.firstCondition = m_conditionParams.size();
        for (const AnimatorCondition& c : t.conditions)
            m_conditionParams.push_back(FindParam(c.parameter));
        m_routes.push_back(r);
    }
    // Builds the lists of leaving routes back to back. For states Idle, Run and transitions
    // Any->Idle (0), Idle->Run (1), Run->Idle (2), Idle gets [1] and Run gets [0, 2]: m_leaving is
    // 1, 0, 2 and m_leavingStart is 0, 1, 3.
    const auto& states = m_controller->states;
    for (const AnimatorState& s : states) {
        m_leavingStart.push_back(static_cast<uint32_t>(m_leaving.size()));
        for (size_t i = 0; i < m_routes.size(); ++i) {
            const Route& r = m_routes[i];
            // An unresolved route goes into each state's list, because Leaves has to decide it by
            // name at step time.
            if (!r.resolved || (r.any ? r.to != &s : r.from == &s))
                m_leaving.push_back(static_cast<uint16_t>(i));
        }
    }
    // One extra end mark, so that the last state also has a start[i + 1] to read.
    m_leavingStart.push_back(static_cast<uint32_t>(m_leaving.size()));
    EnterState(m_controller->defaultState);
}

// Shares the const lookup; casting const away is allowed because this overload runs on a non-const
// animator.
Animator::Param* Animator::FindParam(std::string_view name) {
    return const_cast<Param*>(std::as_const(*this).FindParam(name));
}

// The pointer goes into m_params and is valid until the next SetController.
const Animator::Param* Animator::FindParam(std::string_view name) const {
    for (size_t i = 0; i < m_paramNames.size(); ++i)
        if (m_paramNames[i] == name) return &m_params[i];
    return nullptr;
}

// Warns as a side effect, which is why m_warned is mutable. The set survives SetController, so a
// name is reported once in the life of the animator, even across controllers.
bool Animator::KnownParameter(std::string_view name) const {
    const std::string key(name);
    if (m_controller && m_controller->parameters.count(key)) return true;
    if (m_warned.insert(key).second)
        Debug::LogWarning("animator on " + (sceneObject() ? sceneObject()->name() : std::string()) +
                          ": unknown parameter " + key);
    return false;
}

// Every parameter of the controller has its entry, so a miss is an unknown name.
void Animator::SetBool(std::string_view n, bool v) {
    if (Param* p = FindParam(n))
        p->value = v ? 1.f : 0.f;
    else
        KnownParameter(n);
}
bool Animator::GetBool(std::string_view n) const {
    // All value types share one float, so this also works on a number: any non-zero value reads as
    // true. Unknown names read as false without a warning.
    const Param* p = FindParam(n);
    return p && p->value != 0;
}
void Animator::SetInteger(std::string_view n, int v) {
    // A float holds whole numbers exactly up to 16777216; beyond that, GetInteger may return a
    // neighbour.
    if (Param* p = FindParam(n))
        p->value = static_cast<float>(v);
    else
        KnownParameter(n);
}
int Animator::GetInteger(std::string_view n) const {
    const Param* p = FindParam(n);
    // The cast drops the fraction: 2.9 set through SetFloat reads as 2.
    return p ? static_cast<int>(p->value) : 0;
}
void Animator::SetFloat(std::string_view n, float v) {
    if (Param* p = FindParam(n))
        p->value = v;
    else
        KnownParameter(n);
}
float Animator::GetFloat(std::string_view n) const {
    const Param* p = FindParam(n);
    return p ? p->value : 0;
}
void Animator::SetTrigger(std::string_view n) {
    // Stays set until a transition that tests it is taken or ResetTrigger is called, so it can
    // wait across steps and states.
    if (Param* p = FindParam(n))
        p->triggered = true;
    else
        KnownParameter(n);
}
void Animator::ResetTrigger(std::string_view n) {
    if (Param* p = FindParam(n)) p->triggered = false;
}
bool Animator::GetTrigger(std::string_view n) const {
    const Param* p = FindParam(n);
    return p && p->triggered;
}

float Animator::normalizedTime() const {
    const AnimatorState* s = m_current;
    if (!s || !s->clip || s->clip->length() <= 0) return 0;
    return m_time / s->clip->length();
}

// An unknown name is ignored without a warning. Naming the current state restarts it from frame 0.
void Animator::Play(const std::string& stateName) {
    if (m_controller && m_controller->FindState(stateName)) EnterState(stateName);
}

bool Animator::Leaves(const Route& r) const {
    // "Any" never re-enters the state it would go to.
    if (r.resolved) return r.any ? r.to != m_current : r.from == m_current;
    // Name comparison for a route whose states were not both found. AnimationGraph::Load refuses
    // such transitions, so this serves graphs built by other means.
    const AnimatorTransition& t = *r.transition;
    return r.any ? t.to != m_state : t.from == m_state;
}

// All conditions must hold, and an empty list holds. A parameter that was not found counts as 0
// and as an unset trigger.
bool Animator::ConditionsHold(const Route& r) const {
    const AnimatorTransition& t = *r.transition;
    for (size_t i = 0; i < t.conditions.size(); ++i) {
        const AnimatorCondition& c = t.conditions[i];
        const Param* p = m_conditionParams[r.firstCondition + i];
        float v = p ? p->value : 0.f;
        switch (c.mode) {
            case AnimatorCondition::Mode::Trigger:
                if (!p || !p->triggered) return false;
                break;
            case AnimatorCondition::Mode::If:
                if (v == 0) return false;
                break;
            case AnimatorCondition::Mode::IfNot:
                if (v != 0) return false;
                break;
            case AnimatorCondition::Mode::Equals:
                if (v != c.threshold) return false;
                break;
            case AnimatorCondition::Mode::NotEqual:
                if (v == c.threshold) return false;
                break;
            case AnimatorCondition::Mode::Greater:
                // In this negated form a NaN fails the condition; testing v <= threshold would let
                // it through.
                if (!(v > c.threshold)) return false;
                break;
            case AnimatorCondition::Mode::Less:
                if (!(v < c.threshold)) return false;
                break;
        }
    }
    // The small addition lets rounding just below the exit time still count. Values above 1 wait
    // for several plays: 2.5 means two and a half.
    if (t.exitTime && normalizedTime() + 1e-6f < *t.exitTime) return false;
    return true;
}

// `name` may refer into the controller, which a handler can release, so it is copied before
// anything else. Time and frame are reset before the events, letting handlers see the new state.
// m_lastFrame is 0 because frame 0 is raised here, and Step goes on from frame 1. Nothing may
// follow the events, as the animator may be gone.
void Animator::EnterState(const std::string& name) {
    m_state = name;
    m_current = m_controller ? m_controller->FindState(m_state) : nullptr;
    m_time = 0;
    m_lastFrame = 0;
    ApplyFrame();
    RaiseFrameEvents(0);
}

void Animator::ApplyFrame() {
    const AnimatorState* s = m_current;
    if (!s || !s->clip || s->clip->frames.empty()) return;
    const auto& clip = *s->clip;
    int n = static_cast<int>(clip.frames.size());
    int frame = static_cast<int>(std::floor(m_time * clip.fps));
    // A plain % keeps the sign, so looping adds n: with 4 frames, -1 becomes 3. A clip that does
    // not loop holds its last frame.
    frame = clip.loop ? ((frame % n) + n) % n : std::min(frame, n - 1);
    if (auto* sr = sceneObject()->GetComponent<SpriteRenderer>())
        sr->sprite = clip.frames[static_cast<size_t>(frame)];
    else if (auto* image = sceneObject()->GetComponent<Image>())
        image->sprite = clip.frames[static_cast<size_t>(frame)];
}

bool Animator::RaiseFrameEvents(int frame) {
    const AnimatorState* s = m_current;
    if (!s || !s->clip) return true;
    const auto& events = s->clip->events;
    // Most frames have no event: look before copying anything.
    auto atFrame = [frame](const auto& e) { return e.first == frame; };
    if (std::none_of(events.begin(), events.end(), atFrame)) return true;
    // Copy: a handler may change the state or the controller.
    auto clip = s->clip;
    std::string state = m_state;
    Ref<Animator> self(this);
    for (auto& [f, name] : clip->events) {
        if (f != frame) continue;
        sceneObject()->SendEvent(name);
        // `self` is tested first, since m_state can't be read once the animator is destroyed.
        if (!self || m_state != state) return false;
    }
    return true;
}

void Animator::Step(float dt) {
    if (!m_controller) return;
    // At most a few transitions per step, so a cycle of exit-time transitions cannot spin.
    for (int guard = 0; guard < 4; ++guard) {
        const Route* taken = nullptr;
        auto consider = [&](const Route& r) {
            if (!Leaves(r) || !ConditionsHold(r)) return false;
            taken = &r;
            return true;
        };
        // The short list needs a current state and route numbers that fit in 16 bits; otherwise
        // all routes are tried. Both paths go in transition order, so the earlier transition wins.
        if (m_current && m_routes.size() <= UINT16_MAX) {
            // m_current points into the controller's `states`, so the difference is the state's
            // index.
            const size_t state = static_cast<size_t>(m_current - m_controller->states.data());
            for (uint32_t k = m_leavingStart[state]; k < m_leavingStart[state + 1]; ++k)
                if (consider(m_routes[m_leaving[k]])) break;
        } else {
            for (const Route& r : m_routes)
                if (consider(r)) break;
        }
        if (!taken) break;
        Ref<Animator> self(this);  // entering a state raises events; a handler may end us
        const AnimatorTransition& t = *taken->transition;
        // Cleared before the state is entered, so a trigger that a handler sets again during the
        // entry events is kept. Triggers of transitions not taken stay set.
        for (size_t i = 0; i < t.conditions.size(); ++i)
            if (t.conditions[i].mode == AnimatorCondition::Mode::Trigger)
                if (Param* p = m_conditionParams[taken->firstCondition + i]) p->triggered = false;
        EnterState(t.to);
        if (!self) return;
    }
    const AnimatorState* s = m_current;
    if (!s || !s->clip || s->clip->frames.empty() || s->clip->fps <= 0) return;
    const AnimationClip& clip = *s->clip;
    const int n = static_cast<int>(clip.frames.size());
    // A state entered above also advances by the full dt in this same step.
    m_time += dt * speed * s->speed;
    // Counts frames since the state was entered, not wrapped by looping. The small addition lifts
    // a product just under a whole number, such as 2.99995, to the frame it stands for.
    int absFrame = static_cast<int>(std::floor(m_time * clip.fps + 1e-4f));
    if (!clip.loop) absFrame = std::min(absFrame, n - 1);
    ApplyFrame();
    // Frames passed since the last step, each raising its events once per pass; a huge step
    // (a stall) raises at most a few loops' worth.
    int from = std::max(m_lastFrame + 1, absFrame - 4 * n);
    for (int f = from; f <= absFrame; ++f) {
        // Stored before the events: a handler that enters another state resets m_lastFrame, and
        // writing it afterwards would spoil that state's count.
        m_lastFrame = f;
        if (!RaiseFrameEvents(f % n)) return;
    }
    m_lastFrame = std::max(m_lastFrame, absFrame);
}

void AnimationSystem::Animate(float dt) {
    // Animators made during this step start next frame.
    size_t n = m_animators.size();
    // Goes by index because a handler may create an animator, and the growing vector would
    // invalidate iterators. Destroyed entries are removed after the loop, so positions hold still
    // during it.
    for (size_t i = 0; i < n; ++i) {
        Animator* a = m_animators[i].get();
        if (a && a->isActiveAndEnabled()) a->Step(dt);
    }
    m_animators.erase(std::remove_if(m_animators.begin(), m_animators.end(),
                                     [](const Ref<Animator>& r) { return !r; }),
                      m_animators.end());
}

// The system is looked up again after the check, so the first animator and later ones take the
// same path.
void AnimationSystem::Register(Animator* a) {
    if (!Engine::Get().GetSystem<AnimationSystem>())
        Engine::Get().AddSystem(std::make_unique<AnimationSystem>());
    Engine::Get().GetSystem<AnimationSystem>()->m_animators.emplace_back(a);
}

}  // namespace cf
