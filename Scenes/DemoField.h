// A small grass field for the demo and sandbox scenes, wired to the tile-map manager the way a
// match map is: ground, the three obstacle layers (water at index 2), each drawn.
#pragma once

#include <functional>

#include "platform/Tilemap.h"

namespace Scenes {

struct DemoField {
    cf::Tilemap* ground = nullptr;
    cf::Tilemap* water = nullptr;
};

// Cells [0, width) x [0, height); a cell is water where `isWater` says so, grass elsewhere.
DemoField BuildDemoField(int width, int height, const std::function<bool(int, int)>& isWater);

}  // namespace Scenes
