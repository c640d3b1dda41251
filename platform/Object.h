// Identity and weak references for everything that lives in a scene.
//
// Every scene object and component owns a small shared token that reads "dead" once the thing is
// destroyed (at the end of the frame, never earlier). `Ref<T>` holds the raw pointer together with
// that token, so a reference kept across frames answers "gone" instead of dangling. Game code keeps
// `Ref`s, never raw pointers, across frames.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

namespace cf {

struct ObjectToken {
    bool alive = true;
    // Tweens bound to the object that may still run (never fewer than there are), so that a kill
    // by target can pass over the many objects that have none without looking at every tween.
    int tweens = 0;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique for the run; never reused.
    uint64_t GetInstanceID() const { return m_id; }
    const std::shared_ptr<ObjectToken>& Token() const { return m_token; }
    // False once destruction has actually happened (not merely been requested).
    bool IsAlive() const { return m_token->alive; }

protected:
    void MarkDead() { m_token->alive = false; }

private:
    friend class Engine;
    std::shared_ptr<ObjectToken> m_token;
    uint64_t m_id;
};

// A checked, non-owning reference. Compares by identity (two refs to the same object are equal even
// after it died, so a Ref can key a map); `get()` and `operator bool` tell whether it still exists.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: implicit like a null pointer
    Ref(T* p) : m_ptr(p), m_token(p ? p->Token() : nullptr) {}  // NOLINT
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o)
        : m_ptr(o.raw()), m_token(o.token()) {}  // NOLINT

    T* get() const { return (m_token && m_token->alive) ? m_ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return m_token == o.m_token; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p && (p != nullptr || !get()); }

    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }
    void reset() {
        m_ptr = nullptr;
        m_token.reset();
    }

    // Identity access for hashing and conversions; never dereference raw() without get().
    T* raw() const { return m_ptr; }
    const std::shared_ptr<ObjectToken>& token() const { return m_token; }

private:
    T* m_ptr = nullptr;
    std::shared_ptr<ObjectToken> m_token;
};

}  // namespace cf

template <class T>
struct std::hash<cf::Ref<T>> {
    size_t operator()(const cf::Ref<T>& r) const noexcept {
        return std::hash<const void*>()(r.token().get());
    }
};
