// One playable map as the set-up screens and the match see it: preview, name, identity,
// description and the start positions of the sides (world units). Shared and read-only once
// loaded; a map made at run time gets a fresh random identity.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Math.h"
#include "platform/Sprite.h"

class MapSO {
public:
    cf::SpritePtr MapImage;
    std::string MapName;
    std::string MapID = cf::Guid::NewGuid();
    std::string Description;
    std::vector<cf::Vector2> PlayerPositions;

    int PlayerCount() const { return static_cast<int>(PlayerPositions.size()); }
};

using MapSOPtr = std::shared_ptr<const MapSO>;
