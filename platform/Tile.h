// A tile: what one cell of a tile map shows. Tiles are shared, immutable assets (TilePtr); a
// cell copies the tile's colour and flags when the tile is set and may change them afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Math.h"

namespace cf {

enum class TileFlags : uint8_t {
    None = 0,
    // The cell keeps the tile's colour: Tilemap::SetColor is ignored until the flag is cleared.
    LockColor = 1,
};

constexpr TileFlags operator|(TileFlags a, TileFlags b) {
    return static_cast<TileFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr TileFlags operator&(TileFlags a, TileFlags b) {
    return static_cast<TileFlags>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr TileFlags operator~(TileFlags a) {
    return static_cast<TileFlags>(~static_cast<uint8_t>(a));
}
constexpr bool HasFlag(TileFlags set, TileFlags flag) {
    return (set & flag) != TileFlags::None;
}

struct Tile {
    // Resource path of the picture (Resources::LoadSprite), e.g. "tiles/grass".
    std::string sprite;
    Color color = Color::White();
    TileFlags flags = TileFlags::LockColor;
};

using TilePtr = std::shared_ptr<const Tile>;

inline TilePtr MakeTile(std::string sprite, Color color = Color::White(),
                        TileFlags flags = TileFlags::LockColor) {
    return std::make_shared<const Tile>(Tile{std::move(sprite), color, flags});
}

}  // namespace cf
