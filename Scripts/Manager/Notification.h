// Callbacks without arguments on a component (resources changed, health changed, flipped...),
// raised in subscription order.
//
// A listener added with its owner (the scene object or component whose code it runs) is skipped
// once that owner is gone, and dropped at the next raise: an owner may die before the object
// that raises. A listener added without one must not reach anything that can die first.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Object.h"

class Notification {
public:
    void AddListener(std::function<void()> fn) { m_listeners.push_back({nullptr, std::move(fn)}); }
    void AddListener(const cf::Object* owner, std::function<void()> fn) {
        m_listeners.push_back({owner ? owner->Token() : nullptr, std::move(fn)});
    }
    void RemoveAllListeners() { m_listeners.clear(); }
    void Invoke() {
        std::erase_if(m_listeners, [](const Listener& l) { return !l.Live(); });
        // A listener may add listeners, or clear them all, while it runs: call the list as it was.
        auto copy = m_listeners;
        for (auto& l : copy)
            if (l.fn && l.Live()) l.fn();
    }
    // Listeners held, gone owners included until the next raise drops them.
    size_t Count() const { return m_listeners.size(); }

private:
    struct Listener {
        std::shared_ptr<cf::ObjectToken> owner;
        std::function<void()> fn;
        bool Live() const { return !owner || owner->alive; }
    };
    std::vector<Listener> m_listeners;
};
