// Every scene of the game by build position: 0 the main menu, 1 the set-up scene "选择关卡",
// 2 and up one match scene per map of the map list. Scene builders add their scene here, one
// SceneManager::RegisterScene line each, so the order of the game lives in one place.
#pragma once

namespace Scenes {

void RegisterAllScenes();

}  // namespace Scenes
