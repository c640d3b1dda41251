// The match scene's heads-up display, wired the way an editor scene would: the resource bar at
// the top, the action bar at the bottom, and the placement and training cost panels just above
// it, all on one canvas laid out for 1920 x 1080 and scaled to the window. Buttons are at least
// 90 canvas units on a side (60 pixels on a 1280 x 720 screen), big enough for a finger.
#pragma once

class GameManager;
namespace cf {
class Canvas;
}

namespace Scenes {

// Builds the HUD on `canvas` and hands the bar and the panels to the match controller.
void BuildMatchHud(cf::Canvas& canvas, GameManager& gm);

}  // namespace Scenes
