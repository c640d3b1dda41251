// A stand-in match scene: the map's tile layers drawn from the tile atlas (or coloured cells when
// the map or the atlas is missing), its trees, sheep, gold mines, castles and units as idle
// sprites, a main camera that pans within the map's camera bounds, and a title line. Nothing in
// it plays; the real match scene replaces it at the same build position.
#pragma once

#include <string>

void BuildPlaceholderMatchScene(const std::string& mapFile);
