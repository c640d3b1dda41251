#include "Scenes/SceneRegistry.h"

#include "Scenes/Placeholder/PlaceholderMatchScene.h"
#include "Scenes/Placeholder/PlaceholderMenuScene.h"
#include "platform/Files.h"
#include "platform/SceneManager.h"

namespace Scenes {

void RegisterAllScenes() {
    using cf::SceneManager;
    // Stand-ins until the menus and the real match scenes exist.
    SceneManager::RegisterScene({0, "MainMenu", [] { BuildPlaceholderMenuScene(); }, {}});
    SceneManager::RegisterScene({2,
                                 "初阵河谷",
                                 [] {
                                     BuildPlaceholderMatchScene(
                                         cf::FileSystem::Combine(cf::Application::contentPath(),
                                                                 "maps/tutorial_plain.json"));
                                 },
                                 {}});
}

}  // namespace Scenes
