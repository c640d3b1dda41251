// What finding the main camera and gathering the renderers cost per frame in a scene of
// thousands of objects, most of them carrying components that are neither. Nothing is drawn:
// the renderers sit outside a small view, so a frame is the gather, the culling test and the
// (empty) sort. `objects` is the number of objects; each has three plain components, and every
// second one a sprite renderer.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "platform/Camera.h"
#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/RenderSystem.h"
#include "platform/SpriteRenderer.h"
#include "platform/Texture.h"

using namespace cf;

namespace {

// A component with nothing to do, like most of a unit's parts as far as drawing goes.
class Plain : public Component {};

void BuildCrowd(int objects) {
    Engine::Reset();
    auto* cam = SceneObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->orthographicSize = 2;
    for (int i = 0; i < objects; ++i) {
        auto* o = SceneObject::Create("crowd");
        o->transform().SetPosition({100.f + static_cast<float>(i % 100), static_cast<float>(i)});
        for (int k = 0; k < 3; ++k) o->AddComponent<Plain>();
        if (i % 2 == 0) o->AddComponent<SpriteRenderer>();
    }
}

void BM_CameraMain(benchmark::State& state) {
    BuildCrowd(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Camera::main());
    Engine::Reset();
}
BENCHMARK(BM_CameraMain)->Arg(1000)->Arg(8000)->Unit(benchmark::kNanosecond);

void BM_GatherRenderers(benchmark::State& state) {
    BuildCrowd(static_cast<int>(state.range(0)));
    auto* render = RenderSystem::Install({});
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    Texture::RendererCreated(r);
    for (auto _ : state) render->DrawInto(r, 64, 64);
    state.counters["culled"] = render->stats().renderersCulled;
    Engine::Reset();
    Texture::RendererDestroyed(r);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}
BENCHMARK(BM_GatherRenderers)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);

}  // namespace
