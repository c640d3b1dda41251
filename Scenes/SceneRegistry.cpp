/*
 * Loads the content first, then registers each scene with a builder that the loader can run later.
 * The match scenes depend on the loaded map list, which is empty until LoadMatchContent has
 * succeeded.
 */
#include "Scenes/SceneRegistry.h"

#include "Scenes/CombatDemo/CombatDemoScene.h"
#include "Scenes/MainMenu/MainMenuScene.h"
#include "Scenes/MatchScene.h"
#include "Scenes/SetUp/SetUpScene.h"
#include "Scenes/Showcase/EconomyShowcaseScene.h"
#include "Scenes/TutorialTips.h"
#include "Scenes/UnitSandbox/UnitSandboxScene.h"
#include "platform/SceneLoader.h"

namespace Scenes {

bool RegisterAllScenes(std::string* error) {
    using cf::SceneLoader;
    // A failure returns before any scene is registered, with the loader's message left in error.
    if (!LoadMatchContent(error)) return false;
    if (!LoadTutorialContent(error)) return false;
    SceneLoader::RegisterScene({0, "MainMenu", [] { BuildMainMenuScene(); }, {}});
    SceneLoader::RegisterScene({1, "选择关卡", [] { BuildSetUpScene(); }, {}});
    const auto& entries = MatchEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        // Index 0 becomes position 2 and index 97 position 99; the sandboxes start at 100, which
        // leaves room for 98 maps.
        int buildPosition = 2 + static_cast<int>(i);
        // The builder captures this copy, so it does not depend on the list.
        MatchEntry entry = entries[i];
        SceneLoader::RegisterScene(
            {buildPosition,
             entry.map->MapName,
             [entry, buildPosition] { BuildMatchScene(entry, buildPosition); },
             {}});
    }
    // Sandboxes for tests and screenshots, past every real scene.
    SceneLoader::RegisterScene({100, "UnitSandbox", [] { BuildUnitSandboxScene(); }, {}});
    SceneLoader::RegisterScene({101, "CombatDemo", [] { BuildCombatDemoScene(); }, {}});
    SceneLoader::RegisterScene({102, "EconomyShowcase", [] { BuildEconomyShowcaseScene(); }, {}});
    return true;
}

}  // namespace Scenes
