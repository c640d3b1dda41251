#include "Scenes/Autoplay.h"

#include "Autoplay/AutoCommander.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/SceneLoader.h"

namespace Scenes {

namespace {
int g_listener = 0;
bool g_pointerTaken = false;  // the player's input was on and the commander turned it off

void GivePointerBack() {
    if (!g_pointerTaken) return;
    g_pointerTaken = false;
    cf::Engine::Get().input().playerInput = true;
}

// The commander takes the player's input only while it plays a match: menus and the set-up
// screen stay the player's. Input an input script already holds is left as it is.
void OnSceneLoaded() {
    if (!AutoCommander::AddToMatch()) {
        GivePointerBack();
        return;
    }
    bool& input = cf::Engine::Get().input().playerInput;
    if (input) {
        input = false;
        g_pointerTaken = true;
    }
}
}  // namespace

void EnableAutoplay() {
    if (g_listener != 0) return;
    // A scene without a match controller (a menu) gets no commander.
    g_listener = cf::SceneLoader::AddSceneLoaded([](cf::Scene) { OnSceneLoaded(); });
}

void DisableAutoplay() {
    if (g_listener == 0) return;
    cf::SceneLoader::RemoveSceneLoaded(g_listener);
    g_listener = 0;
    GivePointerBack();
}

bool AutoplayEnabled() {
    return g_listener != 0;
}

}  // namespace Scenes
