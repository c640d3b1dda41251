// Base of everything the render system draws. Derive from it, override Draw (and WorldBounds for
// culling), and the object is drawn each frame while it is active and the renderer enabled. This
// is the one hook for drawing: sprite renderers, lines, trails, particles, world text, tile maps
// and UI canvases all derive from Renderer.
//
// Order each frame: world renderers first, sorted by sorting layer (SortingLayer.h), then
// sortingOrder, then higher SortY first (further up the map is further back), then creation
// order; each is skipped when WorldBounds misses the camera view. Then screen-space renderers
// (ScreenSpace() true: UI), sorted by layer, order and creation, never culled; they draw in
// screen pixels through Graphics.
//
// Draw must only draw: no object creation, destruction or state the game reads.
#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Material.h"
#include "platform/Math.h"

namespace cf {

class RenderContext;

class Renderer : public Component {
public:
    // Starts on the project's renderer sorting layer (ProjectSettings.h).
    Renderer();

    std::string sortingLayerName;
    int sortingOrder = 0;
    // Null draws with the shared "Sprites/Default" material.
    MaterialPtr material;

    // The material this renderer draws with (never null).
    const Material& EffectiveMaterial() const;
    int sortingLayerIndex() const;

    virtual void Draw(RenderContext& ctx) = 0;
    // World-space box used for culling; Rect{} with w < 0 means "always draw".
    virtual Rect WorldBounds() const { return Rect{0, 0, -1, -1}; }
    // The y the renderer sorts by within its layer and order (default: the object's position).
    virtual float SortY() const;
    virtual bool ScreenSpace() const { return false; }
};

}  // namespace cf
