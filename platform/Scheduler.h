// Runs the timed routines of all components. Internal to the engine; game code uses
// Component::StartRoutine and the wait types of Routine.h.
//
// Cost: each resume pass walks every routine, and a pass nobody waits for is skipped; a handle
// is found by binary search; stopping the routines of a component that owns none is free.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Object.h"
#include "platform/Routine.h"

namespace cf {

class Scheduler {
public:
    struct Entry {
        uint64_t id = 0;
        Component* owner = nullptr;
        std::shared_ptr<ObjectToken> ownerToken;
        Routine::Handle top;
        std::coroutine_handle<> resumePoint;  // innermost suspended frame
        WaitKind wait = WaitKind::None;
        double deadline = 0;
        int64_t suspendFrame = 0;
        std::function<bool()> until;
        bool lastWasTimed = false;  // resumed from a timed wait, not suspended since
        double lastDeadline = 0;
        bool stopped = false;
        bool running = false;
    };

    ~Scheduler();
    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle h);
    void StopAll(Component* owner);
    bool IsRunning(RoutineHandle h) const;
    size_t Count() const;

    // Frame-loop steps.
    void ResumeFrameWaits();  // next-frame, seconds, until
    void ResumeEndOfFrame();
    void ResumePhysicsStep();

    // Called from the wait types while a routine runs.
    void Suspend(std::coroutine_handle<> h, WaitKind kind, float seconds,
                 std::function<bool()> until);

private:
    void Resume(Entry& e);
    void SetWait(Entry& e, WaitKind kind);
    int Waiting(WaitKind kind) const { return m_waiting[static_cast<int>(kind)]; }
    void MarkStopped(Entry& e);
    void Sweep();
    Entry* FindEntry(uint64_t id) const;
    template <class Pred>
    void ResumeWhere(Pred pred);

    // In start order, so by id: a handle is found by binary search.
    std::vector<std::unique_ptr<Entry>> m_entries;
    Entry* m_current = nullptr;
    uint64_t m_nextId = 1;
    // Entries per wait kind, stopped ones included until swept: a pass with nobody waiting
    // for it is skipped.
    int m_waiting[static_cast<int>(WaitKind::Until) + 1] = {};
    int m_passes = 0;           // resume passes under way
    bool m_needsSweep = false;  // some entry is stopped and its frame not yet destroyed
};

}  // namespace cf
