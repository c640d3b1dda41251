// The built-in commander on the blue side of every match scene loaded from now on (the
// program's --autoplay, the balance benchmark). The window's pointer is switched off meanwhile:
// the commander's taps and a player's would only get in each other's way.
#pragma once

namespace Scenes {

void EnableAutoplay();
void DisableAutoplay();
bool AutoplayEnabled();

}  // namespace Scenes
