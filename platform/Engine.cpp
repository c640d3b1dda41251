#include "platform/Engine.h"

#include <algorithm>

#include "platform/Debug.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/SceneLoader.h"
#include "platform/Scheduler.h"
#include "platform/Tween.h"

namespace cf {

namespace {
std::unique_ptr<Engine> g_engine;
constexpr int kMaxFixedStepsPerFrame = 8;
}  // namespace

Engine& Engine::Get() {
    if (!g_engine) g_engine = std::make_unique<Engine>();
    return *g_engine;
}

void Engine::Reset() {
    if (g_engine) {
        // The dying engine stays the one Get() answers until its destructor is done: hooks run
        // by the teardown (a tween kill, a manager saying goodbye) must not build another.
        delete g_engine.get();
        (void)g_engine.release();
    }
    g_engine = std::make_unique<Engine>();
    Random::InitState(0);
    Debug::Clear();
    Screen::SetSize(1920, 1080);
}

Engine::Engine()
    : m_input(std::make_unique<InputState>()),
      m_scenes(std::make_unique<SceneState>()),
      m_scheduler(std::make_unique<Scheduler>()),
      m_tweens(std::make_unique<TweenManager>()) {}

Engine::~Engine() {
    // Tear down in a defined order: every object with its hooks (which may still stop routines
    // and kill tweens), then routine frames and tweens, then the systems. An object a hook makes
    // meanwhile goes in a further round; a few rounds end even hooks that always make another.
    m_tearingDown = true;
    constexpr int kTeardownRounds = 8;
    std::vector<Ref<SceneObject>> roots;
    for (int round = 0; round < kTeardownRounds; ++round) {
        roots.clear();
        for (auto* o : m_objectOrder)
            if (o && !o->m_parent) roots.emplace_back(o);
        if (roots.empty()) break;
        for (auto& r : roots)
            if (SceneObject* o = r.get()) DestroyNow(o);
    }
    m_objects.clear();
    m_scheduler.reset();
    m_tweens.reset();
    m_systems.clear();
}

void Engine::RunFrames(int frames, float frameTime) {
    for (int i = 0; i < frames; ++i) Frame(frameTime);
}

void Engine::Frame(float frameTime) {
    Step(frameTime, true);
}

int Engine::DrawnFrame(double realSeconds, int64_t stepLimit) {
    if (realSeconds > 0) m_stepDebt += realSeconds;
    // A hair of tolerance: a display at exactly 60 Hz must not skip a step to rounding.
    int64_t due = static_cast<int64_t>((m_stepDebt + 1e-7) / kStepTime);
    if (due > kMaxStepsPerDrawnFrame) {
        due = kMaxStepsPerDrawnFrame;
        m_stepDebt = due * static_cast<double>(kStepTime);
    }
    if (stepLimit >= 0) due = std::min(due, stepLimit);
    m_stepDebt = std::max(0.0, m_stepDebt - due * static_cast<double>(kStepTime));
    for (int64_t i = 0; i < due; ++i) Step(kStepTime, i == due - 1);
    if (due == 0)
        for (auto& s : m_systems) s->Draw();
    return static_cast<int>(due);
}

void Engine::Step(float frameTime, bool draw) {
    if (frameTime < 0) frameTime = 0;
    m_time.frameCount++;
    m_time.realDeltaTime = frameTime;
    m_time.realTime += frameTime;
    m_time.deltaTime = frameTime * m_time.timeScale;
    m_time.time += m_time.deltaTime;

    for (auto& s : m_systems) s->PollInput();
    m_input->BeginFrame();
    for (auto& s : m_systems) s->InputReady();

    m_time.fixedAccumulator += m_time.deltaTime;
    int steps = 0;
    while (m_time.fixedAccumulator + 1e-9 >= m_time.physicsStep) {
        m_time.fixedAccumulator -= m_time.physicsStep;
        if (++steps > kMaxFixedStepsPerFrame) {
            m_time.fixedAccumulator = 0;  // a long stall: drop the backlog rather than spiral
            break;
        }
        m_time.inFixedStep = true;
        for (auto& s : m_systems) s->FixedStep(m_time.physicsStep);
        m_time.inFixedStep = false;
        m_scheduler->ResumePhysicsStep();
    }

    RunStarts();
    RunUpdates(false);
    m_scheduler->ResumeFrameWaits();
    m_tweens->Update(m_time.deltaTime, m_time.realDeltaTime);
    for (auto& s : m_systems) s->Animate(m_time.deltaTime);
    RunUpdates(true);
    if (draw)
        for (auto& s : m_systems) s->Draw();
    for (auto& s : m_systems) s->AfterStep();
    m_scheduler->ResumeEndOfFrame();
    ProcessDestroys();
    m_scenes->EndOfFrame();
    if (m_needsCompact) CompactLists();
}

void Engine::RunStarts() {
    // Components added by a Start join this pass, as they would in the full list.
    bool removed = false;
    for (size_t i = 0; i < m_startPending.size(); ++i) {
        Component* c = m_startPending[i];
        if (!c || !c->m_awoken || c->m_destroyCalled || !c->isActiveAndEnabled()) continue;
        c->m_started = true;
        m_startPending[i] = nullptr;
        c->m_startIndex = static_cast<size_t>(-1);
        removed = true;
        c->Start();
    }
    if (removed) CompactList(m_startPending, &Component::m_startIndex);
}

void Engine::Unlist(Component* c) {
    if (c->m_orderIndex < m_componentOrder.size() && m_componentOrder[c->m_orderIndex] == c) {
        m_componentOrder[c->m_orderIndex] = nullptr;
        ++m_componentHoles;
    }
    if (c->m_startIndex < m_startPending.size() && m_startPending[c->m_startIndex] == c)
        m_startPending[c->m_startIndex] = nullptr;
    if (c->m_updateIndex < m_updaters.size() && m_updaters[c->m_updateIndex] == c)
        m_updaters[c->m_updateIndex] = nullptr;
    if (c->m_lateIndex < m_lateUpdaters.size() && m_lateUpdaters[c->m_lateIndex] == c)
        m_lateUpdaters[c->m_lateIndex] = nullptr;
    c->m_startIndex = static_cast<size_t>(-1);
}

void Engine::CompactList(std::vector<Component*>& list, size_t Component::*index) {
    size_t kept = 0;
    for (Component* c : list)
        if (c) {
            c->*index = kept;
            list[kept++] = c;
        }
    list.resize(kept);
}

void Engine::RunUpdates(bool late) {
    // Components added during the pass wait for the next frame, as they are not started yet.
    const std::vector<Component*>& list = late ? m_lateUpdaters : m_updaters;
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        Component* c = list[i];
        if (!c || !c->m_started || c->m_destroyCalled || !c->m_enabled) continue;
        if (!c->m_sceneObject->m_activeInTree) continue;
        if (late)
            c->AfterUpdate();
        else
            c->Update();
    }
}

SceneObject* Engine::CreateObject(const std::string& name) {
    auto obj = std::make_unique<SceneObject>(name);
    SceneObject* raw = obj.get();
    raw->m_scene = activeSceneHandle();
    raw->m_orderIndex = m_objects.size();
    m_objects.push_back(std::move(obj));
    m_objectOrder.push_back(raw);
    AddToIndex(m_byName, raw->m_name, raw);
    return raw;
}

namespace {
// The tag every object starts with is not indexed: nearly every object has it.
const std::string kUntagged = "Untagged";

bool ByCreation(const SceneObject* a, const SceneObject* b) {
    return a->GetInstanceID() < b->GetInstanceID();
}
}  // namespace

bool Engine::Owns(const SceneObject* obj) const {
    return obj->m_orderIndex < m_objectOrder.size() && m_objectOrder[obj->m_orderIndex] == obj;
}

void Engine::AddToIndex(ObjectIndex& index, const std::string& key, SceneObject* obj) {
    auto& list = index[key];
    // Objects are created in id order, so new ones go at the end.
    if (list.empty() || ByCreation(list.back(), obj))
        list.push_back(obj);
    else
        list.insert(std::lower_bound(list.begin(), list.end(), obj, ByCreation), obj);
}

void Engine::RemoveFromIndex(ObjectIndex& index, const std::string& key, SceneObject* obj) {
    auto it = index.find(key);
    if (it == index.end()) return;
    auto& list = it->second;
    auto pos = std::lower_bound(list.begin(), list.end(), obj, ByCreation);
    if (pos != list.end() && *pos == obj) list.erase(pos);
    if (list.empty()) index.erase(it);
}

void Engine::Reindex(SceneObject* obj, const std::string& from, const std::string& to, bool byTag) {
    // An object of another engine (one being torn down) is not in this one's index.
    if (!Owns(obj)) return;
    ObjectIndex& index = byTag ? m_byTag : m_byName;
    if (!byTag || from != kUntagged) RemoveFromIndex(index, from, obj);
    if (!byTag || to != kUntagged) AddToIndex(index, to, obj);
}

template <class Fn>
void Engine::VisitFound(const std::string& key, bool byTag, Fn take) const {
    auto usable = [](const SceneObject* o) {
        return o && !o->m_pendingDestroy && o->activeInTree();
    };
    if (byTag && key == kUntagged) {
        for (SceneObject* o : m_objectOrder)
            if (usable(o) && o->m_tag == key && !take(o)) return;
        return;
    }
    const ObjectIndex& index = byTag ? m_byTag : m_byName;
    auto it = index.find(key);
    if (it == index.end()) return;
    for (SceneObject* o : it->second)
        if (usable(o) && !take(o)) return;
}

SceneObject* Engine::FindFirst(const std::string& key, bool byTag) const {
    SceneObject* found = nullptr;
    VisitFound(key, byTag, [&found](SceneObject* o) {
        found = o;
        return false;
    });
    return found;
}

std::vector<SceneObject*> Engine::FindAll(const std::string& key, bool byTag) const {
    std::vector<SceneObject*> out;
    VisitFound(key, byTag, [&out](SceneObject* o) {
        out.push_back(o);
        return true;
    });
    return out;
}

int Engine::activeSceneHandle() const {
    return m_scenes->active.handle;
}

void Engine::BeginConstruct() {
    ++m_constructDepth;
}

Engine::BorrowedBuffers::BorrowedBuffers(Engine& e) : m_engine(e) {
    auto& pool = e.m_walkBuffers;
    if (e.m_walkDepth == pool.size()) pool.push_back(std::make_unique<WalkBuffers>());
    m_buffers = pool[e.m_walkDepth++].get();
}

Engine::BorrowedBuffers::~BorrowedBuffers() {
    m_buffers->objects.clear();
    m_buffers->components.clear();
    m_buffers->subtree.clear();
    --m_engine.m_walkDepth;
}

void Engine::EndConstruct() {
    if (m_constructDepth == 0) return;
    if (--m_constructDepth > 0) return;
    // OnCreate and enable in creation order once everything of the block is wired.
    BorrowedBuffers buffers(*this);
    auto& refs = buffers->components;
    refs.assign(m_constructPending.begin(), m_constructPending.end());
    m_constructPending.clear();
    for (auto& r : refs)
        if (Component* c = r.get())
            if (!c->m_destroyCalled && c->sceneObject()->activeInTree()) CallCreateAndEnable(c);
}

void Engine::OnComponentAttached(Component* c) {
    ++m_hierarchyEdits;
    c->m_orderIndex = m_componentOrder.size();
    m_componentOrder.push_back(c);
    c->m_startIndex = m_startPending.size();
    m_startPending.push_back(c);
    if (c->m_hasUpdate) {
        c->m_updateIndex = m_updaters.size();
        m_updaters.push_back(c);
    }
    if (c->m_hasAfterUpdate) {
        c->m_lateIndex = m_lateUpdaters.size();
        m_lateUpdaters.push_back(c);
    }
    if (m_constructDepth > 0) {
        m_constructPending.push_back(c);
        return;
    }
    if (c->sceneObject()->activeInTree()) CallCreateAndEnable(c);
}

void Engine::CallCreateAndEnable(Component* c) {
    Ref<Component> ref(c);
    if (!c->m_awoken) {
        c->m_awoken = true;
        c->OnCreate();
    }
    if (!ref || c->m_destroyCalled) return;
    if (c->m_enabled && !c->m_enableCalled && c->sceneObject()->activeInTree() &&
        !c->sceneObject()->IsPendingDestroy()) {
        c->m_enableCalled = true;
        c->OnEnable();
    }
}

void Engine::CallDisable(Component* c) {
    if (c->m_enableCalled) {
        c->m_enableCalled = false;
        c->OnDisable();
    }
}

void Engine::ComponentEnabledChanged(Component* c) {
    if (!c->m_awoken || c->m_destroyCalled) return;
    if (c->m_enabled)
        CallCreateAndEnable(c);
    else
        CallDisable(c);
}

void Engine::ActivationChanged(SceneObject* obj, bool wasActive) {
    ++m_hierarchyEdits;  // reparenting ends here too
    bool now = obj->activeInTree();
    if (now == wasActive) return;
    if (m_constructDepth > 0 && now) return;  // EndConstruct wakes whatever is active then
    BorrowedBuffers buffers(*this);
    auto& chain = buffers->objects;
    auto collect = [&chain](auto& self, SceneObject* g) -> void {
        chain.emplace_back(g);
        for (auto* ch : g->m_children)
            if (ch->m_activeFlag) self(self, ch);
    };
    collect(collect, obj);
    auto& comps = buffers->components;
    for (auto& gref : chain) {
        SceneObject* g = gref.get();
        if (!g) continue;
        comps.clear();
        for (auto& c : g->m_components) comps.emplace_back(c.get());
        for (auto& cref : comps) {
            Component* c = cref.get();
            if (!c || c->m_destroyCalled) continue;
            if (now) {
                CallCreateAndEnable(c);
            } else {
                m_scheduler->StopAll(c);  // the host ends routines of deactivated objects
                CallDisable(c);
            }
        }
    }
}

void Engine::RequestDestroy(SceneObject* obj, float delay) {
    if (!obj || !obj->IsAlive()) return;
    if (delay > 0) {
        m_delayed.push_back({Ref<SceneObject>(obj), m_time.time + delay});
        return;
    }
    if (obj->m_pendingDestroy) return;
    obj->m_pendingDestroy = true;
    m_pendingObjects.emplace_back(obj);
}

void Engine::RequestDestroy(Component* c) {
    if (!c || !c->IsAlive()) return;
    m_pendingComponents.emplace_back(c);
}

void Engine::ProcessDestroys() {
    // One pass that keeps the waiting ones in order (RequestDestroy with no delay never adds here).
    size_t kept = 0;
    for (size_t i = 0; i < m_delayed.size(); ++i) {
        DelayedDestroy& d = m_delayed[i];
        if (!d.obj) continue;
        if (d.due <= m_time.time + 1e-6) {
            RequestDestroy(d.obj.get(), 0);
            continue;
        }
        if (kept != i) m_delayed[kept] = std::move(d);
        ++kept;
    }
    m_delayed.resize(kept);
    // OnDestroy hooks may request more destroys; keep going until none are left.
    while (!m_pendingObjects.empty() || !m_pendingComponents.empty()) {
        auto comps = std::move(m_pendingComponents);
        m_pendingComponents.clear();
        for (auto& r : comps)
            if (Component* c = r.get()) DestroyComponentNow(c);
        auto objs = std::move(m_pendingObjects);
        m_pendingObjects.clear();
        for (auto& r : objs)
            if (SceneObject* o = r.get()) DestroyNow(o);
    }
}

void Engine::DestroyComponentNow(Component* c) {
    if (c->m_destroyCalled) return;
    m_scheduler->StopAll(c);
    CallDisable(c);
    c->m_destroyCalled = true;
    SceneObject* g = c->sceneObject();
    g->ForgetLookups();
    if (c->m_awoken) c->OnDestroy();
    m_tweens->KillTarget(c);
    Unlist(c);
    auto& list = g->m_components;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
            c->MarkDead();
            list.erase(it);
            break;
        }
    g->ForgetLookups();
    m_needsCompact = true;
}

void Engine::DestroyNow(SceneObject* root) {
    // Whole subtree: disable hooks first, then destroy hooks, then release memory. The hooks see
    // a snapshot; what they add to a dying object (a component, an effect parented under it) is
    // found by walking the subtree again and goes through the same hooks in a further round, so
    // nothing outlives the object it was given to.
    BorrowedBuffers buffers(*this);
    auto& subtree = buffers->subtree;  // every object taken, parents before children
    auto& comps = buffers->components;
    auto collect = [&subtree](auto& self, SceneObject* g) -> void {
        if (!g->m_destroying) {
            g->m_destroying = true;
            g->m_pendingDestroy = true;
            subtree.push_back(g);
        }
        for (auto* ch : g->m_children) self(self, ch);
    };
    for (;;) {
        collect(collect, root);
        comps.clear();
        for (auto* g : subtree)
            for (auto& c : g->m_components)
                if (!c->m_destroyCalled) comps.emplace_back(c.get());
        if (comps.empty()) break;
        const uint64_t edits = m_hierarchyEdits;
        for (auto& r : comps)
            if (Component* c = r.get()) {
                m_scheduler->StopAll(c);
                CallDisable(c);
            }
        for (auto& r : comps) {
            Component* c = r.get();
            if (!c || c->m_destroyCalled) continue;
            c->m_destroyCalled = true;
            c->sceneObject()->ForgetLookups();
            if (c->m_awoken) c->OnDestroy();
        }
        if (m_hierarchyEdits == edits) break;
    }
    if (SceneObject* p = root->m_parent) {
        auto& ch = p->m_children;
        ch.erase(std::remove(ch.begin(), ch.end(), root), ch.end());
        root->m_parent = nullptr;
        root->m_transform.Edited();
    }
    for (auto* g : subtree) {
        m_tweens->KillTarget(g);
        for (auto& c : g->m_components) m_tweens->KillTarget(c.get());
        for (auto& s : m_systems) s->OnObjectDestroyed(g);
        for (auto& c : g->m_components) {
            Unlist(c.get());
            c->MarkDead();
        }
        g->ForgetLookups();
        g->MarkDead();
        if (Owns(g)) {
            m_objectOrder[g->m_orderIndex] = nullptr;
            m_firstObjectHole = std::min(m_firstObjectHole, g->m_orderIndex);
            RemoveFromIndex(m_byName, g->m_name, g);
            if (g->m_tag != kUntagged) RemoveFromIndex(m_byTag, g->m_tag, g);
        }
    }
    // Release memory children first; a child's unique_ptr lives in m_objects like any other.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        SceneObject* g = *it;
        // A child a hook moved out to a living parent was dying already: that parent forgets it.
        if (SceneObject* p = g->m_parent; p && p->IsAlive()) {
            auto& ch = p->m_children;
            ch.erase(std::remove(ch.begin(), ch.end(), g), ch.end());
        }
        g->m_children.clear();
        g->m_components.clear();
        if (g->m_orderIndex < m_objects.size() && m_objects[g->m_orderIndex].get() == g)
            m_objects[g->m_orderIndex].reset();
    }
    m_needsCompact = true;
}

void Engine::DestroyImmediateAll(int sceneHandle) {
    std::vector<Ref<SceneObject>> roots;
    for (auto* o : m_objectOrder)
        if (o && !o->m_parent && o->m_scene == sceneHandle) roots.emplace_back(o);
    for (auto& r : roots)
        if (SceneObject* o = r.get()) DestroyNow(o);
    m_pendingObjects.clear();
    CompactLists();
}

void Engine::CompactLists() {
    if (m_componentHoles * 8 > m_componentOrder.size()) {
        CompactList(m_componentOrder, &Component::m_orderIndex);
        CompactList(m_updaters, &Component::m_updateIndex);
        CompactList(m_lateUpdaters, &Component::m_lateIndex);
        m_componentHoles = 0;
    }
    // The two object lists hold the same objects at the same places. Most destroyed objects are
    // recent (shots, effects), so closing up from the first hole leaves the long-lived map alone.
    size_t kept = std::min(m_firstObjectHole, m_objectOrder.size());
    for (size_t i = kept; i < m_objectOrder.size(); ++i)
        if (SceneObject* g = m_objectOrder[i]) {
            g->m_orderIndex = kept;
            m_objectOrder[kept] = g;
            m_objects[kept++] = std::move(m_objects[i]);
        }
    m_objectOrder.resize(kept);
    m_objects.resize(kept);
    m_firstObjectHole = static_cast<size_t>(-1);
    m_needsCompact = false;
}

}  // namespace cf
