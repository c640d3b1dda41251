// Immediate-mode 2D drawing in screen pixels, for renderers and the UI layer.
//
// Coordinates are window pixels with the origin at the bottom-left and y up, the same as Input
// and Screen. A Rect's (x, y) is its bottom-left corner. Rotations are degrees counter-clockwise.
//
// Calls draw only inside a render pass: while the render system runs Renderer::Draw (see
// Renderer.h). Outside a pass, and in a headless run that takes no screenshot this frame, every
// draw call is a no-op, so game and UI code never has to ask. Measuring text always works.
//
// Text uses one CJK-capable font (WenQuanYi Micro Hei from Debian's fonts-wqy-microhei; override
// with $CASTLEFRONT_FONT). Rendered lines and layouts are cached in an LRU shared by world and UI
// text (TextCache.h); colour and alpha are applied at draw time, so fades cost nothing.
#pragma once

#include <string>

#include "platform/Atlas.h"
#include "platform/Material.h"
#include "platform/Math.h"
#include "platform/Sprite.h"
#include "platform/Texture.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace cf {

struct DrawOptions {
    Color tint = Color::White();
    float rotation = 0;         // degrees counter-clockwise about `pivot`
    Vector2 pivot{0.5f, 0.5f};  // rotation centre as a fraction of the destination rect
    bool flipX = false;
    bool flipY = false;
    const Material* material = nullptr;  // null: "Sprites/Default"
    float sliceScale = 1.f;              // sliced draws: screen pixels per border texel
};

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct TextStyle {
    int size = 32;  // pixel height of the font's em
    Color color = Color::White();
    TextAlign anchor = TextAlign::MiddleCenter;
    bool wrap = false;  // wrap at the area's width (lines break at spaces and between CJK glyphs)
};

// One corner of a coloured, optionally textured triangle.
struct Vertex {
    Vector2 position;  // screen pixels, bottom-left origin
    Color color = Color::White();
    Vector2 uv;  // 0..1 over the texture, top-left origin
};

class Graphics {
public:
    // True while a render pass draws into a target; false means every draw call is dropped.
    static bool IsDrawing();
    // Size of the target being drawn (the window, or the offscreen surface), else Screen's size.
    static int targetWidth();
    static int targetHeight();

    // A sprite stretched over `dst`.
    static void DrawSprite(const Sprite& sprite, Rect dst, const DrawOptions& opt = {});
    // A sprite drawn nine-sliced: its border stays unscaled, the middle stretches.
    static void DrawSpriteSliced(const Sprite& sprite, Rect dst, const DrawOptions& opt = {});
    // A region of a texture (pixels, top-left origin) stretched over `dst`.
    static void DrawTexture(const Texture& texture, Rect src, Rect dst,
                            const DrawOptions& opt = {});

    static void FillRect(Rect r, Color c);
    static void DrawRect(Rect r, Color c, float thickness = 1.f);  // outline inside r
    static void DrawLine(Vector2 a, Vector2 b, Color c, float width = 1.f);
    // Triangles: `count` vertices, three per triangle. Texture may be null (plain colour).
    static void DrawTriangles(const Vertex* vertices, int count, const Texture* texture = nullptr);

    // Text laid out inside `area` by the style's anchor (an empty area at a point works too).
    static void DrawText(const std::string& utf8, Rect area, const TextStyle& style);
    // Width and height the text takes at `size` pixels; wrapWidth > 0 wraps at that width.
    static Vector2 MeasureText(const std::string& utf8, int size, float wrapWidth = 0);

    // While one lives, the draws made are steady: pictures that look the same from frame to
    // frame as long as the calls that draw them do (a map's tile layers). A software pass that
    // opens with steady draws keeps the target as it stands after them once two passes in a row
    // open alike, and later passes that open with exactly the same draws (the same pictures and
    // pixels, rects, tints and options, in the same order, into the same target cleared to the
    // same colour) get those pixels back in one copy instead of drawing them. Any other draw or
    // a clip ends the opening run. Other renderers ignore it.
    // Cost: a copy of the target kept; per pass, a look over the cleared target and a compare of
    // each steady call.
    class SteadyDraws {
    public:
        SteadyDraws();
        ~SteadyDraws();
        SteadyDraws(const SteadyDraws&) = delete;
        SteadyDraws& operator=(const SteadyDraws&) = delete;
    };

    // Clip rectangles nest: each push is intersected with the one below it.
    static void PushClip(Rect r);
    static void PopClip();

    // Render-system use: a pass draws into `renderer`, a target of w x h pixels. `pixels`, for
    // a software renderer, is the surface it draws into (null when unknown).
    static void BeginPass(SDL_Renderer* renderer, int w, int h, SDL_Surface* pixels = nullptr);
    static void EndPass();
    static SDL_Renderer* passRenderer();
    // What the current or last pass sent to its renderer (benchmarks, tests): geometry calls
    // made from batched draws, the pictures (quads) and triangle draws in them, and plain fills.
    struct PassCalls {
        int batches = 0;
        int quads = 0;
        int shapes = 0;
        int fills = 0;
        // Software pass: pictures copied by our own loops rather than SDL's.
        int copies = 0;
        // Software pass: 1 when its leading steady draws came from the kept pixels.
        int steadyKept = 0;
        // Window pass: text-line pages emptied to make room (every page full).
        int linePagesEmptied = 0;
    };
    static PassCalls passCalls();
};

}  // namespace cf
