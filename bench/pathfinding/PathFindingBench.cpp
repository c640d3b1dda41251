// PathFinding against the step-by-step oracle, query set by query set: a 512x512 map with 20%
// random obstacles and walled-in goals, every map of the benchmark map folder with its
// scenario pairs plus goals on blocked cells, and the game's own maps as a match starts on them
// (trees, buildings and gold mines in place) with random pairs plus goals on blocked cells. Before
// timing, each set is run through both (ours three times) and must give the same routes and
// expansion counts, else the program stops.
//
// Map folder: --maps=DIR, else $CF_BENCH_MAPS, else ../shared/bench-maps beside the repo.
// Benchmark map rows: file row r is cell row y = height - 1 - r (see BenchMap.h).
// Counters: per_query (time per query), expansions (nodes expanded per query, the same for
// both), per_expansion (time per expanded node). The closing table gives both times per query
// side by side with the speed-up, our time per expanded node, and the oracle's extra expansions
// of already closed nodes per query (re-appended entries) and the dead ends our search left out
// per query (cut-off goals only).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchMap.h"
#include "Manager/TilemapManager.h"
#include "PathFinding/Node.h"
#include "PathFinding/PathFinding.h"
#include "Scenes/SceneRegistry.h"
#include "Unit/UnitCatalog.h"
#include "platform/Engine.h"
#include "platform/Math.h"
#include "platform/SceneLoader.h"
#include "support/PathFindingOracle.h"

namespace {

constexpr int kSolvablePerSet = 50;
constexpr int kUnreachablePerSet = 4;

struct World {
    BenchMap map;
    std::unique_ptr<PathFinding> ours;
    std::unique_ptr<PathFindingOracle> oracle;

    explicit World(BenchMap m) : map(std::move(m)) {
        auto ask = [this](cf::IntVec3 c) { return map.Passable(c); };
        ours = std::make_unique<PathFinding>(map.Bounds(), cf::Vector3{1, 1, 0}, ask);
        oracle = std::make_unique<PathFindingOracle>(map.Bounds(), cf::Vector3{1, 1, 0}, ask);
    }
};

struct Query {
    cf::IntVec3 from;
    cf::IntVec3 to;
};

struct QuerySet {
    std::string name;
    World* world = nullptr;
    bool solvable = true;
    std::vector<Query> queries;
    double expansions = 0;
    double oracleRepeats = 0;
    double pocketsLeftOut = 0;  // dead ends our search left out, per query
    double oracleSeconds = 0;   // one pass of the oracle over the set, from the check
};

cf::Vector3 Centre(cf::IntVec3 c) {
    return {static_cast<float>(c.x) + 0.5f, static_cast<float>(c.y) + 0.5f, 0};
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "\nPATH MISMATCH: %s\n", what.c_str());
    std::abort();
}

std::string Describe(const QuerySet& set, const Query& q) {
    return set.name + " from (" + std::to_string(q.from.x) + "," + std::to_string(q.from.y) +
           ") to (" + std::to_string(q.to.x) + "," + std::to_string(q.to.y) + ")";
}

// Runs every query through both searchers; stops the program on any difference. Ours answers
// the set three times, the last ones as the timed runs find it (cut-off searches may by then
// leave dead ends out), and every pass must give the oracle's answers.
void Verify(QuerySet& set) {
    const auto t0 = std::chrono::steady_clock::now();
    long long expansions = 0;
    long long repeats = 0;
    long long pockets = 0;
    struct Answer {
        std::vector<cf::IntVec3> cells;
        int expansions = 0;
    };
    std::vector<Answer> expected;
    for (const Query& q : set.queries) {
        const auto o0 = std::chrono::steady_clock::now();
        const std::vector<Node*> oracle = set.world->oracle->FindPath(Centre(q.from), Centre(q.to));
        set.oracleSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - o0).count();
        Answer answer;
        for (const Node* n : oracle) answer.cells.push_back({n->ButtomX, n->ButtomY, 0});
        answer.expansions = set.world->oracle->LastExpansions();
        expected.push_back(std::move(answer));
        repeats += set.world->oracle->LastRepeatedExpansions();
    }
    constexpr int kPasses = 3;
    for (int pass = 0; pass < kPasses; ++pass) {
        for (std::size_t i = 0; i < set.queries.size(); ++i) {
            const Query& q = set.queries[i];
            const std::vector<Node*> ours = set.world->ours->FindPath(Centre(q.from), Centre(q.to));
            const Answer& oracle = expected[i];
            const std::string where =
                Describe(set, q) + (pass == 0 ? "" : " (pass " + std::to_string(pass + 1) + ")");
            if (ours.size() != oracle.cells.size()) {
                Fail(where + ": " + std::to_string(ours.size()) + " steps against " +
                     std::to_string(oracle.cells.size()));
            }
            for (std::size_t k = 0; k < ours.size(); ++k) {
                if (ours[k]->ButtomX != oracle.cells[k].x ||
                    ours[k]->ButtomY != oracle.cells[k].y) {
                    Fail(where + ": step " + std::to_string(k) + " is " +
                         ours[k]->GetNodePosition() + " against (" +
                         std::to_string(oracle.cells[k].x) + "," +
                         std::to_string(oracle.cells[k].y) + ")");
                }
            }
            if (set.world->ours->LastExpansions() != oracle.expansions) {
                Fail(where + ": " + std::to_string(set.world->ours->LastExpansions()) +
                     " expansions against " + std::to_string(oracle.expansions));
            }
            const bool reached =
                !ours.empty() && ours.back()->ButtomX == q.to.x && ours.back()->ButtomY == q.to.y;
            if (reached != set.solvable && q.from != q.to) {
                Fail(where + (set.solvable ? ": goal not reached" : ": goal reached"));
            }
            if (pass == kPasses - 1) {
                expansions += set.world->ours->LastExpansions();
                pockets += set.world->ours->LastPocketsLeftOut();
            }
        }
    }
    const auto n = static_cast<double>(set.queries.size());
    set.expansions = static_cast<double>(expansions) / n;
    set.oracleRepeats = static_cast<double>(repeats) / n;
    set.pocketsLeftOut = static_cast<double>(pockets) / n;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::fprintf(stderr,
                 "verified %-32s %3zu queries, %9.0f expansions/query, %6.1f pockets left "
                 "out/query (%.1f s)\n",
                 set.name.c_str(), set.queries.size(), set.expansions, set.pocketsLeftOut, seconds);
}

// Connected regions under the search's moves (eight neighbours; corners may be cut).
std::vector<int> Regions(const BenchMap& map, int* largest) {
    const int w = map.Width();
    const int h = map.Height();
    std::vector<int> region(static_cast<std::size_t>(w) * h, -1);
    std::vector<int> sizes;
    std::vector<cf::IntVec3> stack;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            if (!map.Passable({x, y, 0}) || region[static_cast<std::size_t>(x) * h + y] >= 0) {
                continue;
            }
            const int id = static_cast<int>(sizes.size());
            sizes.push_back(0);
            stack.push_back({x, y, 0});
            region[static_cast<std::size_t>(x) * h + y] = id;
            while (!stack.empty()) {
                const cf::IntVec3 c = stack.back();
                stack.pop_back();
                ++sizes.back();
                for (int dx = -1; dx <= 1; ++dx) {
                    for (int dy = -1; dy <= 1; ++dy) {
                        const cf::IntVec3 n{c.x + dx, c.y + dy, 0};
                        if (!map.Passable(n)) continue;
                        int& r = region[static_cast<std::size_t>(n.x) * h + n.y];
                        if (r < 0) {
                            r = id;
                            stack.push_back(n);
                        }
                    }
                }
            }
        }
    }
    *largest = static_cast<int>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
    return region;
}

cf::IntVec3 RandomCellIn(std::mt19937& rng, const BenchMap& map, const std::vector<int>& region,
                         int wanted) {
    std::uniform_int_distribution<int> x(0, map.Width() - 1);
    std::uniform_int_distribution<int> y(0, map.Height() - 1);
    while (true) {
        const cf::IntVec3 c{x(rng), y(rng), 0};
        if (region[static_cast<std::size_t>(c.x) * map.Height() + c.y] == wanted) return c;
    }
}

// 512x512, 20% random obstacles, and a few goals each walled in by its eight neighbours.
std::unique_ptr<World> MakeRandomWorld(std::vector<cf::IntVec3>* walledGoals) {
    std::mt19937 rng(512);
    BenchMap map("random512-20", 512, 512);
    std::bernoulli_distribution blocked(0.2);
    for (int x = 0; x < 512; ++x) {
        for (int y = 0; y < 512; ++y) map.SetPassable({x, y, 0}, !blocked(rng));
    }
    std::uniform_int_distribution<int> inner(8, 503);
    for (int i = 0; i < kUnreachablePerSet; ++i) {
        const cf::IntVec3 g{inner(rng), inner(rng), 0};
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) map.SetPassable({g.x + dx, g.y + dy, 0}, false);
        }
        map.SetPassable(g, true);
        walledGoals->push_back(g);
    }
    return std::make_unique<World>(std::move(map));
}

std::deque<std::unique_ptr<World>> g_Worlds;
std::deque<QuerySet> g_Sets;

void AddRandomSets() {
    std::vector<cf::IntVec3> walled;
    g_Worlds.push_back(MakeRandomWorld(&walled));
    World* world = g_Worlds.back().get();
    int largest = 0;
    const std::vector<int> region = Regions(world->map, &largest);
    std::mt19937 rng(20);
    QuerySet solvable{world->map.Name() + "/solvable", world, true, {}};
    for (int i = 0; i < kSolvablePerSet; ++i) {
        solvable.queries.push_back({RandomCellIn(rng, world->map, region, largest),
                                    RandomCellIn(rng, world->map, region, largest)});
    }
    QuerySet walledIn{world->map.Name() + "/walled-in-goal", world, false, {}};
    for (const cf::IntVec3& g : walled) {
        walledIn.queries.push_back({RandomCellIn(rng, world->map, region, largest), g});
    }
    g_Sets.push_back(std::move(solvable));
    g_Sets.push_back(std::move(walledIn));
}

void AddFolderSets(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".map") files.push_back(entry.path());
    }
    if (ec || files.empty()) {
        std::fprintf(stderr, "no .map files in %s; only the generated map is measured\n",
                     folder.string().c_str());
        return;
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::string error;
        std::optional<BenchMap> map = BenchMap::Load(file.string(), &error);
        if (!map) {
            std::fprintf(stderr, "skipped %s\n", error.c_str());
            continue;
        }
        const std::vector<BenchScenario> scenarios =
            map->LoadScenarios(file.string() + ".scen", &error);
        g_Worlds.push_back(std::make_unique<World>(std::move(*map)));
        World* world = g_Worlds.back().get();
        int largest = 0;
        const std::vector<int> region = Regions(world->map, &largest);
        std::mt19937 rng(7);

        // Spread over the file, which lists its pairs by rising length bucket.
        QuerySet solvable{world->map.Name() + "/scenarios", world, true, {}};
        const std::size_t n = scenarios.size();
        for (int i = 0; i < kSolvablePerSet && n > 0; ++i) {
            const BenchScenario& s =
                scenarios[static_cast<std::size_t>(i) * (n - 1) / std::max(kSolvablePerSet - 1, 1)];
            solvable.queries.push_back({s.start, s.goal});
        }
        // Goals on blocked cells: never reached, so the search floods the start's region.
        QuerySet blocked{world->map.Name() + "/blocked-goal", world, false, {}};
        std::uniform_int_distribution<int> x(0, world->map.Width() - 1);
        std::uniform_int_distribution<int> y(0, world->map.Height() - 1);
        while (static_cast<int>(blocked.queries.size()) < kUnreachablePerSet) {
            const cf::IntVec3 goal{x(rng), y(rng), 0};
            if (world->map.Passable(goal)) continue;
            blocked.queries.push_back({RandomCellIn(rng, world->map, region, largest), goal});
        }
        if (!solvable.queries.empty()) g_Sets.push_back(std::move(solvable));
        g_Sets.push_back(std::move(blocked));
    }
}

// Build positions of the game's maps (Content/maps/maps.json).
constexpr int kGameMaps[] = {2, 3, 4, 5};

// The walkability of each game map's grid once its match has started, as a benchmark map.
void AddGameMapSets() {
    UnitCatalog::Clear();
    for (const int position : kGameMaps) {
        cf::Engine::Reset();
        std::string error;
        if (!Scenes::RegisterAllScenes(&error)) {
            std::fprintf(stderr, "game maps skipped: %s\n", error.c_str());
            return;
        }
        cf::SceneLoader::LoadSceneImmediate(position);
        cf::Engine::Get().RunFrames(2, 1.f / 60.f);
        TilemapManager* tm = TilemapManager::Get();
        const PathFinding* grid = tm ? tm->pathFinding() : nullptr;
        if (grid == nullptr || grid->Grid().Width() == 0) {
            std::fprintf(stderr, "game map %d has no grid; skipped\n", position);
            continue;
        }
        const auto view = grid->Grid();
        BenchMap map("game-map-" + std::to_string(position), view.Width(), view.Height());
        for (int x = 0; x < view.Width(); ++x) {
            for (int y = 0; y < view.Height(); ++y)
                map.SetPassable({x, y, 0}, view[x][y].IsWalkable);
        }
        cf::Engine::Reset();
        g_Worlds.push_back(std::make_unique<World>(std::move(map)));
        World* world = g_Worlds.back().get();
        int largest = 0;
        const std::vector<int> region = Regions(world->map, &largest);
        std::mt19937 rng(static_cast<std::uint32_t>(position));
        QuerySet solvable{world->map.Name() + "/random-pairs", world, true, {}};
        for (int i = 0; i < kSolvablePerSet; ++i) {
            solvable.queries.push_back({RandomCellIn(rng, world->map, region, largest),
                                        RandomCellIn(rng, world->map, region, largest)});
        }
        QuerySet blocked{world->map.Name() + "/blocked-goal", world, false, {}};
        std::uniform_int_distribution<int> x(0, world->map.Width() - 1);
        std::uniform_int_distribution<int> y(0, world->map.Height() - 1);
        while (static_cast<int>(blocked.queries.size()) < kUnreachablePerSet) {
            const cf::IntVec3 goal{x(rng), y(rng), 0};
            if (world->map.Passable(goal)) continue;
            blocked.queries.push_back({RandomCellIn(rng, world->map, region, largest), goal});
        }
        g_Sets.push_back(std::move(solvable));
        g_Sets.push_back(std::move(blocked));
    }
}

template <class Searcher>
void RunQueries(benchmark::State& state, Searcher& searcher, const QuerySet& set) {
    for (auto _ : state) {
        for (const Query& q : set.queries) {
            std::vector<Node*> path = searcher.FindPath(Centre(q.from), Centre(q.to));
            benchmark::DoNotOptimize(path.data());
        }
    }
    state.counters["per_query"] = benchmark::Counter(
        static_cast<double>(set.queries.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["expansions"] = set.expansions;
    state.counters["per_expansion"] = benchmark::Counter(
        static_cast<double>(set.queries.size()) * set.expansions,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A cell changed and changed back before every query, as when the map changes between orders:
// each search then labels the regions again, and on a cut-off goal finds the passages again.
void RefreshThenQuery(benchmark::State& state, const QuerySet& set) {
    World& world = *set.world;
    for (auto _ : state) {
        for (const Query& q : set.queries) {
            const bool passable = world.map.Passable(q.to);
            world.map.SetPassable(q.to, !passable);
            world.ours->UpdateNodesInArea(q.to, 1, 1);
            world.map.SetPassable(q.to, passable);
            world.ours->UpdateNodesInArea(q.to, 1, 1);
            std::vector<Node*> path = world.ours->FindPath(Centre(q.from), Centre(q.to));
            benchmark::DoNotOptimize(path.data());
        }
    }
    state.counters["per_query"] = benchmark::Counter(
        static_cast<double>(set.queries.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void UpdateOverMap(benchmark::State& state) {
    BenchMap map("update", 128, 128);
    std::mt19937 rng(128);
    std::bernoulli_distribution blocked(0.2);
    for (int x = 0; x < 128; ++x) {
        for (int y = 0; y < 128; ++y) map.SetPassable({x, y, 0}, !blocked(rng));
    }
    PathFinding grid(map.Bounds(), {1, 1, 0}, [&map](cf::IntVec3 c) { return map.Passable(c); });
    for (auto _ : state) {
        grid.UpdateNodesOverMap();
        benchmark::ClobberMemory();
    }
    state.counters["per_cell"] = benchmark::Counter(
        128.0 * 128.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Console output plus, at the end, one line per query set comparing the two searchers.
class SpeedUpReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("per_query");
            if (it != run.counters.end()) {
                m_PerQuery[run.run_name.function_name] = it->second.value;
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-34s %12s %12s %9s %12s %13s %14s %11s\n", "query set", "ours", "oracle",
                    "speed-up", "expansions", "ours/expanded", "oracle repeats", "left out");
        for (const QuerySet& set : g_Sets) {
            const auto ours = m_PerQuery.find("FindPath/" + set.name + "/ours");
            const auto oracle = m_PerQuery.find("FindPath/" + set.name + "/oracle");
            if (ours == m_PerQuery.end() || oracle == m_PerQuery.end()) continue;
            std::printf("%-34s %9.1f us %9.1f us %8.0fx %12.0f %10.1f ns %14.0f %11.1f\n",
                        set.name.c_str(), ours->second * 1e6, oracle->second * 1e6,
                        oracle->second / ours->second, set.expansions,
                        ours->second * 1e9 / set.expansions, set.oracleRepeats, set.pocketsLeftOut);
        }
    }

private:
    std::map<std::string, double> m_PerQuery;
};

std::filesystem::path MapFolder(int* argc, char** argv) {
    std::filesystem::path folder =
        std::filesystem::path(CF_SOURCE_DIR) / ".." / "shared" / "bench-maps";
    if (const char* env = std::getenv("CF_BENCH_MAPS")) folder = env;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--maps=", 0) == 0) {
            folder = arg.substr(7);
        } else {
            argv[kept++] = argv[i];
        }
    }
    *argc = kept;
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = MapFolder(&argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    AddRandomSets();
    AddFolderSets(folder);
    AddGameMapSets();
    for (QuerySet& set : g_Sets) Verify(set);

    for (const QuerySet& set : g_Sets) {
        const QuerySet* s = &set;
        benchmark::RegisterBenchmark(
            ("FindPath/" + set.name + "/ours").c_str(),
            [s](benchmark::State& state) { RunQueries(state, *s->world->ours, *s); })
            ->Unit(benchmark::kMillisecond);
        // The oracle scans its open list for every step: three passes over a set where one takes
        // under a second, else one.
        benchmark::RegisterBenchmark(
            ("FindPath/" + set.name + "/oracle").c_str(),
            [s](benchmark::State& state) { RunQueries(state, *s->world->oracle, *s); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(set.oracleSeconds < 1.0 ? 3 : 1);
    }
    for (const QuerySet& set : g_Sets) {
        if (set.solvable) continue;
        const QuerySet* s = &set;
        benchmark::RegisterBenchmark(("RefreshThenQuery/" + set.name).c_str(),
                                     [s](benchmark::State& state) { RefreshThenQuery(state, *s); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("UpdateNodesOverMap/128x128", UpdateOverMap)
        ->Unit(benchmark::kMicrosecond);

    SpeedUpReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
