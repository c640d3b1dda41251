// The main menu at build position 0: the title over the first map's picture, the sliding
// buttons (start, the health warning, quit), the warning panel, the privacy prompt and the
// black screen over everything.
#pragma once

namespace Scenes {

void BuildMainMenuScene();

}  // namespace Scenes
