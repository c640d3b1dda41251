// A small map in the Tiled JSON format, as the map generator writes them: 6 x 4 cells of 64 px,
// the six tile layers and seven object layers of a match map. Tests change one thing at a time
// to make a wrong file.
//
// Cells (x, y), y up: ground everywhere but (5, 0), which is water on Obstacle2; a cliff on
// Obstacle0 at (0, 3). Objects: a tree at (2.5, 2.5), a sheep at (1.25, 1.5), a gold mine at
// (4, 2), a completed Blue castle at (1, 1), a Blue worker at (2, 1), start positions 1 at (1, 1)
// and 2 at (5, 3), camera bounds over the whole map. Properties: MapID 7, Players 2.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace testmaps {

nlohmann::json SmallTiledMap();
// The layer of that name (tile or object), for tests to edit.
nlohmann::json& LayerNamed(nlohmann::json& map, const std::string& name);

}  // namespace testmaps
