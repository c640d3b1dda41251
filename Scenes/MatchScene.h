// The match scenes: one per map of Content/maps/maps.json, at build position 2 + its index.
//
// LoadMatchContent reads and checks everything a match needs (the map list, every map, the unit
// types and their state machines) once at start-up; a fault is one line naming the file and what
// is wrong, which the program prints before it stops. BuildMatchScene then wires a match the way
// an editor scene would: camera, tile layers and their manager, camera bounds, the match
// controller with its pooled templates, the map's trees, sheep, gold mines, buildings and units,
// the production labels and the HUD (MatchHud.h), one opponent agent per colour, and the battle
// music.
#pragma once

#include <string>
#include <vector>

#include "Actions/MapSO.h"

namespace Scenes {

struct MatchEntry {
    std::string file;  // Content/maps/<file>
    MapSOPtr map;
};

// False with one line in `error` at the first fault.
bool LoadMatchContent(std::string* error);
// The maps in chooser order (empty before LoadMatchContent).
const std::vector<MatchEntry>& MatchEntries();
void BuildMatchScene(const MatchEntry& entry, int buildPosition);

// The opponents' difficulties (red, yellow, purple; EnemyType values 0 None to 3 Hard) of a match
// started without the set-up screen; a colour the map has no side for stays None. Empty (the
// default): every opponent None.
void SetCommandLineOpponents(std::vector<int> difficulties);

}  // namespace Scenes
