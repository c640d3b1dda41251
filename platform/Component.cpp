/*
 * Connects a component to the engine and its scheduler, and keeps its table of named event
 * handlers. A component without a scene object counts as inactive, but tag() requires one.
 */
#include "platform/Component.h"

#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/Scheduler.h"

namespace cf {

const std::string& Component::tag() const {
    return m_sceneObject->tag();
}

void Component::SetEnabled(bool value) {
    if (m_enabled == value) return;
    m_enabled = value;
    // m_enabled already holds the new value, so this hook and the engine call after it both see
    // the new state.
    ActiveOrEnabledChanged();
    Engine::Get().ComponentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
    return m_enabled && m_sceneObject && m_sceneObject->activeInTree();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // Tests the object rather than m_enabled, and also refuses once destruction was requested.
    if (!m_sceneObject || !m_sceneObject->activeInTree() || m_destroyCalled) {
        Debug::LogWarning("routine not started: object " +
                          (m_sceneObject ? m_sceneObject->name() : std::string("?")) +
                          " is inactive");
        return {};
    }
    return Engine::Get().scheduler().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    // The empty handle from a refused StartRoutine can be passed here and is ignored.
    if (handle) Engine::Get().scheduler().Stop(handle);
}

void Component::StopAllRoutines() {
    Engine::Get().scheduler().StopAll(this);
}

void Component::BindEvent(const std::string& name, std::function<void()> handler) {
    // Binding a name again replaces its earlier handler.
    m_events[name] = std::move(handler);
}

void Component::InvokeEvent(const std::string& name) {
    auto it = m_events.find(name);
    if (it == m_events.end()) return;
    auto fn = it->second;  // the handler may rebind events
    fn();
}

}  // namespace cf
