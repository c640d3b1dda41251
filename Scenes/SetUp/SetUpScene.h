// The set-up scene "选择关卡": the map chooser over the set-up screen, the opponent and position
// columns, the four starting-amount selectors, the error panel, the loading overlay and the
// saved set-up (SaveManager), wired the way an editor scene would be.
//
// Laid out on the 1920x1080 canvas; every control is at least 70 canvas units tall, so it stays
// a comfortable target for a finger at 1280x720 as well.
#pragma once

namespace Scenes {

void BuildSetUpScene();

}  // namespace Scenes
