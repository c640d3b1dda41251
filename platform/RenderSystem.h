// The drawing side of the host: a window with an SDL renderer, or a headless target.
//
// Windowed: a resizable window (F11 or Alt+Enter toggles fullscreen: a borderless window over the
// whole display, and back to the window's last place and size); every frame is drawn and presented;
// SDL events feed Input (SdlInput), window size feeds Screen, closing the window asks
// Application::Quit. Headless (no window, e.g. SDL_VIDEODRIVER=dummy): nothing is drawn unless a
// screenshot is requested; then that frame is drawn by SDL's software renderer into an offscreen
// surface of Screen's size and saved as PNG. A screenshot is encoded in memory and written like
// every other file (FileSystem::WriteAllBytes), so a run killed while writing never leaves half a
// picture.
//
// A frame's draw: clear to the main camera's background colour, world renderers, screen-space
// renderers (order in Renderer.h). With no main camera only screen-space renderers draw.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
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
        // Tests: a window even on SDL's dummy video driver, which shows nothing but keeps sizes,
        // modes and events like a real one.
        bool windowOnDummyDriver = false;
    };
    // Writes an encoded picture to a path; false, with `error` saying why, when it could not.
    using FileWriter =
        std::function<bool(const std::string& path, std::string_view bytes, std::string* error)>;

    // Creates the window (or nothing, headless). When a window was asked for and cannot be made
    // (no display, a dummy video driver), the system falls back to headless and windowError()
    // says why; reporting it is the caller's business.
    explicit RenderSystem(const Options& options);
    ~RenderSystem() override;

    // Adds a render system to the engine (the app and tests). An engine has at most one: when it
    // already has one, that one is returned and `options` are ignored.
    static RenderSystem* Install(const Options& options);
    // The installed render system, if any.
    static RenderSystem* Get();

    bool headless() const { return m_window == nullptr; }
    // Why a window that was asked for could not be made; empty otherwise.
    const std::string& windowError() const { return m_windowError; }
    // Draws the next frame (also when headless) and writes it to `path` as PNG after drawing.
    void RequestScreenshot(const std::string& path);
    // True when the last requested screenshot was written; else lastScreenshotError() says why.
    bool lastScreenshotOk() const { return m_lastShotOk; }
    const std::string& lastScreenshotError() const { return m_lastShotError; }
    // Replaces the writer screenshots go through (tests: a disk that fills up). Null restores
    // FileSystem::WriteAllBytes.
    void SetScreenshotWriter(FileWriter writer);
    const RenderStats& stats() const { return m_stats; }

    // Switches between the window and the whole display. The screen size (Screen) follows at
    // once, so the camera's aspect and every canvas are laid out for the new size next frame.
    void ToggleFullscreen();
    bool fullscreen() const { return m_fullscreen; }
    SDL_Window* window() const { return m_window; }

    void PollInput() override;
    void Draw() override;

    // Draws one frame into the caller's renderer, a target of w x h pixels (benchmarks, tools).
    // `pixels`: the surface a software renderer draws into, when the caller has it; copies that
    // only blend then skip SDL's slowest path.
    void DrawInto(SDL_Renderer* renderer, int w, int h, SDL_Surface* pixels = nullptr) {
        DrawScene(renderer, w, h, pixels);
    }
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
        uint64_t index;  // creation serial
        Renderer* renderer;
    };
    void DrawScene(SDL_Renderer* renderer, int w, int h, SDL_Surface* pixels);
    void UpdateScreenSize();
    bool EnsureOffscreen(int w, int h);
    void ReleaseOffscreen();
    static SDL_Surface* ReadTarget(SDL_Renderer* renderer, int w, int h);
    void SavePng(SDL_Surface* surface, const std::string& path);

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Surface* m_offscreen = nullptr;
    SDL_Renderer* m_offscreenRenderer = nullptr;
    std::string m_pendingShot;
    bool m_lastShotOk = false;
    std::string m_lastShotError;
    std::string m_windowError;
    FileWriter m_writer;
    bool m_videoInit = false;
    bool m_fullscreen = false;
    int m_windowedX = 0, m_windowedY = 0, m_windowedW = 0, m_windowedH = 0;
    RenderStats m_stats;
    std::vector<DrawItem> m_world, m_screen;
    std::vector<Ref<Renderer>> m_lastOrder;
};

}  // namespace cf
