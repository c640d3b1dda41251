// A screen-space canvas: the root of a tree of UI objects, drawn over the world.
//
// Widgets are laid out in canvas units on a reference resolution (1920x1080 by default) and
// scaled to the window: scaleFactor = 2^lerp(log2(W / refW), log2(H / refH), match), so match 0
// follows the width, 1 the height and 0.5 (the default) sits between them. The canvas covers the
// whole window: W / scaleFactor by H / scaleFactor canvas units.
//
// Canvases draw after every world renderer, ordered by sorting layer (they start on the project's
// canvas layer, ProjectSettings.h), sortingOrder and creation; the same order, reversed, decides
// which canvas a pointer hits first. An open drop-down's list draws over the rest of its canvas.
//
// Making the first canvas installs the EventSystem, which routes pointer input to the widgets.
#pragma once

#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/ProjectSettings.h"
#include "platform/Renderer.h"
#include "platform/ui/LayoutRect.h"

namespace cf {

class UIElement;

class Canvas : public Renderer {
public:
    Vector2 referenceResolution{1920.f, 1080.f};
    float matchWidthOrHeight = 0.5f;

    Canvas() { sortingLayerName = ProjectSettings::Get().canvasSortingLayer; }

    // A new root object with a LayoutRect and a Canvas.
    static Canvas* Create(const std::string& name = "Canvas");
    // The scale for a window of w x h pixels.
    static float ScaleFor(int w, int h, Vector2 reference, float match);

    // Screen pixels per canvas unit for the current window.
    float scaleFactor() const;
    // Size in canvas units.
    Vector2 size() const;
    LayoutRect::Frame frame() const;
    LayoutRect* rectTransform() const { return LayoutRect::Of(sceneObject()); }

    // Active canvases, in drawing order (back to front).
    static std::vector<Canvas*> AllInDrawOrder();
    // Raycast targets of this canvas under `point`, topmost first, appended to `out`. Hidden
    // objects, disabled elements and points outside a clipping parent are skipped.
    void Raycast(Vector2 point, std::vector<UIElement*>& out) const;

    bool ScreenSpace() const override { return true; }
    void Draw(RenderContext& ctx) override;

protected:
    void OnCreate() override;
};

}  // namespace cf
