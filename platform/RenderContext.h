// What a renderer gets while it draws: the camera's view and the world-to-screen mapping, plus
// world-space helpers over Graphics. Valid only during Renderer::Draw.
#pragma once

#include "platform/Graphics.h"
#include "platform/Math.h"

namespace cf {

class Camera;

class RenderContext {
public:
    RenderContext(const Camera* camera, int targetWidth, int targetHeight);

    const Camera* camera() const { return m_camera; }
    // World rectangle the camera sees (empty without a camera).
    Rect view() const { return m_view; }
    // Screen pixels per world unit at the current zoom.
    float pixelsPerUnit() const { return m_ppu; }
    int targetWidth() const { return m_width; }
    int targetHeight() const { return m_height; }

    // World point to screen pixels (bottom-left origin).
    Vector2 WorldToScreen(Vector2 world) const {
        return {(world.x - m_view.x) * m_ppu, (world.y - m_view.y) * m_ppu};
    }
    Rect WorldToScreen(Rect world) const;
    // True when the world box touches the view (used for culling).
    bool IsVisible(Rect worldBox) const;

    // An axis-aligned sprite over a world rectangle, edges snapped to whole pixels so that
    // neighbouring tiles meet without seams. The fast path for tile maps.
    void DrawSpriteRect(const Sprite& sprite, Rect worldRect, Color tint = Color::White(),
                        const Material* material = nullptr) const;
    // A sprite over a world parallelogram given by three corners (bottom-left, bottom-right,
    // top-left of the picture). Handles rotation, scale and mirroring (a mirrored frame, whose
    // corners turn the other way round, draws flipped).
    void DrawSpriteQuad(const Sprite& sprite, Vector2 bl, Vector2 br, Vector2 tl,
                        const DrawOptions& opt) const;
    // A strip through world points, widths in world units, one width and colour per point
    // (at least one pixel wide). `loop` joins the last point to the first.
    void DrawPolyline(const Vector2* points, const float* widths, const Color* colors, int count,
                      bool loop, Color tint = Color::White()) const;

private:
    const Camera* m_camera;
    int m_width, m_height;
    Rect m_view;
    float m_ppu = 1.f;
};

}  // namespace cf
