#include "platform/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SpriteRenderer.h"

namespace cf {

void Animator::Awake() { AnimationSystem::Register(this); }

void Animator::SetController(AnimatorControllerPtr controller) {
    m_controller = std::move(controller);
    m_values.clear();
    m_triggers.clear();
    m_state.clear();
    if (!m_controller) return;
    for (auto& [name, type] : m_controller->parameters)
        if (type != AnimatorParameterType::Trigger) m_values[name] = 0;
    EnterState(m_controller->defaultState);
}

bool Animator::KnownParameter(const std::string& name) const {
    if (m_controller && m_controller->parameters.count(name)) return true;
    if (m_warned.insert(name).second)
        Debug::LogWarning("animator on " + (gameObject() ? gameObject()->name() : std::string()) +
                          ": unknown parameter " + name);
    return false;
}

void Animator::SetBool(const std::string& n, bool v) {
    if (KnownParameter(n)) m_values[n] = v ? 1.f : 0.f;
}
bool Animator::GetBool(const std::string& n) const {
    auto it = m_values.find(n);
    return it != m_values.end() && it->second != 0;
}
void Animator::SetInteger(const std::string& n, int v) {
    if (KnownParameter(n)) m_values[n] = static_cast<float>(v);
}
int Animator::GetInteger(const std::string& n) const {
    auto it = m_values.find(n);
    return it == m_values.end() ? 0 : static_cast<int>(it->second);
}
void Animator::SetFloat(const std::string& n, float v) {
    if (KnownParameter(n)) m_values[n] = v;
}
float Animator::GetFloat(const std::string& n) const {
    auto it = m_values.find(n);
    return it == m_values.end() ? 0 : it->second;
}
void Animator::SetTrigger(const std::string& n) {
    if (KnownParameter(n)) m_triggers.insert(n);
}
void Animator::ResetTrigger(const std::string& n) { m_triggers.erase(n); }
bool Animator::GetTrigger(const std::string& n) const { return m_triggers.count(n) != 0; }

float Animator::normalizedTime() const {
    if (!m_controller) return 0;
    const AnimatorState* s = m_controller->FindState(m_state);
    if (!s || !s->clip || s->clip->length() <= 0) return 0;
    return m_time / s->clip->length();
}

void Animator::Play(const std::string& stateName) {
    if (m_controller && m_controller->FindState(stateName)) EnterState(stateName);
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (auto& c : t.conditions) {
        float v = 0;
        auto it = m_values.find(c.parameter);
        if (it != m_values.end()) v = it->second;
        switch (c.mode) {
            case AnimatorCondition::Mode::Trigger:
                if (!m_triggers.count(c.parameter)) return false;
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
                if (!(v > c.threshold)) return false;
                break;
            case AnimatorCondition::Mode::Less:
                if (!(v < c.threshold)) return false;
                break;
        }
    }
    if (t.exitTime && normalizedTime() + 1e-6f < *t.exitTime) return false;
    return true;
}

void Animator::EnterState(const std::string& name) {
    m_state = name;
    m_time = 0;
    m_lastFrame = -1;
    m_lastFrame = 0;
    ApplyFrame();
    RaiseFrameEvents(0);
}

void Animator::ApplyFrame() {
    const AnimatorState* s = m_controller ? m_controller->FindState(m_state) : nullptr;
    if (!s || !s->clip || s->clip->frames.empty()) return;
    const auto& clip = *s->clip;
    int n = static_cast<int>(clip.frames.size());
    int frame = static_cast<int>(std::floor(m_time * clip.fps));
    frame = clip.loop ? ((frame % n) + n) % n : std::min(frame, n - 1);
    if (auto* sr = gameObject()->GetComponent<SpriteRenderer>()) sr->sprite = clip.frames[static_cast<size_t>(frame)];
}

bool Animator::RaiseFrameEvents(int frame) {
    const AnimatorState* s = m_controller ? m_controller->FindState(m_state) : nullptr;
    if (!s || !s->clip || s->clip->events.empty()) return true;
    // Copy: a handler may change the state or the controller.
    auto clip = s->clip;
    std::string state = m_state;
    Ref<Animator> self(this);
    for (auto& [f, name] : clip->events) {
        if (f != frame) continue;
        gameObject()->SendEvent(name);
        if (!self || m_state != state) return false;
    }
    return true;
}

void Animator::Step(float dt) {
    if (!m_controller) return;
    Ref<Animator> self(this);
    // At most a few transitions per step, so a cycle of exit-time transitions cannot spin.
    for (int guard = 0; guard < 4; ++guard) {
        const AnimatorTransition* taken = nullptr;
        for (auto& t : m_controller->transitions) {
            if (t.from == "Any" ? t.to == m_state : t.from != m_state) continue;
            if (ConditionsHold(t)) {
                taken = &t;
                break;
            }
        }
        if (!taken) break;
        for (auto& c : taken->conditions)
            if (c.mode == AnimatorCondition::Mode::Trigger) m_triggers.erase(c.parameter);
        EnterState(taken->to);
        if (!self) return;
    }
    const AnimatorState* s = m_controller->FindState(m_state);
    if (!s || !s->clip || s->clip->frames.empty() || s->clip->fps <= 0) return;
    const AnimationClip& clip = *s->clip;
    const int n = static_cast<int>(clip.frames.size());
    m_time += dt * speed * s->speed;
    int absFrame = static_cast<int>(std::floor(m_time * clip.fps + 1e-4f));
    if (!clip.loop) absFrame = std::min(absFrame, n - 1);
    ApplyFrame();
    // Frames passed since the last step, each raising its events once per pass; a huge step
    // (a stall) raises at most a few loops' worth.
    int from = std::max(m_lastFrame + 1, absFrame - 4 * n);
    for (int f = from; f <= absFrame; ++f) {
        m_lastFrame = f;
        if (!RaiseFrameEvents(f % n)) return;
    }
    m_lastFrame = std::max(m_lastFrame, absFrame);
}

void AnimationSystem::Animate(float dt) {
    // Animators made during this step start next frame.
    size_t n = m_animators.size();
    for (size_t i = 0; i < n; ++i) {
        Animator* a = m_animators[i].get();
        if (a && a->isActiveAndEnabled()) a->Step(dt);
    }
    m_animators.erase(std::remove_if(m_animators.begin(), m_animators.end(),
                                     [](const Ref<Animator>& r) { return !r; }),
                      m_animators.end());
}

void AnimationSystem::Register(Animator* a) {
    if (!Engine::Get().GetSystem<AnimationSystem>())
        Engine::Get().AddSystem(std::make_unique<AnimationSystem>());
    Engine::Get().GetSystem<AnimationSystem>()->m_animators.emplace_back(a);
}

}  // namespace cf
