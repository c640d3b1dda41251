// Frames of a long match against computer opponents: the four-player map started as from the
// command line with --opponents hard,hard,hard and no commander input, seed 0, frames of 1/60 s.
// Nobody plays the blue side, so its castles are held at full health. The first twenty minutes
// run once, untimed but clocked minute by minute; the timed frames are those that follow, so the
// figure is the cost of a frame at minute 20.
//
//   bench_opponents
//   bench_opponents --benchmark_filter=minute:20
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "EnemyAI/EnemyAgent.h"
#include "Scenes/MatchScene.h"
#include "Scenes/SceneRegistry.h"
#include "Unit/CastleUnit.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/StructureUnit.h"
#include "Unit/UnitCatalog.h"
#include "Unit/UnitStats.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/SceneLoader.h"
#include "platform/Time.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFourKeeps = 5;
constexpr int kFramesPerMinute = 3600;

struct Side {
    int units = 0;
    int buildings = 0;
};

Side Count(const std::string& tag) {
    Side s;
    for (HumanoidUnit* h : cf::Engine::Get().FindAllOfType<HumanoidUnit>())
        if (h->HasTag(tag) && !h->IsDead) ++s.units;
    for (StructureUnit* b : cf::Engine::Get().FindAllOfType<StructureUnit>())
        if (b->HasTag(tag) && !b->IsDead) ++s.buildings;
    return s;
}

// The commander's castles back to full health: nobody plays the blue side, so without this the
// opponents have taken all of it within minutes and the match is over.
void HoldTheCommandersCastles() {
    for (CastleUnit* c : cf::Engine::Get().FindAllOfType<CastleUnit>())
        if (c->HasTag("BlueUnit") && !c->IsDead)
            if (UnitStats* stats = c->GetComponent<UnitStats>())
                stats->CurrentHealth = stats->GetMaxHealthValue();
}

struct Played {
    std::vector<double> perMinute;  // mean milliseconds of a frame in each minute
    double firstAttack = -1;        // game seconds when an army was first sent; -1: never
};

// A fresh match of three opponents of `difficulty` (EnemyType value) played for `minutes`.
Played PlayMinutes(int minutes, int difficulty) {
    cf::Engine::Reset();
    UnitCatalog::Clear();
    std::string error;
    if (!Scenes::RegisterAllScenes(&error)) {
        std::fprintf(stderr, "bench_opponents: %s\n", error.c_str());
        std::exit(1);
    }
    cf::Random::InitState(0);
    Scenes::SetCommandLineOpponents({difficulty, difficulty, difficulty});
    cf::SceneLoader::LoadSceneImmediate(kFourKeeps);
    Played played;
    cf::Engine& engine = cf::Engine::Get();
    for (int m = 0; m < minutes; ++m) {
        const Clock::time_point t0 = Clock::now();
        for (int f = 0; f < kFramesPerMinute; ++f) {
            if (f % 60 == 0) HoldTheCommandersCastles();
            engine.Frame(cf::Engine::kStepTime);
            if (played.firstAttack < 0 && f % 60 == 0)
                for (EnemyAgent* a : engine.FindAllOfType<EnemyAgent>())
                    if (!a->ActiveArmy.empty()) played.firstAttack = cf::Time::time();
        }
        played.perMinute.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - t0).count() /
            kFramesPerMinute);
    }
    return played;
}

// range(0): the minute the timed frames start at; range(1): the three opponents' difficulty
// (1 Easy, 2 Medium, 3 Hard). The commander's castles stand throughout, so the opponents' armies
// fight on to the end.
void BM_OpponentsAtMinute(benchmark::State& state) {
    const int minutes = static_cast<int>(state.range(0));
    const Played played = PlayMinutes(minutes, static_cast<int>(state.range(1)));
    const std::vector<double>& perMinute = played.perMinute;
    cf::Engine& engine = cf::Engine::Get();
    double worst = 0;
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 60 == 0) HoldTheCommandersCastles();
        const Clock::time_point t0 = Clock::now();
        engine.Frame(cf::Engine::kStepTime);
        worst =
            std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    state.counters["worst_ms"] = worst;
    state.counters["first_attack_s"] = played.firstAttack;
    for (int m : {1, 5, 10, 15, 20})
        if (m <= minutes)
            state.counters["ms_minute" + std::to_string(m)] = perMinute[static_cast<size_t>(m - 1)];
    const char* tags[] = {"BlueUnit", "RedUnit", "YellowUnit", "PurpleUnit"};
    for (const char* tag : tags) {
        const Side s = Count(tag);
        const std::string name(tag, std::string(tag).size() - 4);
        state.counters[name + "_units"] = s.units;
        state.counters[name + "_buildings"] = s.buildings;
    }
    int attacking = 0;
    size_t queued = 0;
    for (EnemyAgent* a : engine.FindAllOfType<EnemyAgent>()) {
        attacking += static_cast<int>(a->ActiveArmy.size());
        queued = std::max(queued, a->m_TrainingActions.size());
    }
    state.counters["attacking"] = attacking;
    state.counters["queued"] = static_cast<double>(queued);
    // 0 would mean the match ended and the figures are of another scene.
    state.counters["agents"] = static_cast<double>(engine.FindAllOfType<EnemyAgent>().size());
    Scenes::SetCommandLineOpponents({});
    cf::Engine::Reset();
}

}  // namespace

// Ten seconds of frames after the warm-up: three Hard opponents at minute 20, then the three
// difficulties side by side at minute 10.
BENCHMARK(BM_OpponentsAtMinute)
    ->ArgNames({"minute", "difficulty"})
    ->Args({20, 3})
    ->Args({10, 1})
    ->Args({10, 2})
    ->Args({10, 3})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
