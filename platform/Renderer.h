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
//
// Cost: a renderer joins a list when it is made and leaves it when destroyed, and a second list
// while it is active and enabled, so a frame's draw looks only at renderers that can draw (not at
// the scene's other components, nor at inactive ones such as pooled damage numbers). Both lists
// stay in creation order, which is roughly the order of the renderers in memory: the draw's walk
// goes through them front to back rather than jumping about.
#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Material.h"
#include "platform/Math.h"

namespace cf {

class RenderContext;

class Renderer : public Component {
public:
    // Starts on the project's renderer sorting layer (ProjectSettings.h).
    Renderer();
    ~Renderer() override;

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

    // Every renderer that exists, in creation order, attached or not, active or not; null where
    // one was destroyed since the list was last closed up (this call closes it up once the holes
    // are a fair share). Valid until the next renderer is made or destroyed, which must not
    // happen while a caller walks it.
    static const std::vector<Renderer*>& All();
    // The renderers that are active and enabled now, in creation order, never null. Same
    // validity as All(), and also ends when a renderer is enabled, disabled, activated or
    // deactivated. Cost: a call after such changes closes up the holes and merges the renderers
    // that came back into their places (a pass over the list of pointers; the renderers
    // themselves are not touched).
    static const std::vector<Renderer*>& Drawable();
    // Grows with every renderer made: creation order among renderers alive at once.
    uint64_t creationSerial() const { return m_serial; }

private:
    void ActiveOrEnabledChanged() override;
    size_t m_listIndex;
    bool m_drawable = false;  // listed in Drawable() (or waiting to be merged into it)
    uint64_t m_serial;
};

}  // namespace cf
