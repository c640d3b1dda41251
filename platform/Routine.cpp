#include <algorithm>
#include <string>

#include "platform/Component.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Scheduler.h"
#include "platform/Time.h"

namespace cf {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    if (auto c = h.promise().continuation) return c;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    // No exception crosses a frame: the routine ends and the fault is logged.
    try {
        throw;
    } catch (const std::exception& ex) {
        Debug::LogError(std::string("routine failed: ") + ex.what());
    } catch (...) {
        Debug::LogError("routine failed");
    }
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<> parent) noexcept {
    m_handle.promise().continuation = parent;
    return m_handle;
}

namespace {
// Frame times are floats; a due time within a microsecond counts as reached.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

namespace detail {
void SuspendCurrent(std::coroutine_handle<> h, WaitKind kind, float seconds,
                    std::function<bool()> until) {
    Engine::Get().scheduler().Suspend(h, kind, seconds, std::move(until));
}
}  // namespace detail

Scheduler::~Scheduler() {
    for (auto& e : m_entries)
        if (e->top) e->top.destroy();
}

RoutineHandle Scheduler::Start(Component* owner, Routine routine) {
    if (!routine.Valid()) return {};
    auto e = std::make_unique<Entry>();
    e->id = m_nextId++;
    e->owner = owner;
    e->ownerToken = owner ? owner->Token() : nullptr;
    if (owner) ++owner->m_routineEntries;
    e->top = routine.Release();
    e->resumePoint = e->top;
    ++m_waiting[static_cast<int>(e->wait)];
    Entry* raw = e.get();
    m_entries.push_back(std::move(e));
    Resume(*raw);
    RoutineHandle h{raw->id};
    Sweep();
    return h;
}

void Scheduler::Suspend(std::coroutine_handle<> h, WaitKind kind, float seconds,
                        std::function<bool()> until) {
    Entry* e = m_current;
    if (!e) return;
    e->resumePoint = h;
    SetWait(*e, kind);
    e->suspendFrame = Time::frameCount();
    e->until = std::move(until);
    if (kind == WaitKind::Seconds) {
        double from = e->lastWasTimed ? e->lastDeadline : Engine::Get().time().time;
        e->deadline = from + seconds;
    }
    e->lastWasTimed = false;
}

void Scheduler::Resume(Entry& e) {
    if (e.stopped || !e.top || e.top.done()) return;
    Entry* prev = m_current;
    m_current = &e;
    e.running = true;
    SetWait(e, WaitKind::None);
    e.resumePoint.resume();
    e.running = false;
    m_current = prev;
    if (e.top.done()) MarkStopped(e);
}

void Scheduler::SetWait(Entry& e, WaitKind kind) {
    --m_waiting[static_cast<int>(e.wait)];
    e.wait = kind;
    ++m_waiting[static_cast<int>(kind)];
}

void Scheduler::MarkStopped(Entry& e) {
    e.stopped = true;
    m_needsSweep = true;
}

template <class Pred>
void Scheduler::ResumeWhere(Pred pred) {
    // Routines started while resuming wait for the next pass. The list is not compacted under
    // this loop (a wait-until predicate may start or stop routines); the sweep follows it.
    ++m_passes;
    size_t n = m_entries.size();
    for (size_t i = 0; i < n && i < m_entries.size(); ++i) {
        Entry& e = *m_entries[i];
        if (e.stopped || e.running) continue;
        if (e.ownerToken && !e.ownerToken->alive) {
            MarkStopped(e);
            continue;
        }
        if (pred(e)) Resume(e);
    }
    --m_passes;
    Sweep();
}

void Scheduler::ResumeFrameWaits() {
    if (Waiting(WaitKind::NextFrame) + Waiting(WaitKind::Seconds) + Waiting(WaitKind::Until) == 0)
        return;
    const int64_t frame = Time::frameCount();
    const double now = Engine::Get().time().time;
    ResumeWhere([&](Entry& e) {
        if (e.suspendFrame >= frame) return false;  // never in the frame it waited
        switch (e.wait) {
            case WaitKind::NextFrame:
                return true;
            case WaitKind::Seconds:
                if (now + kTimeEpsilon >= e.deadline) {
                    e.lastDeadline = e.deadline;
                    // Set after Resume resets wait; Suspend reads it.
                    e.lastWasTimed = true;
                    return true;
                }
                return false;
            case WaitKind::Until:
                return !e.until || e.until();
            default:
                return false;
        }
    });
}

void Scheduler::ResumeEndOfFrame() {
    if (Waiting(WaitKind::EndOfFrame) == 0) return;
    ResumeWhere([](Entry& e) { return e.wait == WaitKind::EndOfFrame; });
}

void Scheduler::ResumePhysicsStep() {
    if (Waiting(WaitKind::PhysicsStep) == 0) return;
    ResumeWhere([](Entry& e) { return e.wait == WaitKind::PhysicsStep; });
}

Scheduler::Entry* Scheduler::FindEntry(uint64_t id) const {
    auto before = [](const std::unique_ptr<Entry>& e, uint64_t v) { return e->id < v; };
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id, before);
    return it != m_entries.end() && (*it)->id == id ? it->get() : nullptr;
}

void Scheduler::Stop(RoutineHandle h) {
    if (Entry* e = FindEntry(h.id)) MarkStopped(*e);
    Sweep();
}

void Scheduler::StopAll(Component* owner) {
    // Every component being destroyed or deactivated comes here; most own no routine.
    if (owner && owner->m_routineEntries == 0) return;
    for (auto& e : m_entries)
        if (e->owner == owner && !e->stopped) MarkStopped(*e);
    Sweep();
}

bool Scheduler::IsRunning(RoutineHandle h) const {
    const Entry* e = FindEntry(h.id);
    return e && !e->stopped;
}

size_t Scheduler::Count() const {
    size_t n = 0;
    for (auto& e : m_entries)
        if (!e->stopped) ++n;
    return n;
}

void Scheduler::Sweep() {
    // Frames are destroyed only when no routine is executing, so a routine that stops itself
    // (or its owner) finishes its current step safely.
    if (m_current || m_passes > 0 || !m_needsSweep) return;
    m_needsSweep = false;
    std::vector<std::unique_ptr<Entry>> drop;
    size_t kept = 0;
    for (auto& e : m_entries) {
        if (e->stopped)
            drop.push_back(std::move(e));
        else
            m_entries[kept++] = std::move(e);
    }
    m_entries.resize(kept);
    for (auto& e : drop) {
        --m_waiting[static_cast<int>(e->wait)];
        if (e->owner && e->ownerToken && e->ownerToken->alive) --e->owner->m_routineEntries;
        if (e->top) {
            // A frame's locals may stop or start routines as they are destroyed.
            auto h = e->top;
            e->top = {};
            h.destroy();
        }
    }
}

}  // namespace cf
