// The process-wide bus of named events. Listeners of a name run at once, in subscription order,
// inside EventTrigger. The match controller subscribes at match start; Clear() at match end drops
// every subscription so the next match subscribes afresh.
//
// A callback is identified by its target object and operation (Action::Bind), so the same
// operation of the same object added twice runs twice, and RemoveEventListener removes the last
// occurrence of exactly that pair.
//
// The bus outlives every scene, and a match can be left without its end (a scene load, a
// destroyed controller): a subscription of a scene object or component therefore holds the
// target's life token, and a gone target is skipped and its subscriptions dropped at the next
// trigger or subscription of that name. Any other target must outlive its subscriptions.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Debug.h"
#include "platform/Object.h"

template <class... Args>
struct Action {
    const void* target = nullptr;
    std::string operation;  // identity of the bound operation; empty for anonymous callbacks
    std::shared_ptr<cf::ObjectToken> life;  // the target's, when it lives in a scene
    std::function<void(Args...)> fn;

    template <class C>
    static Action Bind(C* obj, void (C::*method)(Args...)) {
        Action a;
        a.target = obj;
        a.operation.assign(reinterpret_cast<const char*>(&method), sizeof method);
        if constexpr (std::is_base_of_v<cf::Object, C>)
            if (obj) a.life = obj->Token();
        a.fn = [obj, method](Args... args) { (obj->*method)(args...); };
        return a;
    }
    static Action From(std::function<void(Args...)> f, const void* target = nullptr,
                       std::string operation = {}) {
        return Action{target, std::move(operation), nullptr, std::move(f)};
    }
    // False once a scene target is destroyed; callbacks without one are always live.
    bool Live() const { return !life || life->alive; }
    bool SameAs(const Action& o) const {
        // The token tells a target from a later one that took over its address.
        return !operation.empty() && target == o.target && operation == o.operation &&
               life == o.life;
    }
};

class IEventInfo {
public:
    virtual ~IEventInfo() = default;
};

template <class... Args>
class EventInfo : public IEventInfo {
public:
    explicit EventInfo(Action<Args...> first) { actions.push_back(std::move(first)); }
    std::vector<Action<Args...>> actions;
};

class EventCenter {
public:
    static EventCenter& Instance();

    void AddEventListener(const std::string& name, Action<> action) {
        Add<>(name, std::move(action));
    }
    template <class T>
    void AddEventListener(const std::string& name, Action<T> action) {
        Add<T>(name, std::move(action));
    }

    void EventTrigger(const std::string& name) { Trigger<>(name); }
    template <class T>
    void EventTrigger(const std::string& name, T argument) {
        Trigger<T>(name, argument);
    }

    void RemoveEventListener(const std::string& name, const Action<>& action) {
        Remove<>(name, action);
    }
    template <class T>
    void RemoveEventListener(const std::string& name, const Action<T>& action) {
        Remove<T>(name, action);
    }

    void Clear() { eventDictionary.clear(); }
    bool HasEntry(const std::string& name) const { return eventDictionary.count(name) != 0; }
    // Subscriptions held for the name, gone listeners included until they are dropped.
    size_t ListenerCount(const std::string& name) const;

private:
    EventCenter() = default;

    template <class... Args>
    void Add(const std::string& name, Action<Args...> action) {
        auto it = eventDictionary.find(name);
        if (it == eventDictionary.end()) {
            eventDictionary.emplace(name, std::make_unique<EventInfo<Args...>>(std::move(action)));
            return;
        }
        // An entry of the other argument kind keeps its kind; the program never mixes them.
        if (auto* info = dynamic_cast<EventInfo<Args...>*>(it->second.get())) {
            DropDead(*info);
            info->actions.push_back(std::move(action));
        } else
            cf::Debug::LogWarning("event " + name + " used with another argument kind");
    }

    template <class... Args>
    void Trigger(const std::string& name, Args... args) {
        auto it = eventDictionary.find(name);
        if (it == eventDictionary.end()) return;
        auto* info = dynamic_cast<EventInfo<Args...>*>(it->second.get());
        if (!info) return;
        DropDead(*info);
        if (info->actions.empty()) return;
        // Listeners may subscribe or clear while being called; call the list as it was, skipping
        // a listener that is gone by its turn.
        auto actions = info->actions;
        for (auto& a : actions)
            if (a.fn && a.Live()) a.fn(args...);
    }

    template <class... Args>
    static void DropDead(EventInfo<Args...>& info) {
        std::erase_if(info.actions, [](const Action<Args...>& a) { return !a.Live(); });
    }

    template <class... Args>
    void Remove(const std::string& name, const Action<Args...>& action) {
        auto it = eventDictionary.find(name);
        if (it == eventDictionary.end()) return;
        auto* info = dynamic_cast<EventInfo<Args...>*>(it->second.get());
        if (!info) return;
        for (auto r = info->actions.rbegin(); r != info->actions.rend(); ++r)
            if (r->SameAs(action)) {
                info->actions.erase(std::next(r).base());
                return;
            }
    }

    std::map<std::string, std::unique_ptr<IEventInfo>> eventDictionary;
    static std::unique_ptr<EventCenter> instance;
};
