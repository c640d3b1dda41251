/*
 * Registers scenes by build index and changes the active one, with the shared state in the
 * engine's SceneState. Load requests wait in pendingIndex or async until SceneState::EndOfFrame
 * runs, where a background load that is ready to activate takes precedence over a plain one. Both
 * end in Activate, as does LoadSceneImmediate without waiting.
 */
#include "platform/SceneManager.h"

#include "platform/Debug.h"
#include "platform/Engine.h"

namespace cf {

namespace {
SceneState& S() {
    return Engine::Get().scenes();
}
const SceneDefinition* FindDef(int index) {
    for (auto& d : S().definitions)
        if (d.buildIndex == index) return &d;
    return nullptr;
}
}  // namespace

void SceneManager::RegisterScene(SceneDefinition def) {
    for (auto& d : S().definitions)
        if (d.buildIndex == def.buildIndex) {
            d = std::move(def);
            return;
        }
    S().definitions.push_back(std::move(def));
}

int SceneManager::sceneCountInBuildSettings() {
    return static_cast<int>(S().definitions.size());
}
Scene SceneManager::GetActiveScene() {
    return S().active;
}

int SceneManager::IndexOf(const std::string& name) {
    for (auto& d : S().definitions)
        if (d.name == name) return d.buildIndex;
    return -1;
}

void SceneManager::LoadScene(int buildIndex) {
    if (!FindDef(buildIndex)) {
        Debug::LogError("no scene at build position " + std::to_string(buildIndex));
        return;
    }
    S().pendingIndex = buildIndex;
}

void SceneManager::LoadScene(const std::string& name) {
    int i = IndexOf(name);
    if (i < 0) {
        Debug::LogError("no scene named " + name);
        return;
    }
    LoadScene(i);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    op->m_buildIndex = buildIndex;
    if (!FindDef(buildIndex)) {
        Debug::LogError("no scene at build position " + std::to_string(buildIndex));
        op->m_done = true;
        return op;
    }
    // Only one background load is held; a newer request takes the slot.
    S().async = op;
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    return LoadSceneAsync(IndexOf(name));
}

void SceneManager::LoadSceneImmediate(int buildIndex) {
    if (!FindDef(buildIndex)) {
        Debug::LogError("no scene at build position " + std::to_string(buildIndex));
        return;
    }
    S().Activate(buildIndex);
}

int SceneManager::AddSceneLoaded(std::function<void(Scene)> listener) {
    // Ids only count up, so the id of a removed listener is not given out again.
    int id = S().nextListenerId++;
    S().loadedListeners.emplace_back(id, std::move(listener));
    return id;
}

void SceneManager::RemoveSceneLoaded(int id) {
    auto& l = S().loadedListeners;
    for (auto it = l.begin(); it != l.end(); ++it)
        if (it->first == id) {
            l.erase(it);
            return;
        }
}

void SceneState::Activate(int buildIndex) {
    const SceneDefinition* def = FindDef(buildIndex);
    if (!def) return;
    Engine& eng = Engine::Get();
    eng.DestroyImmediateAll(active.handle);
    // Set before the build so that objects created there can join the new scene. The handle grows
    // with each activation, so reloading the same scene still yields a different one.
    active = Scene{def->buildIndex, def->name, nextHandle++};
    auto build = def->build;  // the definition list may change while building
    {
        // The inner block ends the wiring scope before the listeners run, so they meet a fully
        // wired scene.
        WiringScope wiring;
        if (build) build();
    }
    auto listeners = loadedListeners;
    for (auto& [id, fn] : listeners) fn(active);
}

void SceneState::EndOfFrame() {
    if (async && !async->m_done) {
        const SceneDefinition* def = FindDef(async->m_buildIndex);
        size_t total = def ? def->preload.size() : 0;
        if (def && async->m_stepsDone < total) {
            def->preload[async->m_stepsDone++]();
        }
        // Without preload steps the progress goes straight to 0.9 and activation can follow in
        // this same call. With four steps, one done gives 0.225.
        async->m_progress =
            total == 0 ? 0.9f
                       : 0.9f * static_cast<float>(async->m_stepsDone) / static_cast<float>(total);
        // While activation is withheld this test fails each frame, and a pending plain load below
        // can still run.
        if (async->m_stepsDone >= total && async->allowSceneActivation) {
            auto op = async;
            async.reset();
            pendingIndex = -1;
            Activate(op->m_buildIndex);
            op->m_progress = 1.f;
            op->m_done = true;
            return;
        }
    }
    if (pendingIndex >= 0) {
        int i = pendingIndex;
        // Cleared first, so a LoadScene made while activating is kept for the next end of frame.
        pendingIndex = -1;
        Activate(i);
    }
}

}  // namespace cf
