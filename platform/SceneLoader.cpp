/*
 * Keeps a table of scene definitions and replaces the running scene with one of them, working on
 * the single SceneState that the engine holds. LoadScene and LoadSceneInBackground only record a
 * request there; SceneState::EndOfFrame later takes it up and calls Activate, which tears down the
 * old scene, builds the new one, tells the listeners and then sorts out the textures.
 * LoadSceneImmediate skips the queue and calls Activate directly.
 */
#include "platform/SceneLoader.h"

#include <unordered_set>

#include "platform/Animator.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/SpriteRenderer.h"
#include "platform/Texture.h"

namespace cf {

namespace {
SceneState& S() {
    return Engine::Get().scenes();
}
const SceneDefinition* FindDef(int index) {
    for (auto& d : S().definitions)
        if (d.buildPosition == index) return &d;
    return nullptr;
}
}  // namespace

// Replaces a definition with the same build position in place, so positions stay unique and
// FindDef's first match is the only one.
void SceneLoader::RegisterScene(SceneDefinition def) {
    for (auto& d : S().definitions)
        if (d.buildPosition == def.buildPosition) {
            d = std::move(def);
            return;
        }
    S().definitions.push_back(std::move(def));
}

int SceneLoader::sceneCount() {
    return static_cast<int>(S().definitions.size());
}
Scene SceneLoader::ActiveScene() {
    return S().active;
}

int SceneLoader::IndexOf(const std::string& name) {
    for (auto& d : S().definitions)
        if (d.name == name) return d.buildPosition;
    return -1;
}

void SceneLoader::LoadScene(int buildPosition) {
    if (!FindDef(buildPosition)) {
        Debug::LogError("no scene at build position " + std::to_string(buildPosition));
        return;
    }
    // A later call in the same frame overwrites this, so the last request wins.
    S().pendingIndex = buildPosition;
}

void SceneLoader::LoadScene(const std::string& name) {
    int i = IndexOf(name);
    if (i < 0) {
        Debug::LogError("no scene named " + name);
        return;
    }
    LoadScene(i);
}

std::shared_ptr<SceneLoadHandle> SceneLoader::LoadSceneInBackground(int buildPosition) {
    auto op = std::make_shared<SceneLoadHandle>();
    op->m_buildPosition = buildPosition;
    if (!FindDef(buildPosition)) {
        Debug::LogError("no scene at build position " + std::to_string(buildPosition));
        // Marked done at once, so a caller polling isDone() does not wait for a load that was
        // never queued; its progress stays 0.
        op->m_done = true;
        return op;
    }
    S().async = op;
    return op;
}

std::shared_ptr<SceneLoadHandle> SceneLoader::LoadSceneInBackground(const std::string& name) {
    return LoadSceneInBackground(IndexOf(name));
}

void SceneLoader::LoadSceneImmediate(int buildPosition) {
    if (!FindDef(buildPosition)) {
        Debug::LogError("no scene at build position " + std::to_string(buildPosition));
        return;
    }
    S().Activate(buildPosition);
}

int SceneLoader::AddSceneLoaded(std::function<void(Scene)> listener) {
    int id = S().nextListenerId++;
    S().loadedListeners.emplace_back(id, std::move(listener));
    return id;
}

void SceneLoader::RemoveSceneLoaded(int id) {
    auto& l = S().loadedListeners;
    for (auto it = l.begin(); it != l.end(); ++it)
        if (it->first == id) {
            l.erase(it);
            return;
        }
}

namespace {
// The sheets the new scene shows, decoded during the load rather than at its first frames; the
// rest of the previous scene's pictures are let go. Runs with no renderer do not draw, so they
// decode nothing until a screenshot asks.
void PreparePictures(Engine& eng) {
    std::unordered_set<const Texture*> seen;
    const bool drawing = Texture::AnyRenderer();
    auto use = [&](const SpritePtr& sprite) {
        if (!sprite || !sprite->texture || !seen.insert(sprite->texture.get()).second) return;
        if (drawing)
            sprite->texture->Prepare();
        else
            sprite->texture->MarkUsed();
    };
    for (SpriteRenderer* r : eng.FindAllOfType<SpriteRenderer>(true)) use(r->sprite);
    for (Animator* a : eng.FindAllOfType<Animator>(true)) {
        if (!a->controller()) continue;
        for (const AnimatorState& state : a->controller()->states)
            if (state.clip)
                for (const SpritePtr& frame : state.clip->frames) use(frame);
    }
}
}  // namespace

void SceneState::Activate(int buildPosition) {
    const SceneDefinition* def = FindDef(buildPosition);
    if (!def) return;
    Engine& eng = Engine::Get();
    // Must run while active still holds the old handle, which selects the objects to destroy.
    eng.DestroyImmediateAll(active.handle);
    // Clears the marks first; PreparePictures then goes through the new scene's textures, and
    // ReleaseUnused comes last so that it sees the result.
    Texture::MarkAllUnused();
    active = Scene{def->buildPosition, def->name, nextHandle++};
    auto build = def->build;  // the definition list may change while building
    {
        WiringScope wiring;
        if (build) build();
    }
    // A copy, so a listener may add or remove listeners without breaking the loop; such changes
    // count from the next load.
    auto listeners = loadedListeners;
    for (auto& [id, fn] : listeners) fn(active);
    PreparePictures(eng);
    Texture::ReleaseUnused();
}

void SceneState::EndOfFrame() {
    if (async && !async->m_done) {
        const SceneDefinition* def = FindDef(async->m_buildPosition);
        size_t total = def ? def->preload.size() : 0;
        // Runs at most one step per frame. With three steps the progress reads 0.3, 0.6 and 0.9,
        // and the third step and the activation can fall in the same call.
        if (def && async->m_stepsDone < total) {
            def->preload[async->m_stepsDone++]();
        }
        async->m_progress =
            total == 0 ? 0.9f
                       : 0.9f * static_cast<float>(async->m_stepsDone) / static_cast<float>(total);
        if (async->m_stepsDone >= total && async->mayActivate) {
            // The slot and the pending index are cleared before Activate, so a load requested by
            // the build function or a listener survives. This also drops a LoadScene queued before
            // the background load finished.
            auto op = async;
            async.reset();
            pendingIndex = -1;
            Activate(op->m_buildPosition);
            op->m_progress = 1.f;
            op->m_done = true;
            return;
        }
    }
    if (pendingIndex >= 0) {
        int i = pendingIndex;
        pendingIndex = -1;
        Activate(i);
    }
}

}  // namespace cf
