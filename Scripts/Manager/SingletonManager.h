// One reachable manager per running scene, found by tag and made on demand.
//
// Each manager class T derives from SingletonManager<T> and names itself with
// `static constexpr const char* kClassName`; its scene object carries that name as its tag.
// Get() searches the scene by tag on every call (nothing is cached), so hot paths keep the
// result in a field.
#pragma once

#include "platform/Engine.h"
#include "platform/SceneObject.h"

template <class T>
class SingletonManager : public cf::Component {
public:
    // The scene object tagged with T's class name, or a new one made for it.
    static T* Get() {
        if (cf::SceneObject* found = cf::SceneObject::FindByTag(T::kClassName))
            if (T* t = found->GetComponent<T>()) return t;
        cf::SceneObject* obj = cf::SceneObject::Create(T::kClassName);
        obj->SetTag(T::kClassName);
        return obj->AddComponent<T>();
    }

protected:
    // A manager kept from an earlier scene is never displaced: a second copy removes its own
    // object (at the end of the frame). Subclasses extend this and call it first.
    void OnCreate() override {
        int count = 0;
        for (T* t : cf::Engine::Get().FindAllOfType<T>())
            if (!t->sceneObject()->IsPendingDestroy()) ++count;
        if (count >= 2) cf::Destroy(sceneObject());
    }
};
