#include "platform/RenderSystem.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/RenderContext.h"
#include "platform/Renderer.h"
#include "platform/SceneObject.h"
#include "platform/SdlInput.h"
#include "platform/Texture.h"

namespace cf {

namespace {
RenderSystem* g_instance = nullptr;

// SDL_RWops that appends what is written to a string: PNGs are encoded in memory, then written
// in one go.
size_t SDLCALL AppendWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::string*>(rw->hidden.unknown.data1);
    out->append(static_cast<const char*>(data), size * count);
    return count;
}
Sint64 SDLCALL AppendSize(SDL_RWops* rw) {
    return static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size());
}
Sint64 SDLCALL AppendSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    // Only "where am I" is meaningful for an append-only stream.
    if (offset == 0 && whence == RW_SEEK_CUR) return AppendSize(rw);
    return SDL_SetError("seek in an append-only stream");
}
size_t SDLCALL AppendRead(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}
int SDLCALL AppendClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

bool EncodePng(SDL_Surface* surface, std::string& out, std::string& error) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        error = SDL_GetError();
        return false;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = AppendSize;
    rw->seek = AppendSeek;
    rw->read = AppendRead;
    rw->write = AppendWrite;
    rw->close = AppendClose;
    rw->hidden.unknown.data1 = &out;
    if (IMG_SavePNG_RW(surface, rw, 1) != 0) {
        error = IMG_GetError();
        return false;
    }
    return true;
}

// How many renderers ahead the draw's walks ask for memory, and how much of a renderer or a
// transform they ask for (a renderer with its own fields is four or five cache lines).
constexpr size_t kFetchAhead = 8;
template <int kLines>
void Prefetch(const void* p) {
    for (int i = 0; i < kLines; ++i) __builtin_prefetch(static_cast<const char*>(p) + 64 * i);
}
void PrefetchRenderer(const Renderer* r) {
    Prefetch<5>(r);
}
void PrefetchTransform(const Renderer* r) {
    Prefetch<3>(&r->transform());
}

// The drawing order as one number: sorting layer, then order, then higher y first. False when a
// value does not fit (more than 256 layers, an order beyond +-2^23, a y that is not a number).
bool DrawKey(int layer, int order, float y, uint64_t& key) {
    if (layer < 0 || layer > 255 || order < -(1 << 23) || order >= (1 << 23) || std::isnan(y))
        return false;
    if (y == 0) y = 0;  // -0 ties with +0, as when compared
    uint32_t u = std::bit_cast<uint32_t>(y);
    u = (u & 0x80000000u) ? ~u : (u | 0x80000000u);  // grows as the float does
    key = (uint64_t(layer) << 56) | (uint64_t(uint32_t(order + (1 << 23))) << 32) | uint32_t(~u);
    return true;
}

// Sorts by DrawKey and keeps the items' order among equal keys: they come in creation order, so
// the result is the drawing order (layer, order, higher y first, creation). A radix sort, a byte
// at a time, passing over the bytes all items share (most frames draw a few layers and orders);
// a comparison sort where some value does not fit the key.
template <class Item, class Less>
void SortForDrawing(std::vector<Item>& items, Less less) {
    struct Keyed {
        uint64_t key;
        uint32_t at;
    };
    static std::vector<Keyed> from, to;
    static std::vector<Item> sorted;
    const size_t n = items.size();
    if (n < 2) return;
    from.resize(n);
    to.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const Item& it = items[i];
        if (!DrawKey(it.layer, it.order, it.y, from[i].key)) {
            std::sort(items.begin(), items.end(), less);
            return;
        }
        from[i].at = static_cast<uint32_t>(i);
    }
    for (int shift = 0; shift < 64; shift += 8) {
        size_t count[256] = {};
        for (const Keyed& k : from) ++count[(k.key >> shift) & 255];
        if (count[(from[0].key >> shift) & 255] == n) continue;  // all alike in this byte
        size_t start = 0;
        for (size_t& c : count) start += std::exchange(c, start);
        for (const Keyed& k : from) to[count[(k.key >> shift) & 255]++] = k;
        from.swap(to);
    }
    sorted.clear();
    for (const Keyed& k : from) sorted.push_back(items[k.at]);
    items.swap(sorted);
}

bool DummyVideo() {
    const char* d = SDL_GetCurrentVideoDriver();
    return !d || std::strcmp(d, "dummy") == 0 || std::strcmp(d, "offscreen") == 0;
}

}  // namespace

RenderSystem::RenderSystem(const Options& options) {
    g_instance = this;
    if (options.headless) return;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        m_windowError = SDL_GetError();
        return;
    }
    m_videoInit = true;
    if (DummyVideo() && !options.windowOnDummyDriver) {
        const char* driver = SDL_GetCurrentVideoDriver();
        m_windowError =
            std::string("the video driver \"") + (driver ? driver : "?") + "\" has no screen";
        return;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN;
    m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!m_window) {
        m_windowError = SDL_GetError();
        return;
    }
    SDL_SetWindowMinimumSize(m_window, 320, 240);
    m_renderer =
        SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer) {
        m_windowError = std::string("no renderer: ") + SDL_GetError();
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
        return;
    }
    Texture::RendererCreated(m_renderer, true);
    UpdateScreenSize();
    if (options.fullscreen) ToggleFullscreen();
}

RenderSystem::~RenderSystem() {
    ReleaseOffscreen();
    if (m_renderer) {
        Texture::RendererDestroyed(m_renderer);
        SDL_DestroyRenderer(m_renderer);
    }
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (g_instance == this) g_instance = nullptr;
}

RenderSystem* RenderSystem::Install(const Options& options) {
    if (auto* existing = Engine::Get().GetSystem<RenderSystem>()) return existing;
    return Engine::Get().AddSystem(std::make_unique<RenderSystem>(options));
}

RenderSystem* RenderSystem::Get() {
    return g_instance;
}

void RenderSystem::RequestScreenshot(const std::string& path) {
    m_pendingShot = path;
    m_lastShotOk = false;
    m_lastShotError.clear();
}

void RenderSystem::SetScreenshotWriter(FileWriter writer) {
    m_writer = std::move(writer);
}

void RenderSystem::UpdateScreenSize() {
    int w = 0, h = 0;
    if (m_renderer && SDL_GetRendererOutputSize(m_renderer, &w, &h) == 0 && w > 0 && h > 0)
        Screen::SetSize(w, h);
}

// Not SDL's desktop fullscreen: with no window manager (X without one, as under Xvfb) it centres
// the unchanged window on a black cover yet reports the display's size, so the picture is drawn
// for a size it does not have, and leaving it keeps the wrong size. Moving and sizing the window
// ourselves gives it the size SDL reports, with or without a window manager.
void RenderSystem::ToggleFullscreen() {
    if (!m_window) return;
    if (!m_fullscreen) {
        SDL_Rect display;
        int index = SDL_GetWindowDisplayIndex(m_window);
        if (index < 0 || SDL_GetDisplayBounds(index, &display) != 0) return;
        SDL_GetWindowPosition(m_window, &m_windowedX, &m_windowedY);
        SDL_GetWindowSize(m_window, &m_windowedW, &m_windowedH);
        SDL_SetWindowBordered(m_window, SDL_FALSE);
        SDL_SetWindowPosition(m_window, display.x, display.y);
        SDL_SetWindowSize(m_window, display.w, display.h);
    } else {
        SDL_SetWindowBordered(m_window, SDL_TRUE);
        SDL_SetWindowSize(m_window, m_windowedW, m_windowedH);
        SDL_SetWindowPosition(m_window, m_windowedX, m_windowedY);
    }
    m_fullscreen = !m_fullscreen;
    UpdateScreenSize();
}

void RenderSystem::PollInput() {
    if (!m_videoInit) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                Application::Quit();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED)
                    UpdateScreenSize();
                SdlInput::Handle(e, Screen::width(), Screen::height());
                break;
            case SDL_KEYDOWN: {
                SDL_Keycode k = e.key.keysym.sym;
                bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                if (!e.key.repeat &&
                    (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))))
                    ToggleFullscreen();
                break;
            }
            default:
                SdlInput::Handle(e, Screen::width(), Screen::height());
                break;
        }
    }
}

void RenderSystem::DrawScene(SDL_Renderer* renderer, int w, int h, SDL_Surface* pixels) {
    const Camera* cam = Camera::main();
    Color bg = cam ? cam->backgroundColor : Color::Black();
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(std::clamp(bg.r, 0.f, 1.f) * 255),
                           static_cast<Uint8>(std::clamp(bg.g, 0.f, 1.f) * 255),
                           static_cast<Uint8>(std::clamp(bg.b, 0.f, 1.f) * 255), 255);
    SDL_RenderClear(renderer);

    Graphics::BeginPass(renderer, w, h, pixels);
    RenderContext ctx(cam, w, h);
    m_stats.renderersDrawn = m_stats.renderersCulled = 0;
    m_world.clear();
    m_screen.clear();
    // Only active, enabled renderers are listed, in creation order; the serial keeps that order
    // in the sort.
    const std::vector<Renderer*>& drawable = Renderer::Drawable();
    const size_t count = drawable.size();
    for (size_t i = 0; i < count; ++i) {
        // Thousands of renderers and their transforms, each in its own allocation: ask for the
        // ones a few steps on while this one is looked at, the renderer first, then (once it is
        // likely in) its transform.
        if (i + 2 * kFetchAhead < count) PrefetchRenderer(drawable[i + 2 * kFetchAhead]);
        if (i + kFetchAhead < count) PrefetchTransform(drawable[i + kFetchAhead]);
        Renderer* r = drawable[i];
        if (r->IsPendingDestroy()) continue;
        DrawItem item{r->sortingLayerIndex(), r->sortingOrder, 0.f, r->creationSerial(), r};
        if (r->ScreenSpace()) {
            m_screen.push_back(item);
            continue;
        }
        if (!ctx.camera()) continue;
        if (!ctx.IsVisible(r->WorldBounds())) {
            ++m_stats.renderersCulled;
            continue;
        }
        item.y = r->SortY();
        m_world.push_back(item);
    }
    // Screen items all sort with y 0: by layer, order and creation.
    SortForDrawing(m_world, [](const DrawItem& a, const DrawItem& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.y != b.y) return a.y > b.y;  // further up the map draws first, behind
        return a.index < b.index;
    });
    SortForDrawing(m_screen, [](const DrawItem& a, const DrawItem& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.index < b.index;
    });
    // The order is kept as references, rewritten only where it changed since the last frame: a
    // reference made or dropped is an atomic count on a block of its own, for every renderer.
    size_t drawn = 0;
    for (auto* list : {&m_world, &m_screen})
        for (size_t i = 0; i < list->size(); ++i) {
            // Drawn in another order than walked: ask again, the same way.
            if (i + 2 * kFetchAhead < list->size())
                PrefetchRenderer((*list)[i + 2 * kFetchAhead].renderer);
            if (i + kFetchAhead < list->size())
                PrefetchTransform((*list)[i + kFetchAhead].renderer);
            const DrawItem& item = (*list)[i];
            item.renderer->Draw(ctx);
            if (drawn == m_lastOrder.size())
                m_lastOrder.emplace_back(item.renderer);
            else if (m_lastOrder[drawn].token() != item.renderer->Token())
                m_lastOrder[drawn] = Ref<Renderer>(item.renderer);
            ++drawn;
            ++m_stats.renderersDrawn;
        }
    m_lastOrder.resize(drawn);
    Graphics::EndPass();
    ++m_stats.framesDrawn;
}

bool RenderSystem::EnsureOffscreen(int w, int h) {
    if (m_offscreen && m_offscreen->w == w && m_offscreen->h == h) return true;
    ReleaseOffscreen();
    m_offscreen = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!m_offscreen) return false;
    m_offscreenRenderer = SDL_CreateSoftwareRenderer(m_offscreen);
    if (!m_offscreenRenderer) {
        SDL_FreeSurface(m_offscreen);
        m_offscreen = nullptr;
        return false;
    }
    Texture::RendererCreated(m_offscreenRenderer);
    return true;
}

void RenderSystem::ReleaseOffscreen() {
    if (m_offscreenRenderer) {
        Texture::RendererDestroyed(m_offscreenRenderer);
        SDL_DestroyRenderer(m_offscreenRenderer);
        m_offscreenRenderer = nullptr;
    }
    if (m_offscreen) SDL_FreeSurface(m_offscreen);
    m_offscreen = nullptr;
}

SDL_Surface* RenderSystem::ReadTarget(SDL_Renderer* renderer, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

void RenderSystem::SavePng(SDL_Surface* surface, const std::string& path) {
    std::string png, error;
    if (!surface) {
        error = SDL_GetError();
    } else if (EncodePng(surface, png, error)) {
        m_lastShotOk =
            m_writer ? m_writer(path, png, &error) : FileSystem::WriteAllBytes(path, png, &error);
    }
    if (!m_lastShotOk) m_lastShotError = error.empty() ? "unknown error" : error;
}

void RenderSystem::Draw() {
    if (m_renderer) {
        DrawScene(m_renderer, Screen::width(), Screen::height(), nullptr);
        if (!m_pendingShot.empty()) {
            SDL_Surface* s = ReadTarget(m_renderer, Screen::width(), Screen::height());
            SavePng(s, m_pendingShot);
            if (s) SDL_FreeSurface(s);
            m_pendingShot.clear();
        }
        SDL_RenderPresent(m_renderer);
        return;
    }
    // Headless: only a requested screenshot is worth the drawing.
    if (m_pendingShot.empty()) return;
    std::string path = std::move(m_pendingShot);
    m_pendingShot.clear();
    if (!EnsureOffscreen(Screen::width(), Screen::height())) {
        m_lastShotOk = false;
        m_lastShotError = std::string("no offscreen target: ") + SDL_GetError();
        return;
    }
    DrawScene(m_offscreenRenderer, m_offscreen->w, m_offscreen->h, m_offscreen);
    SDL_RenderFlush(m_offscreenRenderer);
    SavePng(m_offscreen, path);
}

SDL_Surface* RenderSystem::DrawToSurface(int w, int h) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!target) return nullptr;
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    if (!r) {
        SDL_FreeSurface(target);
        return nullptr;
    }
    Texture::RendererCreated(r);
    DrawScene(r, w, h, target);
    SDL_RenderFlush(r);
    Texture::RendererDestroyed(r);
    SDL_DestroyRenderer(r);
    SDL_Surface* out = SDL_ConvertSurfaceFormat(target, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(target);
    return out;
}

}  // namespace cf
