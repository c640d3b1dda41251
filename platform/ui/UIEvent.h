// A list of handlers a widget raises (a button's click, a slider's or drop-down's value change).
//
// Two kinds of handler: persistent ones are the scene's own wiring and survive
// RemoveAllListeners; listeners added at run time are the ones RemoveAllListeners drops. Invoke
// runs persistent handlers first, then run-time ones, each in the order added. Invoke works on a
// copy of the lists, so a handler may add or remove handlers (even all of them) safely; changes
// take effect from the next Invoke.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace cf {

template <class... Args>
class UIEvent {
public:
    using Handler = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    int AddListener(Handler handler) {
        m_runtime.push_back({++m_nextId, std::move(handler)});
        return m_nextId;
    }
    void RemoveListener(int id) {
        std::erase_if(m_runtime, [id](const Entry& e) { return e.id == id; });
    }
    // Drops every run-time listener; persistent handlers stay.
    void RemoveAllListeners() { m_runtime.clear(); }
    void AddPersistentListener(Handler handler) {
        m_persistent.push_back({++m_nextId, std::move(handler)});
    }
    int listenerCount() const { return static_cast<int>(m_runtime.size()); }
    int persistentCount() const { return static_cast<int>(m_persistent.size()); }

    void Invoke(Args... args) const {
        std::vector<Entry> calls = m_persistent;
        calls.insert(calls.end(), m_runtime.begin(), m_runtime.end());
        for (auto& e : calls)
            if (e.fn) e.fn(args...);
    }

private:
    struct Entry {
        int id;
        Handler fn;
    };
    std::vector<Entry> m_persistent;
    std::vector<Entry> m_runtime;
    int m_nextId = 0;
};

}  // namespace cf
