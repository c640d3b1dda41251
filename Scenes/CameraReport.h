// One line describing the main camera, for tests that drive the real program from outside:
//   camera <x> <y> <z> view <half width> <half height> bounds <minX> <minY> <maxX> <maxY>
// bounds is the world box of the scene's CameraBounds area (±1e9 without one). Empty when the
// scene has no main camera.
#pragma once

#include <string>

namespace Scenes {

std::string CameraReportLine();

}  // namespace Scenes
