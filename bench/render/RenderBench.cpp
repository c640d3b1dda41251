// Drawing a match-sized frame: a 128 x 128 ground map with water and cliffs, a few hundred unit
// sprites with shadows and some world text, at 1920 x 1080. The software target is SDL's own
// rasteriser (what headless screenshots use); a GPU renderer does the same calls faster.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Grid.h"
#include "platform/RenderSystem.h"
#include "platform/Resources.h"
#include "platform/SceneObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/Texture.h"
#include "platform/Tilemap.h"
#include "platform/TilemapRenderer.h"
#include "platform/WorldText.h"

using namespace cf;

namespace {
// Side of the square map in cells, so 128 x 128 = 16384 cells are filled; the camera at (64, 64)
// looks at the middle.
constexpr int kMap = 128;

// Starts from an engine reset, so nothing of an earlier run's scene is drawn or counted. Each of
// the `sprites` steps makes a unit and a separate shadow object, and every tenth a text: 300 gives
// 600 sprite renderers and 30 texts besides the three tile layers.
void BuildScene(int sprites) {
    Engine::Reset();
    auto* cam = SceneObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({64, 64, -10});
    // Half the view's height in world units: 16 units over 1080 pixels is 67.5 pixels a unit, and
    // 1920 pixels span about 28.4 units.
    cam->AddComponent<Camera>()->orthographicSize = 8;
    auto* grid = SceneObject::Create("Grid");
    grid->AddComponent<Grid>();
    // Makes one tile layer under the grid; the order passed puts water (0) below ground (1) below
    // cliffs (2).
    auto layer = [&](int order) {
        auto* o = SceneObject::Create("layer");
        o->transform().SetParent(&grid->transform());
        o->AddComponent<TilemapRenderer>()->sortingOrder = order;
        return o->AddComponent<Tilemap>();
    };
    Tilemap* ground = layer(1);
    Tilemap* water = layer(0);
    Tilemap* cliffs = layer(2);
    TilePtr grass[3] = {MakeTile("tiles/grass"), MakeTile("tiles/grass_2"),
                        MakeTile("tiles/grass_3")};
    TilePtr sea = MakeTile("tiles/water"), rock = MakeTile("tiles/cliff_top");
    for (int y = 0; y < kMap; ++y)
        for (int x = 0; x < kMap; ++x) {
            // Integer division cuts the map into blocks of 9 x 7 cells, and every fifth diagonal
            // of blocks is water: x = 0 to 8 at y = 0 gives 0, water; x = 9 gives 1, ground; x =
            // 45 gives 5, water again. A cell gets water or ground, not both.
            if ((x / 9 + y / 7) % 5 == 0)
                water->SetTile({x, y, 0}, sea);
            else
                ground->SetTile({x, y, 0}, grass[(x * 7 + y * 3) % 3]);
            // Cliffs lie over whichever tile the cell already has, so (0, 0) holds both water and
            // rock.
            if ((x / 5 + y / 11) % 9 == 0) cliffs->SetTile({x, y, 0}, rock);
        }
    AtlasPtr units = Resources::LoadAtlas("warrior");
    SpritePtr shadow = Resources::LoadSprite("tiles/shadow");
    // i = 1 lands at (59, 57). The pattern repeats after 112 steps, so with 300 sprites some units
    // share a spot.
    for (int i = 0; i < sprites; ++i) {
        // Spread over the view (about 28 x 16 units around the centre).
        Vector3 p{50.f + static_cast<float>((i * 37) % 28),
                  56.f + static_cast<float>((i * 17) % 16)};
        auto* u = SceneObject::Create("unit");
        u->transform().SetPosition(p);
        if (i % 2) u->transform().SetEulerAngles({0, 180, 0});
        auto* sr = u->AddComponent<SpriteRenderer>();
        sr->sortingLayerName = "Unit";
        // Without the atlas the units are still made, but with no sprite. Frames go round six
        // names: i = 7 takes blue_idle_1.
        sr->sprite = units ? units->GetSprite("blue_idle_" + std::to_string(i % 6)) : nullptr;
        auto* s = SceneObject::Create("shadow");
        s->transform().SetPosition(p);
        auto* ssr = s->AddComponent<SpriteRenderer>();
        ssr->sprite = shadow;
        if (i % 10 == 0) {
            auto* t = SceneObject::Create("number")->AddComponent<WorldText>();
            t->transform().SetPosition(p + Vector3{0, 1.2f, 0});
            t->text = std::to_string(i);
        }
    }
}

void BM_DrawMatchFrameSoftware1080p(benchmark::State& state) {
    BuildScene(static_cast<int>(state.range(0)));
    auto* render = RenderSystem::Install({});
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    Texture::RendererCreated(r);
    for (auto _ : state) {
        render->DrawInto(r, 1920, 1080, target);
        // SDL may queue draw calls; flushing inside the loop makes the rasterising part of the
        // timed iteration.
        SDL_RenderFlush(r);
    }
    state.counters["renderers"] = render->stats().renderersDrawn;
    state.counters["culled"] = render->stats().renderersCulled;
    // The scene goes first, then the textures are told while the renderer still exists. The
    // surface is freed last because the software renderer draws into it.
    Engine::Reset();
    Texture::RendererDestroyed(r);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}
BENCHMARK(BM_DrawMatchFrameSoftware1080p)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

// The same frame through the window's renderer (GPU, or Mesa's llvmpipe under Xvfb), presented
// without waiting for vsync. Needs a display: run under xvfb-run with SDL_VIDEODRIVER unset.
void BM_DrawMatchFrameWindow1080p(benchmark::State& state) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no video");
        return;
    }
    SDL_Window* w = SDL_CreateWindow("bench", 0, 0, 1920, 1080, SDL_WINDOW_HIDDEN);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    // Undoes just what succeeded: the window if there is one, then the video subsystem started
    // above.
    if (!r) {
        if (w) SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        state.SkipWithError("no window renderer (run under xvfb-run)");
        return;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(r, &info);
    // Shows in the results which SDL backend was measured.
    state.SetLabel(info.name);
    BuildScene(static_cast<int>(state.range(0)));
    auto* render = RenderSystem::Install({});
    Texture::RendererCreated(r);
    for (auto _ : state) {
        render->DrawInto(r, 1920, 1080);
        // Presenting also submits the queued draw calls, so no separate flush is needed here.
        SDL_RenderPresent(r);
    }
    Engine::Reset();
    Texture::RendererDestroyed(r);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_DrawMatchFrameWindow1080p)->Arg(300)->Unit(benchmark::kMillisecond);

// The headless frame loop without a screenshot: drawing must cost nothing.
void BM_HeadlessFrameWithoutScreenshot(benchmark::State& state) {
    BuildScene(300);
    RenderSystem::Install({});
    // No draw call is made here; each iteration advances the engine by one sixtieth of a second.
    for (auto _ : state) Engine::Get().Frame(1.f / 60.f);
    Engine::Reset();
}
BENCHMARK(BM_HeadlessFrameWithoutScreenshot)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
