// Every scene of the game by build position: 0 the main menu, 1 the set-up scene "选择关卡",
// 2 and up one match scene per map of the map list. Scene builders add their scene here, one
// SceneLoader::RegisterScene line each, so the order of the game lives in one place.
#pragma once

#include <string>

namespace Scenes {

// Reads and checks the content the scenes are built from, then registers them. False with one
// line in `error` (naming the file and what is wrong) when some content is missing or wrong.
bool RegisterAllScenes(std::string* error);

}  // namespace Scenes
