// The drawing side of the host: a window with an SDL renderer, or a headless target.
//
// Windowed: a resizable window (F11 or Alt+Enter toggles desktop fullscreen); every frame is drawn
// and presented; SDL events feed Input (SdlInput), window size feeds Screen, closing the window
// asks Application::Quit. Headless (no window, e.g. SDL_VIDEODRIVER=dummy): nothing is drawn
// unless a screenshot is requested; then that frame is drawn by SDL's software renderer into an
// offscreen surface of Screen's size and saved as PNG.
//
// A frame's draw: clear to the main camera's background colour, world renderers, screen-space
// renderers (order in Renderer.h). With no main camera only screen-space renderers draw.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/EngineSystem.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/ProjectSettings.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace cf {

class Renderer;

struct RenderStats {
    int renderersDrawn = 0;
    int renderersCulled = 0;
    int64_t framesDrawn = 0;
};

class RenderSystem : public EngineSystem {
public:
    struct Options {
        bool headless = true;
        std::string title = ProjectSettings::Get().windowTitle;
        int width = 1280, height = 720;
        bool fullscreen = false;
    };
    // Creates the window (or nothing, headless). A window that cannot be made is logged and the
    // system falls back to headless; see headless().
    explicit RenderSystem(const Options& options);
    ~RenderSystem() override;

    // Adds a render system to the engine (the app and tests). An engine has at most one: when it
    // already has one, that one is returned and `options` are ignored.
    static RenderSystem* Install(const Options& options);
    // The installed render system, if any.
    static RenderSystem* Get();

    bool headless() const { return m_window == nullptr; }
    // Draws the next frame (also when headless) and writes it to `path` as PNG after drawing.
    void RequestScreenshot(const std::string& path);
    // True when the last requested screenshot was written.
    bool lastScreenshotOk() const { return m_lastShotOk; }
    const RenderStats& stats() const { return m_stats; }

    void ToggleFullscreen();
    SDL_Window* window() const { return m_window; }

    void PollInput() override;
    void Draw() override;

    // Draws one frame into the caller's renderer, a target of w x h pixels (benchmarks, tools).
    void DrawInto(SDL_Renderer* renderer, int w, int h) { DrawScene(renderer, w, h); }
    // Draws one frame into a fresh software target of w x h pixels and returns it (RGBA32; the
    // caller frees it with SDL_FreeSurface). For tests that inspect pixels directly.
    SDL_Surface* DrawToSurface(int w, int h);
    // The renderers of the last drawn frame in drawing order (tests, diagnostics).
    const std::vector<Ref<Renderer>>& lastDrawOrder() const { return m_lastOrder; }

private:
    struct DrawItem {
        int layer;
        int order;
        float y;
        size_t index;
        Renderer* renderer;
    };
    void DrawScene(SDL_Renderer* renderer, int w, int h);
    void UpdateScreenSize();
    bool EnsureOffscreen(int w, int h);
    void ReleaseOffscreen();
    static SDL_Surface* ReadTarget(SDL_Renderer* renderer, int w, int h);
    static bool SavePng(SDL_Surface* surface, const std::string& path);

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Surface* m_offscreen = nullptr;
    SDL_Renderer* m_offscreenRenderer = nullptr;
    std::string m_pendingShot;
    bool m_lastShotOk = false;
    bool m_videoInit = false;
    RenderStats m_stats;
    std::vector<DrawItem> m_world, m_screen;
    std::vector<Ref<Renderer>> m_lastOrder;
};

}  // namespace cf
