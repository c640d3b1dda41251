// The two outcome screens of a match, victory and defeat, on a canvas of their own drawn over the
// HUD and laid out for 1920 x 1080 (scaled to the window; the smallest text is 27 pixels high on
// a 1280 x 720 screen). Each dims the map behind it and takes every tap, so nothing is ordered
// during the 2 s before the set-up scene comes back. Both start hidden.
#pragma once

class GameManager;

namespace Scenes {

// Builds both panels and hands them to the match controller (WiningUI, FaliureUI).
void BuildMatchEndPanels(GameManager& gm);

}  // namespace Scenes
