// Drawing the real battle: the four-keeps match with 500 units of mixed types from the unit
// catalog fighting on its south-west ground (the match benchmark's scene, five seconds into the
// melee, so damage numbers fly), the main camera over the fight, at 1280 x 720. The state is
// frozen: every iteration draws the same frame, so the figure is the draw alone.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdlib>

#include "../match/BenchMatch.h"
#include "Unit/Unit.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Graphics.h"
#include "platform/RenderSystem.h"
#include "platform/Renderer.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextCache.h"
#include "platform/Texture.h"
#include "platform/WorldText.h"

using namespace cf;

namespace {
constexpr int kWidth = 1280, kHeight = 720;
constexpr int kUnits = 500, kWarm = 300;

// The match with the main camera moved over the middle of the standing armies.
void BuildBattle() {
    static bool loaded = false;
    if (!loaded) {
        BenchMatch::LoadContent();
        loaded = true;
    }
    BenchMatch::Armies armies = BenchMatch::BuildMatch(kUnits, kWarm);
    Vector2 sum{};
    int n = 0;
    for (const auto* army : {&armies.blue, &armies.red})
        for (const Ref<Unit>& u : *army)
            if (u) {
                sum = sum + Vector2(u->transform().position());
                ++n;
            }
    Camera* cam = Camera::main();
    if (cam && n > 0) {
        Vector2 c = sum * (1.f / static_cast<float>(n));
        cam->transform().SetPosition({c.x, c.y, cam->transform().position().z});
    }
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What the frame holds: drawn sprites and world texts among the drawn renderers.
void CountDrawn(benchmark::State& state, const RenderSystem& render) {
    int sprites = 0, texts = 0;
    for (const Ref<Renderer>& r : render.lastDrawOrder()) {
        if (!r) continue;
        if (dynamic_cast<const SpriteRenderer*>(r.get())) ++sprites;
        if (dynamic_cast<const WorldText*>(r.get())) ++texts;
    }
    state.counters["renderers"] = render.stats().renderersDrawn;
    state.counters["culled"] = render.stats().renderersCulled;
    state.counters["listed"] = static_cast<double>(Renderer::Drawable().size());
    state.counters["existing"] = static_cast<double>(Renderer::All().size());
    state.counters["sprites"] = sprites;
    state.counters["texts"] = texts;
}

void BM_DrawBattleSoftware720p(benchmark::State& state) {
    BuildBattle();
    auto* render = RenderSystem::Install({});
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    Texture::RendererCreated(r);
    render->DrawInto(r, kWidth, kHeight, target);  // uploads every texture once, untimed
    SDL_RenderFlush(r);
    // CF_BATTLE_PNG=path keeps the first run's frame, to compare pictures between builds (later
    // runs of the benchmark build the match again, and its cosmetic randomness moves on).
    static bool saved = false;
    if (const char* png = std::getenv("CF_BATTLE_PNG"); png && !saved) {
        IMG_SavePNG(target, png);
        saved = true;
    }
    for (auto _ : state) {
        render->DrawInto(r, kWidth, kHeight, target);
        SDL_RenderFlush(r);
    }
    CountDrawn(state, *render);
    // Pictures our own loops copied, and whether the tile layers came from the kept pixels.
    state.counters["own_copies"] = Graphics::passCalls().copies;
    state.counters["steady_kept"] = Graphics::passCalls().steadyKept;
    Engine::Reset();
    Texture::RendererDestroyed(r);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}
BENCHMARK(BM_DrawBattleSoftware720p)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same frame through a window's renderer, presented without waiting for vsync. The CPU
// column is the main thread's time (under Xvfb, Mesa's llvmpipe rasterises on threads of its
// own); the wall time includes waiting for them. Needs a display: SDL_VIDEODRIVER unset and
// DISPLAY set (Xvfb).
void BM_DrawBattleWindow720p(benchmark::State& state) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no video");
        return;
    }
    SDL_Window* w = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!r) {
        if (w) SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        state.SkipWithError("no window renderer (run under Xvfb)");
        return;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(r, &info);
    state.SetLabel(info.name);
    BuildBattle();
    auto* render = RenderSystem::Install({});
    Texture::RendererCreated(r);
    render->DrawInto(r, kWidth, kHeight);
    // CF_BATTLE_WINDOW_PNG=path keeps the first run's window frame, read back before presenting.
    static bool saved = false;
    if (const char* png = std::getenv("CF_BATTLE_WINDOW_PNG"); png && !saved) {
        if (SDL_Surface* shot =
                SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888)) {
            if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                     shot->pitch) == 0)
                IMG_SavePNG(shot, png);
            SDL_FreeSurface(shot);
        }
        saved = true;
    }
    SDL_RenderPresent(r);
    double drawing = 0, presenting = 0;
    const uint64_t textMisses = TextCache::Get().misses();
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        render->DrawInto(r, kWidth, kHeight);
        const double t1 = ThreadSeconds();
        SDL_RenderPresent(r);
        drawing += t1 - t0;
        presenting += ThreadSeconds() - t1;
    }
    // Main-thread milliseconds per frame spent making the frame's calls, and in presenting it
    // (where the window's renderer sends its queued commands to the driver).
    const double frames = static_cast<double>(state.iterations());
    state.counters["draw_ms"] = drawing * 1e3 / frames;
    state.counters["present_ms"] = presenting * 1e3 / frames;
    const Graphics::PassCalls calls = Graphics::passCalls();
    state.counters["batches"] = calls.batches;
    state.counters["quads"] = calls.quads;
    state.counters["fills"] = calls.fills;
    state.counters["shapes"] = calls.shapes;
    state.counters["pages_emptied"] = calls.linePagesEmptied;
    // Lines rendered again per frame: more different lines than the text cache holds.
    state.counters["text_misses"] =
        static_cast<double>(TextCache::Get().misses() - textMisses) / frames;
    CountDrawn(state, *render);
    Engine::Reset();
    Texture::RendererDestroyed(r);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_DrawBattleWindow720p)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
