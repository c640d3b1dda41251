// Base of every behaviour attached to a scene object.
//
// Hooks run in one order, driven by the engine (see Engine::Frame):
//   OnCreate      once, when the object is first active in the hierarchy (after the recipe or scene
//              that created it finished wiring fields)
//   OnEnable   each time the component becomes enabled on an active object (right after OnCreate)
//   Start      once, before the component's first Update
//   Update     each frame, in creation order; AfterUpdate after animation
//   OnDisable  when disabled or its object deactivated, and before OnDestroy
//   OnDestroy  at the end of the frame in which it (or its object) was destroyed
// Inactive objects and disabled components get no Update. Routines belong to the component.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace cf {

class SceneObject;
class Transform;
class Collider;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject* sceneObject() const { return m_sceneObject; }
    Transform& transform() const { return *m_transform; }
    const std::string& tag() const;
    bool HasTag(const std::string& t) const { return tag() == t; }

    bool enabled() const { return m_enabled; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;
    // Destroy was asked for (it takes effect at the end of the frame).
    bool IsPendingDestroy() const { return m_destroyCalled; }

    template <class T>
    T* GetComponent() const;

    // Starts a routine owned by this component; it runs at once up to its first wait. Refused
    // (empty handle) when the component is not active and enabled... like the host, only an
    // inactive object refuses: a disabled component may still run routines.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Named animation events: clips call these by name on every component of the animated object.
    void BindEvent(const std::string& name, std::function<void()> handler);
    bool HandlesEvent(const std::string& name) const { return m_events.count(name) != 0; }
    void InvokeEvent(const std::string& name);

protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void AfterUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

public:
    // Trigger contact: the other collider entered one of this object's trigger areas (or this
    // object's collider entered another's trigger).
    virtual void OnAreaEnter(Collider* other) { (void)other; }

private:
    friend class SceneObject;
    friend class Engine;
    friend class Scheduler;
    // Called whenever isActiveAndEnabled() may have turned (attached, enabled or disabled, the
    // object's activeInTree changed), before any OnEnable or OnDisable: renderers keep a list of
    // the drawable ones from it.
    virtual void ActiveOrEnabledChanged() {}
    SceneObject* m_sceneObject = nullptr;
    Transform* m_transform = nullptr;  // the object's, kept here so the call is inline
    // Routine entries the scheduler holds for this component, so stopping all of them is free
    // for the many components that never start one.
    int m_routineEntries = 0;
    // Places in the engine's lists (creation order, not yet started), kept up to date there.
    size_t m_orderIndex = static_cast<size_t>(-1);
    size_t m_startIndex = static_cast<size_t>(-1);
    size_t m_updateIndex = static_cast<size_t>(-1);
    size_t m_lateIndex = static_cast<size_t>(-1);
    bool m_hasUpdate = true;  // overrides Update (else it is never called)
    bool m_hasAfterUpdate = true;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enableCalled = false;  // OnEnable ran without a matching OnDisable
    bool m_destroyCalled = false;
    std::unordered_map<std::string, std::function<void()>> m_events;
};

}  // namespace cf
