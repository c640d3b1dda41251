// Frames of a busy match: the four-keeps map with two armies of mixed types fighting on its open
// south-west ground, no window and no drawing. The reported time is the mean time of one frame
// (1/60 s of game time) over a span of frames; the match is built again, untimed, for every
// iteration so each one sees the same span of the same fight.
//
//   bench_match --benchmark_filter=Match
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchMatch.h"
#include "Unit/Unit.h"
#include "platform/Engine.h"
#include "platform/SceneObject.h"

namespace {

using Clock = std::chrono::steady_clock;

// Copies of a template in the engine, shown or waiting in a pool.
int Copies(const std::string& name) {
    int n = 0;
    for (const cf::SceneObject* g : cf::Engine::Get().objects())
        if (g && g->name() == name) ++n;
    return n;
}

int Standing(const BenchMatch::Armies& a) {
    int n = 0;
    for (const auto* army : {&a.blue, &a.red})
        for (const cf::Ref<Unit>& u : *army)
            if (u && !u->IsDead) ++n;
    return n;
}

// range(0): units in the two armies; range(1): frames run after the orders before timing starts
// (30: the armies close in; 300: five seconds into the fight).
void BM_MatchFrame(benchmark::State& state) {
    const int units = static_cast<int>(state.range(0));
    const int warm = static_cast<int>(state.range(1));
    constexpr int kTimed = 120;
    double seconds = 0;
    uint64_t allocations = 0;
    int64_t frames = 0;
    size_t objects = 0;
    int standing = 0, placed = 0, numbers = 0, splashes = 0;
    double digest = 0;
    // Every iteration replays the same frames, so the fastest time each frame took in any
    // iteration is that frame's cost without the machine's noise; the largest of them is the
    // worst frame of the span.
    std::vector<double> best(kTimed, 1e9);
    for (auto _ : state) {
        BenchMatch::Armies armies = BenchMatch::BuildMatch(units, warm);
        placed = static_cast<int>(armies.blue.size() + armies.red.size());
        objects = cf::Engine::Get().objects().size();
        const uint64_t a0 = BenchMatch::AllocationCount();
        double s = 0;
        for (int f = 0; f < kTimed; ++f) {
            const auto t0 = Clock::now();
            BenchMatch::Frames(1);
            const double one = std::chrono::duration<double>(Clock::now() - t0).count();
            s += one;
            best[static_cast<size_t>(f)] = std::min(best[static_cast<size_t>(f)], one);
        }
        allocations += BenchMatch::AllocationCount() - a0;
        seconds += s;
        standing = Standing(armies);
        digest = BenchMatch::Digest(armies);
        numbers = Copies("DamageFont(Clone)");
        splashes = Copies("BloodEffect(Clone)");
        frames += kTimed;
        state.SetIterationTime(s / kTimed);
    }
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["placed"] = placed;
    // Still alive after the timed span: shows the span really was a fight.
    state.counters["standing"] = standing;
    state.counters["digest"] = digest;
    // Damage-number and blood copies at the end of the span.
    state.counters["numbers"] = numbers;
    state.counters["splashes"] = splashes;
    const auto worst = std::max_element(best.begin(), best.end());
    state.counters["worst_ms"] = *worst * 1e3;
    state.counters["worst_frame"] = static_cast<double>(worst - best.begin() + 1);
    cf::Engine::Reset();
}
BENCHMARK(BM_MatchFrame)
    ->ArgNames({"units", "warm"})
    ->Args({100, 30})
    ->Args({300, 30})
    ->Args({600, 30})
    ->Args({600, 300})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The map alone (its own units, trees, sheep and buildings): what every frame costs before any
// army is added.
void BM_IdleMatchFrame(benchmark::State& state) {
    BenchMatch::BuildMatch(0, 10);
    const uint64_t a0 = BenchMatch::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        BenchMatch::Frames(1);
        ++frames;
    }
    state.counters["allocs/frame"] =
        static_cast<double>(BenchMatch::AllocationCount() - a0) / static_cast<double>(frames);
    state.counters["objects"] = static_cast<double>(cf::Engine::Get().objects().size());
    cf::Engine::Reset();
}
BENCHMARK(BM_IdleMatchFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // No display, no sound device, and saved files in a private folder, never the player's.
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("castlefront-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ::setenv("CASTLEFRONT_DATA_DIR", dir.c_str(), 1);
    BenchMatch::LoadContent();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
