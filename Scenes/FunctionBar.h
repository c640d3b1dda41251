// The match's function bar down the right edge, the hint that rectangle selection is armed, and
// the options panel that pausing shows (continue, retreat and a tick box).
#pragma once

class GameManager;
namespace cf {
class Canvas;
}

namespace Scenes {

void BuildFunctionBar(cf::Canvas& canvas, GameManager& gm);

}  // namespace Scenes
