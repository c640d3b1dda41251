/*
 * Replaces the program's global operator new and delete with counting versions over malloc and
 * free, and sets up a repeatable fight on one map. LoadContent comes first and fills the catalogs;
 * BuildMatch then resets the engine, loads the scene, picks walkable cells, clones units onto them
 * and orders each army at the other. Frames steps the engine that BuildMatch left behind, and
 * Digest reads the armies it returned. The allocation counter runs across all of this and is not
 * reset, so a span is measured as the difference of two reads.
 */
#include "BenchMatch.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "Manager/GameManager.h"
#include "Manager/TilemapManager.h"
#include "Scenes/BehaviourDigest.h"
#include "Scenes/SceneRegistry.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/UnitCatalog.h"
#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/SceneLoader.h"

// The effects of the combat classes: the projectiles' and blasts' templates.
#include "Object/EffectCatalog.h"

// ---- Allocation counter --------------------------------------------------------------------

namespace {
// Constant-initialised, so allocations made while other globals are constructed are counted too.
std::atomic<uint64_t> g_allocations{0};

// Counts the request before trying it, so a failed one is included. Zero bytes become one, because
// malloc(0) may return null and that would be thrown as bad_alloc.
void* Allocate(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
// The nothrow forms cannot go through Allocate: they report failure as null, and a throw from a
// noexcept function would end the program.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
// Memory from the replaced operator new comes from malloc, so each delete form has to release it
// with free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace BenchMatch {

namespace {
constexpr int kFourKeeps = 5;  // build position of Content/maps/four_keeps.json
constexpr float kFrame = 1.f / 60.f;

// Types that fight in the open, melee and ranged mixed; workers and the suicide barrel stay home.
const char* const kMix[] = {"warrior", "archer", "lancer",  "torch",        "monk",
                            "goblin",  "shaman", "warrior", "power_archer", "power_warrior"};

// Walkable cells nearest to `anchor` on its side of x = `split`, nearest first.
std::vector<cf::Vector2> OpenCells(TilemapManager& tm, cf::Vector2 anchor, float split, int count) {
    // Distance paired with cell centre; up to 49 x 49 cells around the anchor are considered.
    std::vector<std::pair<float, cf::Vector2>> cells;
    const int r = 24;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            cf::IntVec3 c{static_cast<int>(anchor.x) + dx, static_cast<int>(anchor.y) + dy, 0};
            if (!tm.CanWalkAtTile(c)) continue;
            cf::Vector2 centre{static_cast<float>(c.x) + 0.5f, static_cast<float>(c.y) + 0.5f};
            // Keeps the two armies' cells apart. With split 31, cell x = 30 has its centre at 30.5
            // and goes with anchor 24, while cell 31 at 31.5 goes with anchor 38.
            if ((centre.x < split) != (anchor.x < split)) continue;
            cells.emplace_back(cf::Vector2::Distance(centre, anchor), centre);
        }
    // Many cells lie equally far from the anchor; the stable sort leaves those in scan order, so
    // every run places units alike.
    std::stable_sort(cells.begin(), cells.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<cf::Vector2> out;
    // Returns fewer than `count` when the ground runs out, and the army is then smaller.
    for (size_t i = 0; i < cells.size() && static_cast<int>(out.size()) < count; ++i)
        out.push_back(cells[i].second);
    return out;
}

std::vector<Unit*> Spawn(const std::string& side, const std::vector<cf::Vector2>& cells) {
    std::vector<Unit*> army;
    for (size_t i = 0; i < cells.size(); ++i) {
        // The type follows the cell index, so cell 12 gets entry 2, a lancer. A missing template
        // leaves its cell empty without shifting the types after it.
        cf::RecipePtr p = UnitCatalog::Template(kMix[i % std::size(kMix)], side);
        if (!p) continue;
        cf::SceneObject* g = p->Clone({cells[i].x, cells[i].y, 0});
        if (Unit* u = g->GetComponent<Unit>()) army.push_back(u);
    }
    return army;
}

cf::Vector2 Centre(const std::vector<Unit*>& army) {
    cf::Vector2 sum{};
    for (Unit* u : army) sum = sum + cf::Vector2(u->transform().position());
    // An empty army gives the zero vector instead of dividing by zero.
    return army.empty() ? sum : sum * (1.f / static_cast<float>(army.size()));
}

void Order(const std::vector<Unit*>& army, const std::vector<Unit*>& enemies) {
    // Without enemies there is no centre to march to, and the modulo below would divide by zero.
    if (enemies.empty()) return;
    cf::Vector2 goal = Centre(enemies);
    for (size_t i = 0; i < army.size(); ++i) {
        auto* h = dynamic_cast<HumanoidUnit*>(army[i]);
        if (!h) continue;
        h->MoveToDestination(goal);
        // Targets are dealt out in turn: with 3 enemies, unit 4 gets enemy 1.
        h->AssignTarget(enemies[i % enemies.size()]);
    }
}
}  // namespace

void LoadContent() {
    // The combat classes come from the class table: nothing registered over it.
    UnitCatalog::Clear();
    std::string error;
    if (!Scenes::RegisterAllScenes(&error)) {
        std::fprintf(stderr, "bench_match: %s\n", error.c_str());
        std::exit(1);
    }
    if (!EffectCatalog::Load(&error)) {
        std::fprintf(stderr, "bench_match: %s\n", error.c_str());
        std::exit(1);
    }
}

Armies BuildMatch(int units, int warmFrames) {
    cf::Engine::Reset();
    std::string error;
    // The scene table lives in the engine, so a fresh engine needs it again.
    if (!Scenes::RegisterAllScenes(&error)) {
        std::fprintf(stderr, "bench_match: %s\n", error.c_str());
        std::exit(1);
    }
    cf::SceneLoader::LoadSceneImmediate(kFourKeeps);
    // Templates are handed to the manager of the scene just loaded, before its first frames run.
    if (GameManager* gm = GameManager::Get()) EffectCatalog::AssignTemplates(*gm);
    Frames(2);

    Armies armies;
    TilemapManager* tm = TilemapManager::Get();
    // Open ground of the south-west quarter, between the blue keep and the central lake; the two
    // blocks meet at x = 31, so the front lines touch from the first frame.
    auto blueCells = OpenCells(*tm, {24.f, 30.f}, 31.f, units / 2);
    // Red takes the remainder, so an odd total is kept: 101 units ask for 50 blue and 51 red
    // cells.
    auto redCells = OpenCells(*tm, {38.f, 30.f}, 31.f, units - units / 2);
    std::vector<Unit*> blue = Spawn("Blue", blueCells);
    std::vector<Unit*> red = Spawn("Red", redCells);
    Frames(1);
    // Both armies must be spawned by now, since each order reads the other side's positions and
    // units.
    Order(blue, red);
    Order(red, blue);
    // The refs are taken before the warm-up, during which units can already die; users of the
    // result test each ref before reading it.
    armies.blue.assign(blue.begin(), blue.end());
    armies.red.assign(red.begin(), red.end());
    Frames(warmFrames);
    return armies;
}

double Digest(const Armies& armies) {
    std::vector<cf::Ref<Unit>> all(armies.blue);
    all.insert(all.end(), armies.red.begin(), armies.red.end());
    return Scenes::BehaviourDigest(all);
}

void Frames(int n) {
    cf::Engine::Get().RunFrames(n, kFrame);
}

uint64_t AllocationCount() {
    // Relaxed order is enough for a plain tally: it guards no other data.
    return g_allocations.load(std::memory_order_relaxed);
}

}  // namespace BenchMatch
