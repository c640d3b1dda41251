#include "Scenes/Autoplay.h"

#include "Autoplay/AutoCommander.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/SceneLoader.h"

namespace Scenes {

namespace {
int g_listener = 0;
}

void EnableAutoplay() {
    if (g_listener != 0) return;
    cf::Engine::Get().input().playerInput = false;
    // A scene without a match controller (a menu) gets no commander.
    g_listener = cf::SceneLoader::AddSceneLoaded([](cf::Scene) { AutoCommander::AddToMatch(); });
}

void DisableAutoplay() {
    if (g_listener == 0) return;
    cf::SceneLoader::RemoveSceneLoaded(g_listener);
    g_listener = 0;
    cf::Engine::Get().input().playerInput = true;
}

bool AutoplayEnabled() {
    return g_listener != 0;
}

}  // namespace Scenes
