// Draws the Tilemap on the same object: each cell's tile picture stretched over the cell, tinted
// by the map's colour times the cell's colour. Only the cells inside the camera view are visited,
// so a 128 x 128 map costs what the screen shows. Tile pictures are resource paths
// (Resources::LoadSprite), resolved once per distinct tile. Starts on the project's tile-map
// sorting layer (ProjectSettings.h); give each tile layer its own sortingOrder (ground, obstacles,
// water, overlays).
//
// The cells are steady draws (Graphics::SteadyDraws): a software frame that opens with the map's
// layers gets them back from the frames before while nothing they show changes.
//
// The map's transform may move and scale it; it is not rotated.
#pragma once

#include <memory>
#include <unordered_map>

#include "platform/Object.h"
#include "platform/ProjectSettings.h"
#include "platform/Renderer.h"
#include "platform/Sprite.h"
#include "platform/Tile.h"

namespace cf {

class Tilemap;

class TilemapRenderer : public Renderer {
public:
    TilemapRenderer() { sortingLayerName = ProjectSettings::Get().tileMapSortingLayer; }

    void Draw(RenderContext& ctx) override;
    Rect WorldBounds() const override;
    // Cells drawn in the last frame (diagnostics, tests).
    int cellsDrawn() const { return m_cellsDrawn; }

private:
    const Tilemap* map() const;
    SpritePtr SpriteFor(const TilePtr& tile);

    mutable Ref<Tilemap> m_map;
    // Keyed by tile identity; the weak pointer tells a dead tile from a new one at the same
    // address.
    struct Resolved {
        std::weak_ptr<const Tile> tile;
        SpritePtr sprite;
    };
    std::unordered_map<const Tile*, Resolved> m_sprites;
    int m_cellsDrawn = 0;
};

}  // namespace cf
