// Scene objects: name, tag, physics layer, active flag, ordered children, a transform and the
// components attached to it.
//
// Objects are owned by the engine; create them with SceneObject::Create or a Recipe and destroy
// them with Destroy (takes effect at the end of the frame). Keep Ref<SceneObject>, not raw
// pointers, across frames.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace cf {

class SceneObject;

// Position, rotation (degrees about x, y, z) and scale relative to the parent. A turn of 180°
// about y mirrors the object and its children horizontally, which is how sprites flip.
class Transform {
public:
    explicit Transform(SceneObject* owner) : m_owner(owner) {}

    SceneObject* sceneObject() const { return m_owner; }

    Vector3 localPosition() const { return m_localPosition; }
    void SetLocalPosition(Vector3 p) {
        m_localPosition = p;
        Edited();
    }
    Vector3 localEulerAngles() const { return m_localEuler; }
    void SetLocalEulerAngles(Vector3 e) {
        m_localEuler = e;
        m_linearStale = true;
        Edited();
    }
    Vector3 localScale() const { return m_localScale; }
    void SetLocalScale(Vector3 s) {
        m_localScale = s;
        m_linearStale = true;
        Edited();
    }

    Vector3 position() const;
    void SetPosition(Vector3 p);
    Vector3 eulerAngles() const;  // world: y is 0 or 180 (mirrored), z the world turn
    void SetEulerAngles(Vector3 e);
    Vector3 lossyScale() const;
    bool IsMirrored() const;  // an odd number of 180° y turns up the chain

    void Translate(Vector3 d) { SetPosition(position() + d); }
    Vector3 TransformPoint(Vector3 local) const;
    // TransformPoint of `n` points, walking the parent chain once.
    void TransformPoints(const Vector3* local, Vector3* world, int n) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    Transform* parent() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    Transform* Find(const std::string& childName) const;  // direct children only, like the host

    // Edit stamps, so a reader that keeps a world transform can tell whether it is still good
    // without composing the parent chain. Every local change (position, turn, scale, parent)
    // takes a new stamp from one counter that only grows.
    static uint64_t LatestEdit() { return s_edits; }
    // Whether this transform or one up its parent chain changed after `stamp`. Cost: one
    // comparison per level.
    bool EditedSince(uint64_t stamp) const;

private:
    struct Affine {
        float a = 1, b = 0, c = 0, d = 1;  // column-major 2x2: x' = a x + c y, y' = b x + d y
        float tx = 0, ty = 0, tz = 0;
        float zsign = 1;
        Vector3 Apply(Vector3 p) const {
            return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, zsign * p.z + tz};
        }
    };
    Affine LocalMatrix() const;
    // The world matrix and scale, composed along the parent chain and kept until this transform
    // or one up its chain is edited, so a still object is not composed again each time it is
    // read. An edit forgets the kept matrices below it at once (a walk down its children that
    // stops where none is kept), so a read asks only its own transform whether it holds one,
    // rather than every transform up the chain. A transform keeps one only while its parent
    // does: a refresh refreshes the parents first.
    const Affine& WorldMatrix() const;
    void RefreshWorld() const;
    void ForgetWorld() const;
    void RefreshLinear() const;
    static Affine Compose(const Affine& parent, const Affine& local);
    static Affine Inverse(const Affine& m);

    void Edited() {
        m_edited = ++s_edits;
        if (m_worldKnown) ForgetWorld();
    }
    friend class Engine;  // stamps the root it detaches while destroying

    static inline uint64_t s_edits = 0;
    SceneObject* m_owner;
    uint64_t m_edited = 0;
    Vector3 m_localPosition{};
    Vector3 m_localEuler{};
    Vector3 m_localScale{1, 1, 1};
    // The turn, mirror and scale part of LocalMatrix, made again only when the turn or the scale
    // change: positions are read up the parent chain far more often than objects turn.
    mutable Affine m_linear;
    mutable bool m_linearStale = true;
    mutable bool m_worldKnown = false;
    mutable Affine m_world;
    mutable Vector3 m_lossyScale{1, 1, 1};
    mutable Vector3 m_position{};
};

class SceneObject final : public Object {
public:
    // Creates an active root object in the active scene.
    static SceneObject* Create(const std::string& name = "SceneObject");

    const std::string& name() const { return m_name; }
    void SetName(const std::string& n);
    const std::string& tag() const { return m_tag; }
    void SetTag(const std::string& t);
    bool HasTag(const std::string& t) const { return m_tag == t; }
    int layer() const { return m_layer; }
    void SetLayer(int l) { m_layer = l; }

    bool activeFlag() const { return m_activeFlag; }
    bool activeInTree() const { return m_activeInTree; }
    // Runs OnDisable/OnEnable (and a first OnCreate) on the components whose state changes.
    void SetActive(bool value);

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }
    SceneObject* parent() const { return m_parent; }
    const std::vector<SceneObject*>& children() const { return m_children; }

    // The scene this object belongs to (a root follows its scene; -1 is the kept-across-loads one).
    int sceneHandle() const { return m_scene; }
    bool IsPendingDestroy() const { return m_pendingDestroy; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        // A type that keeps Component's empty frame steps stays out of the frame loops.
        c->m_hasUpdate = !KeepsEmptyUpdate<T>();
        c->m_hasAfterUpdate = !KeepsEmptyAfterUpdate<T>();
        AttachComponent(std::move(c));
        return raw;
    }

    // Remembers its last few answers by type until a component is added or destroyed, so the
    // lookups made every frame skip the casts.
    template <class T>
    T* GetComponent() const {
        const std::type_info* type = &typeid(T);
        for (const Lookup& l : m_lookups)
            if (l.type == type) return static_cast<T*>(l.found);
        T* found = nullptr;
        for (auto& c : m_components)
            if (!c->m_destroyCalled)
                if ((found = dynamic_cast<T*>(c.get()))) break;
        m_lookups[m_nextLookup] = {type, found};
        m_nextLookup = static_cast<uint8_t>((m_nextLookup + 1) % m_lookups.size());
        return found;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (!c->m_destroyCalled)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Searches this object, then its children depth first. Inactive objects are skipped unless
    // includeInactive is set.
    template <class T>
    T* FindInChildren(bool includeInactive = false) const {
        if (includeInactive || activeInTree())
            if (auto* t = GetComponent<T>()) return t;
        for (auto* child : m_children)
            if (auto* t = child->FindInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindAllInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // Searches this object, then its parents.
    template <class T>
    T* FindInParents() const {
        for (const SceneObject* g = this; g; g = g->m_parent)
            if (auto* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    // Sends a named animation event to every component of this object that binds it.
    void SendEvent(const std::string& eventName);

    // Active objects only, like the host. Find matches the name exactly.
    static SceneObject* Find(const std::string& name);
    static SceneObject* FindByTag(const std::string& tag);
    static std::vector<SceneObject*> FindSceneObjectsWithTag(const std::string& tag);

    explicit SceneObject(std::string name);
    ~SceneObject() override;

private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    friend void KeepAcrossScenes(SceneObject* obj);
    void AttachComponent(std::unique_ptr<Component> c);
    // True when no class from Component down to T declares the step: then &T::Update names
    // Component's own (reachable here as a friend of Component). An override, at any access,
    // makes the answer false.
    template <class T>
    static constexpr bool KeepsEmptyUpdate() {
        return requires {
            requires std::is_same_v<decltype(&T::Update), void (Component::*)()>;
        };
    }
    template <class T>
    static constexpr bool KeepsEmptyAfterUpdate() {
        return requires {
            requires std::is_same_v<decltype(&T::AfterUpdate), void (Component::*)()>;
        };
    }
    void ForgetLookups() const { m_lookups = {}; }
    // Sets activeInTree from the own flag and the parent, down the subtree.
    void RefreshActiveInHierarchy();
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInTree()) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (auto* child : m_children) child->CollectInChildren<T>(out, includeInactive);
    }

    struct Lookup {
        const std::type_info* type = nullptr;
        void* found = nullptr;  // a T* for that type, or null for "none"
    };

    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeFlag = true;
    bool m_activeInTree = true;
    mutable uint8_t m_nextLookup = 0;
    mutable std::array<Lookup, 4> m_lookups{};
    size_t m_orderIndex = static_cast<size_t>(-1);  // place in the engine's creation-order lists
    bool m_pendingDestroy = false;
    bool m_destroying = false;  // taken by a destroy in progress (its hooks may be running)
    int m_scene = 0;
    SceneObject* m_parent = nullptr;
    std::vector<SceneObject*> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    Transform m_transform{this};
};

template <class T>
T* Component::GetComponent() const {
    return m_sceneObject ? m_sceneObject->GetComponent<T>() : nullptr;
}

// Destroys at the end of this frame, or after `delay` seconds of game time. Destroying a
// component removes only it; destroying an object removes its children too.
void Destroy(SceneObject* obj, float delay = 0.f);
void Destroy(Component* c);
void KeepAcrossScenes(SceneObject* obj);

}  // namespace cf
