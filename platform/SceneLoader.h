// Scenes: numbered build positions with names, each built by a function (the scene's wiring).
// Loads happen at the end of the frame: every object of the old scene is destroyed (objects kept
// across loads survive), the new scene is built with creation hooks deferred until it is fully wired, then
// the scene-loaded listeners run. A background load prepares the scene over several frames,
// reports progress up to 0.9 and waits at 0.9 until activation is allowed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cf {

struct Scene {
    int buildPosition = -1;
    std::string name;
    int handle = 0;
    bool IsValid() const { return buildPosition >= 0; }
};

class SceneLoadHandle {
public:
    float progress() const { return m_progress; }
    bool isDone() const { return m_done; }
    bool mayActivate = true;

private:
    friend class SceneLoader;
    friend struct SceneState;
    float m_progress = 0;
    bool m_done = false;
    int m_buildPosition = -1;
    size_t m_stepsDone = 0;
};

struct SceneDefinition {
    int buildPosition = -1;
    std::string name;
    std::function<void()> build;
    // Work a background load spreads over frames before the scene activates (content reads).
    std::vector<std::function<void()>> preload;
};

struct SceneState {
    std::vector<SceneDefinition> definitions;
    Scene active;
    int nextHandle = 1;
    int pendingIndex = -1;
    std::shared_ptr<SceneLoadHandle> async;
    std::vector<std::pair<int, std::function<void(Scene)>>> loadedListeners;
    int nextListenerId = 1;
    // Runs queued work at the end of a frame.
    void EndOfFrame();
    void Activate(int buildPosition);
};

class SceneLoader {
public:
    static void RegisterScene(SceneDefinition def);
    static int sceneCount();
    static Scene ActiveScene();
    // Unknown positions or names are logged and ignored.
    static void LoadScene(int buildPosition);
    static void LoadScene(const std::string& name);
    static std::shared_ptr<SceneLoadHandle> LoadSceneInBackground(int buildPosition);
    static std::shared_ptr<SceneLoadHandle> LoadSceneInBackground(const std::string& name);
    // Loads at once, outside the frame loop (start-up and tests).
    static void LoadSceneImmediate(int buildPosition);
    static int AddSceneLoaded(std::function<void(Scene)> listener);
    static void RemoveSceneLoaded(int id);
    static int IndexOf(const std::string& name);
};

}  // namespace cf
