// The host loop: owns every scene object, runs the component lifecycle, routines, tweens, the
// fixed physics step and the systems, in one documented order (Frame). One engine exists per
// process; tests call Engine::Reset() to start from a clean slate.
//
// Cost: Update walks a flat list of components in creation order; Start looks only at the
// components not started yet. Finds by name or tag read an index kept in creation order (the
// default tag is not indexed: finding "Untagged" scans). Destroying an object costs its subtree,
// not the size of the scene: every object and component knows its place in the lists.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/EngineSystem.h"
#include "platform/SceneObject.h"

namespace cf {

class Scheduler;
class TweenManager;
struct InputState;
struct SceneState;

struct TimeState {
    double time = 0;      // game time, seconds
    double realTime = 0;  // sum of frame times
    float deltaTime = 0;  // this frame's game-time step
    float realDeltaTime = 0;
    float timeScale = 1;
    float physicsStep = 0.02f;
    double fixedAccumulator = 0;
    int64_t frameCount = 0;
    bool inFixedStep = false;
};

class Engine {
public:
    // While an engine is torn down (Reset, or the end of the process) Get() still answers that
    // engine, with tearingDown() true, so the hooks the teardown runs reach the engine they
    // belong to; an object they make then is torn down with it.
    static Engine& Get();
    // Destroys every object and system and starts a fresh engine (time 0, seed 0, empty log).
    static void Reset();

    Engine();
    ~Engine();

    // The simulation advances in steps; a step is what the game calls a frame, and game code
    // sees its time as the frame time. Order of one step:
    //   poll input (each step takes its own) -> UI routes pointer events ->
    //   physics steps due (next-physics-step routines resume after each) ->
    //   Start of new components -> Update (creation order) -> routines -> tweens ->
    //   animation (clip events) -> AfterUpdate -> draw (when this step is drawn) ->
    //   after-step output (sound) -> end-of-frame routines ->
    //   deferred and delayed destroys -> scene change
    // Headless runs and tests take one step per call, of any length, and draw it. A window
    // calls DrawnFrame, which runs fixed steps of kStepTime and draws after the last, so the
    // same seed and the same input per step give the same match in a window and headless.
    static constexpr float kStepTime = 1.f / 60.f;
    // Steps one drawn frame may run; beyond that a stall is dropped, and the game runs slower
    // than the clock for a moment instead of falling ever further behind.
    static constexpr int kMaxStepsPerDrawnFrame = 4;

    // One step of `frameTime` seconds (before the time scale), drawn.
    void Frame(float frameTime);
    // The headless runner: N frames with a fixed frame time.
    void RunFrames(int frames, float frameTime);
    // One drawn frame of a window, `realSeconds` after the previous one: runs the steps of
    // kStepTime that the clock has made due (at most kMaxStepsPerDrawnFrame, and at most
    // `stepLimit` when it is not negative; time left over waits for the next call), drawing
    // after the last; with no step due it only draws. Answers the number of steps run.
    int DrawnFrame(double realSeconds, int64_t stepLimit = -1);

    bool tearingDown() const { return m_tearingDown; }

    TimeState& time() { return m_time; }
    InputState& input() { return *m_input; }
    SceneState& scenes() { return *m_scenes; }
    Scheduler& scheduler() { return *m_scheduler; }
    TweenManager& tweens() { return *m_tweens; }

    template <class T>
    T* AddSystem(std::unique_ptr<T> system) {
        T* raw = system.get();
        m_systems.push_back(std::move(system));
        return raw;
    }
    template <class T>
    T* GetSystem() const {
        for (auto& s : m_systems)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // Object registry (creation order). Includes inactive and pending-destroy objects.
    const std::vector<SceneObject*>& objects() const { return m_objectOrder; }
    template <class T>
    std::vector<T*> FindAllOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto* c : m_componentOrder)
            if (c && !c->m_destroyCalled && (includeInactive || c->sceneObject()->activeInTree()))
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    template <class T>
    T* FindFirstOfType() const {
        auto all = FindAllOfType<T>();
        return all.empty() ? nullptr : all.front();
    }

    // Internal, used by SceneObject/Component.
    SceneObject* CreateObject(const std::string& name);
    void OnComponentAttached(Component* c);
    void RequestDestroy(SceneObject* obj, float delay);
    void RequestDestroy(Component* c);
    void ActivationChanged(SceneObject* obj, bool wasActive);
    void ComponentEnabledChanged(Component* c);
    void DestroyImmediateAll(int sceneHandle);  // used by scene changes
    int activeSceneHandle() const;
    // Buffers for walks that call hooks, which may start walks of their own: each nesting
    // level borrows its own set, kept for reuse, so the walks allocate nothing once warm.
    // Borrowed sets come back empty of references.
    struct WalkBuffers {
        std::vector<Ref<SceneObject>> objects;
        std::vector<Ref<Component>> components;
        std::vector<SceneObject*> subtree;
    };
    class BorrowedBuffers {
    public:
        explicit BorrowedBuffers(Engine& e);
        ~BorrowedBuffers();
        BorrowedBuffers(const BorrowedBuffers&) = delete;
        BorrowedBuffers& operator=(const BorrowedBuffers&) = delete;
        WalkBuffers* operator->() const { return m_buffers; }

    private:
        Engine& m_engine;
        WalkBuffers* m_buffers;
    };

    // Before an object's name (byTag false) or tag changes from `from` to `to`.
    void Reindex(SceneObject* obj, const std::string& from, const std::string& to, bool byTag);
    // Active objects not pending destroy with this name or tag, in creation order.
    SceneObject* FindFirst(const std::string& key, bool byTag) const;
    std::vector<SceneObject*> FindAll(const std::string& key, bool byTag) const;

private:
    void Step(float frameTime, bool draw);
    friend class WiringScope;
    void BeginConstruct();
    void EndConstruct();
    void RunStarts();
    void RunUpdates(bool late);
    void ProcessDestroys();
    void DestroyNow(SceneObject* obj);
    void DestroyComponentNow(Component* c);
    void CallCreateAndEnable(Component* c);
    void CallDisable(Component* c);
    void CompactLists();
    void Unlist(Component* c);
    static void CompactList(std::vector<Component*>& list, size_t Component::*index);
    bool Owns(const SceneObject* obj) const;

    using ObjectIndex = std::unordered_map<std::string, std::vector<SceneObject*>>;
    static void AddToIndex(ObjectIndex& index, const std::string& key, SceneObject* obj);
    static void RemoveFromIndex(ObjectIndex& index, const std::string& key, SceneObject* obj);
    // Calls `take` on each found object until it answers false.
    template <class Fn>
    void VisitFound(const std::string& key, bool byTag, Fn take) const;

    TimeState m_time;
    double m_stepDebt = 0;  // real time the window's steps have not caught up with yet
    std::unique_ptr<InputState> m_input;
    std::unique_ptr<SceneState> m_scenes;
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<TweenManager> m_tweens;
    std::vector<std::unique_ptr<EngineSystem>> m_systems;

    // m_objects (ownership) and m_objectOrder stay parallel: an object's m_orderIndex is its
    // place in both. Destroyed entries are null until CompactLists.
    std::vector<std::unique_ptr<SceneObject>> m_objects;
    std::vector<SceneObject*> m_objectOrder;
    // The lowest place destroyed since the last CompactLists (none: the largest size_t).
    size_t m_firstObjectHole = static_cast<size_t>(-1);
    std::vector<Component*> m_componentOrder;
    // Components not started yet, in creation order (null: started or destroyed).
    std::vector<Component*> m_startPending;
    // The components with a frame step (and a late step) of their own, in creation order.
    std::vector<Component*> m_updaters;
    std::vector<Component*> m_lateUpdaters;
    // Holes left in m_componentOrder by destroys; the component lists are closed up once the
    // holes are a fair share of them, not after every frame with a destroy.
    size_t m_componentHoles = 0;
    std::vector<std::unique_ptr<WalkBuffers>> m_walkBuffers;
    size_t m_walkDepth = 0;
    ObjectIndex m_byName;
    ObjectIndex m_byTag;
    std::vector<Component*> m_constructPending;
    int m_constructDepth = 0;
    struct DelayedDestroy {
        Ref<SceneObject> obj;
        double due;
    };
    std::vector<DelayedDestroy> m_delayed;
    std::vector<Ref<SceneObject>> m_pendingObjects;
    std::vector<Ref<Component>> m_pendingComponents;
    bool m_needsCompact = false;
    bool m_tearingDown = false;
    // Counts component attachments and activity or parent changes, so a destroy can tell
    // whether its hooks gave the dying objects anything new.
    uint64_t m_hierarchyEdits = 0;
};

// While one exists, components made get no hooks: OnCreate and OnEnable run in creation order when
// the outermost one ends, once the whole block (a scene build, a recipe, an object and its
// parts) has been wired. Scopes nest.
//
//   {
//       WiringScope wiring;
//       SceneObject* g = SceneObject::Create("Archer");
//       g->AddComponent<Unit>()->range = 5;  // Unit::OnCreate sees the range
//   }
class WiringScope {
public:
    WiringScope() : m_engine(Engine::Get()) { m_engine.BeginConstruct(); }
    ~WiringScope() { m_engine.EndConstruct(); }
    WiringScope(const WiringScope&) = delete;
    WiringScope& operator=(const WiringScope&) = delete;

private:
    Engine& m_engine;
};

}  // namespace cf
