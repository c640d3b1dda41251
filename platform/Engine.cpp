#include "platform/Engine.h"

#include <algorithm>

#include "platform/Debug.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/SceneManager.h"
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
    g_engine.reset();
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
    // and kill tweens), then routine frames and tweens, then the systems.
    std::vector<Ref<GameObject>> roots;
    for (auto* o : m_objectOrder)
        if (o && !o->m_parent) roots.emplace_back(o);
    for (auto& r : roots)
        if (GameObject* o = r.get()) DestroyNow(o);
    m_objects.clear();
    m_scheduler.reset();
    m_tweens.reset();
    m_systems.clear();
}

void Engine::RunFrames(int frames, float frameTime) {
    for (int i = 0; i < frames; ++i) Frame(frameTime);
}

void Engine::Frame(float frameTime) {
    if (frameTime < 0) frameTime = 0;
    m_time.frameCount++;
    m_time.unscaledDeltaTime = frameTime;
    m_time.unscaledTime += frameTime;
    m_time.deltaTime = frameTime * m_time.timeScale;
    m_time.time += m_time.deltaTime;

    for (auto& s : m_systems) s->PollInput();
    m_input->BeginFrame();
    for (auto& s : m_systems) s->InputReady();

    m_time.fixedAccumulator += m_time.deltaTime;
    int steps = 0;
    while (m_time.fixedAccumulator + 1e-9 >= m_time.fixedDeltaTime) {
        m_time.fixedAccumulator -= m_time.fixedDeltaTime;
        if (++steps > kMaxFixedStepsPerFrame) {
            m_time.fixedAccumulator = 0;  // a long stall: drop the backlog rather than spiral
            break;
        }
        m_time.inFixedStep = true;
        for (auto& s : m_systems) s->FixedStep(m_time.fixedDeltaTime);
        m_time.inFixedStep = false;
        m_scheduler->ResumePhysicsStep();
    }

    RunStarts();
    RunUpdates(false);
    m_scheduler->ResumeFrameWaits();
    m_tweens->Update(m_time.deltaTime, m_time.unscaledDeltaTime);
    for (auto& s : m_systems) s->Animate(m_time.deltaTime);
    RunUpdates(true);
    for (auto& s : m_systems) s->Draw();
    m_scheduler->ResumeEndOfFrame();
    ProcessDestroys();
    m_scenes->EndOfFrame();
    if (m_needsCompact) CompactLists();
}

void Engine::RunStarts() {
    for (size_t i = 0; i < m_componentOrder.size(); ++i) {
        Component* c = m_componentOrder[i];
        if (!c || c->m_started || !c->m_awoken || c->m_destroyCalled) continue;
        if (!c->isActiveAndEnabled()) continue;
        c->m_started = true;
        c->Start();
    }
}

void Engine::RunUpdates(bool late) {
    const size_t n = m_componentOrder.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = m_componentOrder[i];
        if (!c || !c->m_started || c->m_destroyCalled || !c->isActiveAndEnabled()) continue;
        if (late)
            c->LateUpdate();
        else
            c->Update();
    }
}

GameObject* Engine::CreateObject(const std::string& name) {
    auto obj = std::make_unique<GameObject>(name);
    GameObject* raw = obj.get();
    raw->m_scene = activeSceneHandle();
    m_objects.push_back(std::move(obj));
    m_objectOrder.push_back(raw);
    return raw;
}

int Engine::activeSceneHandle() const { return m_scenes->active.handle; }

void Engine::BeginConstruct() { ++m_constructDepth; }

void Engine::EndConstruct() {
    if (m_constructDepth == 0) return;
    if (--m_constructDepth > 0) return;
    // Awake and enable in creation order once everything of the block is wired.
    auto pending = std::move(m_constructPending);
    m_constructPending.clear();
    std::vector<Ref<Component>> refs(pending.begin(), pending.end());
    for (auto& r : refs)
        if (Component* c = r.get())
            if (!c->m_destroyCalled && c->gameObject()->activeInHierarchy()) CallAwakeAndEnable(c);
}

void Engine::OnComponentAttached(Component* c) {
    m_componentOrder.push_back(c);
    if (m_constructDepth > 0) {
        m_constructPending.push_back(c);
        return;
    }
    if (c->gameObject()->activeInHierarchy()) CallAwakeAndEnable(c);
}

void Engine::CallAwakeAndEnable(Component* c) {
    Ref<Component> ref(c);
    if (!c->m_awoken) {
        c->m_awoken = true;
        c->Awake();
    }
    if (!ref || c->m_destroyCalled) return;
    if (c->m_enabled && !c->m_enableCalled && c->gameObject()->activeInHierarchy() &&
        !c->gameObject()->IsPendingDestroy()) {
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
        CallAwakeAndEnable(c);
    else
        CallDisable(c);
}

void Engine::ActivationChanged(GameObject* obj, bool wasActive) {
    bool now = obj->activeInHierarchy();
    if (now == wasActive) return;
    if (m_constructDepth > 0 && now) return;  // EndConstruct wakes whatever is active then
    std::vector<Ref<GameObject>> chain;
    std::function<void(GameObject*)> collect = [&](GameObject* g) {
        chain.push_back(g);
        for (auto* ch : g->m_children)
            if (ch->m_activeSelf) collect(ch);
    };
    collect(obj);
    for (auto& gref : chain) {
        GameObject* g = gref.get();
        if (!g) continue;
        std::vector<Ref<Component>> comps;
        for (auto& c : g->m_components) comps.emplace_back(c.get());
        for (auto& cref : comps) {
            Component* c = cref.get();
            if (!c || c->m_destroyCalled) continue;
            if (now) {
                CallAwakeAndEnable(c);
            } else {
                m_scheduler->StopAll(c);  // the host ends routines of deactivated objects
                CallDisable(c);
            }
        }
    }
}

void Engine::RequestDestroy(GameObject* obj, float delay) {
    if (!obj || !obj->IsAlive()) return;
    if (delay > 0) {
        m_delayed.push_back({Ref<GameObject>(obj), m_time.time + delay});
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
    for (size_t i = 0; i < m_delayed.size();) {
        if (!m_delayed[i].obj) {
            m_delayed.erase(m_delayed.begin() + static_cast<long>(i));
        } else if (m_delayed[i].due <= m_time.time + 1e-6) {
            RequestDestroy(m_delayed[i].obj.get(), 0);
            m_delayed.erase(m_delayed.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // OnDestroy hooks may request more destroys; keep going until none are left.
    while (!m_pendingObjects.empty() || !m_pendingComponents.empty()) {
        auto comps = std::move(m_pendingComponents);
        m_pendingComponents.clear();
        for (auto& r : comps)
            if (Component* c = r.get()) DestroyComponentNow(c);
        auto objs = std::move(m_pendingObjects);
        m_pendingObjects.clear();
        for (auto& r : objs)
            if (GameObject* o = r.get()) DestroyNow(o);
    }
}

void Engine::DestroyComponentNow(Component* c) {
    if (c->m_destroyCalled) return;
    m_scheduler->StopAll(c);
    CallDisable(c);
    c->m_destroyCalled = true;
    if (c->m_awoken) c->OnDestroy();
    m_tweens->KillTarget(c);
    GameObject* g = c->gameObject();
    for (auto& p : m_componentOrder)
        if (p == c) p = nullptr;
    auto& list = g->m_components;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
            c->MarkDead();
            list.erase(it);
            break;
        }
    m_needsCompact = true;
}

void Engine::DestroyNow(GameObject* root) {
    // Whole subtree: disable hooks first, then destroy hooks, then release memory.
    std::vector<GameObject*> subtree;
    std::function<void(GameObject*)> collect = [&](GameObject* g) {
        subtree.push_back(g);
        for (auto* ch : g->m_children) collect(ch);
    };
    collect(root);
    for (auto* g : subtree) g->m_pendingDestroy = true;
    for (auto* g : subtree)
        for (auto& c : g->m_components) {
            m_scheduler->StopAll(c.get());
            CallDisable(c.get());
        }
    for (auto* g : subtree)
        for (auto& c : g->m_components)
            if (!c->m_destroyCalled) {
                c->m_destroyCalled = true;
                if (c->m_awoken) c->OnDestroy();
            }
    if (GameObject* p = root->m_parent) {
        auto& ch = p->m_children;
        ch.erase(std::remove(ch.begin(), ch.end(), root), ch.end());
        root->m_parent = nullptr;
    }
    for (auto* g : subtree) {
        m_tweens->KillTarget(g);
        for (auto& c : g->m_components) m_tweens->KillTarget(c.get());
        for (auto& s : m_systems) s->OnObjectDestroyed(g);
        for (auto& c : g->m_components) {
            for (auto& p : m_componentOrder)
                if (p == c.get()) p = nullptr;
            c->MarkDead();
        }
        g->MarkDead();
        for (auto& p : m_objectOrder)
            if (p == g) p = nullptr;
    }
    // Release memory children first; a child's unique_ptr lives in m_objects like any other.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* g = *it;
        g->m_children.clear();
        g->m_components.clear();
        for (auto& up : m_objects)
            if (up.get() == g) {
                up.reset();
                break;
            }
    }
    m_needsCompact = true;
}

void Engine::DestroyImmediateAll(int sceneHandle) {
    std::vector<Ref<GameObject>> roots;
    for (auto* o : m_objectOrder)
        if (o && !o->m_parent && o->m_scene == sceneHandle) roots.emplace_back(o);
    for (auto& r : roots)
        if (GameObject* o = r.get()) DestroyNow(o);
    m_pendingObjects.clear();
    CompactLists();
}

void Engine::CompactLists() {
    m_componentOrder.erase(std::remove(m_componentOrder.begin(), m_componentOrder.end(), nullptr),
                           m_componentOrder.end());
    m_objectOrder.erase(std::remove(m_objectOrder.begin(), m_objectOrder.end(), nullptr),
                        m_objectOrder.end());
    m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), nullptr), m_objects.end());
    m_needsCompact = false;
}

}  // namespace cf
