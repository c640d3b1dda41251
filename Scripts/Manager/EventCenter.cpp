/*
 * Creates the one event bus on first use and counts a name's listeners by trying two argument
 * kinds, none and int; other kinds count as 0.
 */
#include "Manager/EventCenter.h"

std::unique_ptr<EventCenter> EventCenter::instance;

EventCenter& EventCenter::Instance() {
    if (!instance) instance.reset(new EventCenter());
    return *instance;
}

size_t EventCenter::ListenerCount(const std::string& name) const {
    auto it = eventDictionary.find(name);
    if (it == eventDictionary.end()) return 0;
    if (auto* a = dynamic_cast<EventInfo<>*>(it->second.get())) return a->actions.size();
    if (auto* b = dynamic_cast<EventInfo<int>*>(it->second.get())) return b->actions.size();
    return 0;
}
