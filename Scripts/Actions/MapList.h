// The playable maps as the set-up screens list them: Content/maps/maps.json, one entry per map
// in chooser order (keys in Content/maps/README.md). Each entry becomes one shared MapSO that
// keeps the MapID stored in the list, so a saved set-up finds its map again; only a MapSO made
// at run time carries a fresh random id.
//
// Checked at load: every key, 2 to 4 start positions, Players equal to their number, build
// positions 2 + index, MapIDs distinct. A fault is one line naming the file and the key, e.g.
//   "Content/maps/maps.json: [2].PlayerPositions: must hold 2 to 4 start positions"
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Actions/MapSO.h"

class MapList {
public:
    struct Entry {
        std::string file;  // the map file in Content/maps
        MapSOPtr map;
    };

    static constexpr const char* kFile = "maps/maps.json";
    // Map i is the scene at build position 2 + i, and 100 is the unit sandbox's.
    static constexpr size_t kMaxMaps = 98;

    // None at the first fault, with its line in `error`.
    static std::optional<std::vector<Entry>> Load(std::string* error);
};
