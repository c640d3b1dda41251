// Walkability refresh over a whole map: UpdateNodesOverMap on a 128 x 128 map with 500
// colliders (structures, trees, units and sheep), one physics box query per ground cell; the
// placement test and a target search's circle query; loading the largest game map.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "Manager/TilemapManager.h"
#include "Scenes/MapLoader.h"
#include "platform/BoxCollider.h"
#include "platform/CapsuleCollider.h"
#include "platform/CircleCollider.h"
#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/Grid.h"
#include "platform/PhysicsLayers.h"
#include "platform/Physics.h"
#include "platform/Tilemap.h"

namespace {

constexpr int kSize = 128;
constexpr int kColliders = 500;

cf::Tilemap* Layer(cf::SceneObject* grid, const std::string& name) {
    cf::SceneObject* g = cf::SceneObject::Create(name);
    g->transform().SetParent(&grid->transform(), false);
    auto* map = g->AddComponent<cf::Tilemap>();
    map->SetCellBounds({{0, 0, 0}, {kSize, kSize, 1}});
    return map;
}

// Ground everywhere but a lake and a cliff line; 500 colliders of the kinds a match has.
TilemapManager* BuildMatch() {
    cf::Engine::Reset();
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> pos(1.f, kSize - 1.f);
    cf::SceneObject* grid = cf::SceneObject::Create("Grid");
    grid->AddComponent<cf::Grid>();
    cf::Tilemap* ground = Layer(grid, "Ground");
    std::vector<cf::Tilemap*> obstacles = {Layer(grid, "Obstacle0"), Layer(grid, "Obstacle1"),
                                           Layer(grid, "Obstacle2")};
    cf::Tilemap* area = Layer(grid, "BuildingArea");
    cf::Tilemap* placement = Layer(grid, "Placement");
    cf::TilePtr grass = cf::MakeTile("tiles/grass"), water = cf::MakeTile("tiles/water"),
                cliff = cf::MakeTile("tiles/cliff"), areaTile = cf::MakeTile("tiles/building_area");
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y) {
            bool lake = (x - 90) * (x - 90) + (y - 40) * (y - 40) < 15 * 15;
            if (lake)
                obstacles[2]->SetTile({x, y}, water);
            else
                ground->SetTile({x, y}, grass);
            if (x == 30 && y > 20 && y < 100) obstacles[0]->SetTile({x, y}, cliff);
            area->SetTile({x, y}, areaTile);  // every placement test runs its query
        }

    const int building = cf::PhysicsLayers::Index("Building");
    const int tree = cf::PhysicsLayers::Index("Tree");
    const int unit = cf::PhysicsLayers::Index("Unit");
    for (int i = 0; i < kColliders; ++i) {
        cf::SceneObject* g = cf::SceneObject::Create("thing");
        g->transform().SetPosition({pos(rng), pos(rng), 0});
        switch (i % 10) {
            case 0:  // structures: a few large boxes
                g->SetLayer(building);
                g->AddComponent<cf::BoxCollider>()->SetSize({3, 2});
                break;
            case 1:
            case 2:
            case 3:
            case 4:  // trees
                g->SetLayer(tree);
                g->SetTag("Tree");
                g->AddComponent<cf::CapsuleCollider>()->SetSize({0.6f, 1.0f});
                break;
            default:  // units and sheep
                g->SetLayer(unit);
                g->AddComponent<cf::CircleCollider>()->SetRadius(0.3f);
                break;
        }
    }
    TilemapManager* m = TilemapManager::Get();
    m->WalkableTilemap = ground;
    m->PlacementTilemap = placement;
    for (auto* o : obstacles) m->UnreachableTilemap.emplace_back(o);
    m->BuildingAreaTilemap = area;
    cf::Engine::Get().RunFrames(1, 0.02f);  // start: the grid is built
    return m;
}

void BM_UpdateNodesOverMap(benchmark::State& state) {
    TilemapManager* m = BuildMatch();
    for (auto _ : state) m->UpdateNodesOverMap();
    int walkable = 0;
    for (const Node& n : m->pathFinding()->Grid()) walkable += n.IsWalkable ? 1 : 0;
    state.counters["cells"] = kSize * kSize;
    state.counters["walkable"] = walkable;
    state.counters["colliders"] = cf::Physics::Get().colliderCount();
    state.counters["per_cell_ns"] = benchmark::Counter(
        static_cast<double>(kSize * kSize),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    cf::Engine::Reset();
}
BENCHMARK(BM_UpdateNodesOverMap)->Unit(benchmark::kMillisecond);

// One placement test as a placement preview runs it per footprint cell each frame.
void BM_CanPlaceBuinding(benchmark::State& state) {
    TilemapManager* m = BuildMatch();
    int x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m->CanPlaceBuinding({x % kSize, (x / kSize) % kSize, 0}));
        x += 37;
    }
    cf::Engine::Reset();
}
BENCHMARK(BM_CanPlaceBuinding);

// A target search's circle query among the 500 colliders.
void BM_CollidersInCircle(benchmark::State& state) {
    BuildMatch();
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> pos(0.f, kSize);
    for (auto _ : state)
        benchmark::DoNotOptimize(cf::Physics::CollidersInCircle({pos(rng), pos(rng)}, 6.f));
    cf::Engine::Reset();
}
BENCHMARK(BM_CollidersInCircle);

// Reading, checking and building the largest of the game's maps (112 x 112) at match start.
void BM_LoadAndBuildMap(benchmark::State& state) {
    for (auto _ : state) {
        cf::Engine::Reset();
        std::string error;
        auto map = Scenes::MapLoader::Load("four_keeps.json", &error);
        if (!map) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(Scenes::MapLoader::BuildTilemaps(*map));
    }
    cf::Engine::Reset();
}
BENCHMARK(BM_LoadAndBuildMap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
