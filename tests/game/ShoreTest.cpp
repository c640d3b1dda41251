// Units by the water on every map of the game, with the map's tile layers and water areas built as
// the match scene builds them: standing anywhere on a walkable cell next to the water, or walking
// found paths from one shore cell to another, no unit drowns; a push that carries a unit over the
// shore still drowns it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "PathFinding/Node.h"
#include "Scenes/MapLoader.h"
#include "Unit/LancerUnit.h"
#include "platform/Debug.h"
#include "support/CombatFixture.h"

using namespace cf;

namespace {

const char* const kMaps[] = {"tutorial_plain.json", "twin_fords.json", "three_streams.json",
                             "four_keeps.json"};

struct Body {
    std::string type;
    Vector2 size, offset;
};

class ShoreTest : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        std::string error;
        ASSERT_TRUE(UnitCatalog::LoadAll(&error)) << error;
        for (const std::string& type : UnitCatalog::Types())
            if (UnitDefinitionPtr d = UnitCatalog::Find(type); d && d->walks)
                bodies.push_back({type, d->colliderSize, d->colliderOffset});
        ASSERT_FALSE(bodies.empty());
    }

    // The map's layers, the tile-map manager and the water areas, as the match scene makes them;
    // the manager has built its grid.
    TilemapManager* LoadMap(const std::string& file) {
        std::string error;
        map = Scenes::MapLoader::Load(file, &error);
        EXPECT_TRUE(map) << error;
        if (!map) return nullptr;
        Scenes::MapLayers layers = Scenes::MapLoader::BuildTilemaps(*map);
        SceneObject* g = SceneObject::Create("TilemapManager");
        g->SetTag("TilemapManager");
        auto* tilemap = g->AddComponent<TilemapManager>();
        Scenes::MapLoader::Wire(*tilemap, layers);
        EXPECT_GT(layers.obstacles.size(), 2u);
        if (layers.obstacles.size() > 2) EffectCatalog::MakeWaterAreas(*layers.obstacles[2]);
        Frames(1);
        return tilemap;
    }

    // Walkable cells with water among their eight neighbours, column by column.
    std::vector<IntVec3> ShoreCells(TilemapManager& tilemap) const {
        std::vector<IntVec3> out;
        for (int x = 0; x < map->width; ++x)
            for (int y = 0; y < map->height; ++y)
                if (tilemap.CanWalkAtTile({x, y, 0}) && !WaterAround(tilemap, {x, y, 0}).empty())
                    out.push_back({x, y, 0});
        return out;
    }
    static std::vector<IntVec2> WaterAround(TilemapManager& tilemap, IntVec3 cell) {
        std::vector<IntVec2> out;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if ((dx || dy) && tilemap.IsUnderWaterTile({cell.x + dx, cell.y + dy, 0}))
                    out.push_back({dx, dy});
        return out;
    }

    // A unit with the collider of the k-th walking type of the catalog.
    HumanoidUnit* MakeShoreUnit(size_t k, Vector2 at, bool walker) {
        UnitNumbers numbers = Plain(0, 100);
        numbers.walker = walker;
        numbers.speed = 3.f;
        HumanoidUnit* unit = MakeUnit("BlueUnit", at, numbers);
        const Body& b = bodies[k % bodies.size()];
        auto* capsule = unit->GetComponent<CapsuleCollider>();
        capsule->SetSize(b.size);
        capsule->SetOffset(b.offset);
        return unit;
    }

    static int Drownings() {
        return static_cast<int>(
            std::count(Debug::Lines().begin(), Debug::Lines().end(), "In Water"));
    }

    std::vector<Body> bodies;
    std::shared_ptr<const Scenes::MapData> map;
};

Vector2 Centre(IntVec3 cell) {
    return {static_cast<float>(cell.x) + 0.5f, static_cast<float>(cell.y) + 0.5f};
}

}  // namespace

TEST_F(ShoreTest, AUnitAnywhereOnAShoreCellStaysDry) {
    for (const char* file : kMaps) {
        Engine::Reset();
        SetUp();
        TilemapManager* tilemap = LoadMap(file);
        ASSERT_TRUE(tilemap) << file;
        // The centre of each shore cell, and its edge or corner nearest each water neighbour:
        // a push or a pull can leave a unit anywhere in a walkable cell.
        std::vector<HumanoidUnit*> units;
        for (IntVec3 cell : ShoreCells(*tilemap)) {
            units.push_back(MakeShoreUnit(units.size(), Centre(cell), false));
            for (IntVec2 w : WaterAround(*tilemap, cell)) {
                Vector2 edge = Centre(cell) + Vector2(static_cast<float>(w.x) * 0.49f,
                                                      static_cast<float>(w.y) * 0.49f);
                units.push_back(MakeShoreUnit(units.size(), edge, false));
            }
        }
        ASSERT_GT(units.size(), 200u) << file;
        Frames(3);
        int dead = 0;
        for (HumanoidUnit* u : units)
            if (u->IsDead) {
                if (++dead <= 3)
                    ADD_FAILURE() << file << ": drowned at " << u->transform().position().x << ","
                                  << u->transform().position().y;
            }
        EXPECT_EQ(dead, 0) << file << ": of " << units.size();
        EXPECT_EQ(Drownings(), 0) << file;
    }
}

TEST_F(ShoreTest, UnitsWalkingFromShoreToShoreStayDry) {
    for (const char* file : kMaps) {
        Engine::Reset();
        SetUp();
        TilemapManager* tilemap = LoadMap(file);
        ASSERT_TRUE(tilemap) << file;
        const std::vector<IntVec3> shore = ShoreCells(*tilemap);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> inside(0.02f, 0.98f);
        struct Walk {
            HumanoidUnit* unit;
            IntVec3 goal;
        };
        std::vector<Walk> walks;
        int cornerSteps = 0;  // diagonal steps of the paths that pass a water cell's corner
        for (size_t i = 0; i < shore.size(); i += 3) {
            const IntVec3 from = shore[i];
            // The next shore cell along the list 6 to 12 cells away, reachable in at most 18
            // steps.
            const IntVec3* goal = nullptr;
            for (size_t j = i + 1; j < shore.size() && !goal; ++j) {
                const int d =
                    std::max(std::abs(shore[j].x - from.x), std::abs(shore[j].y - from.y));
                if (d < 6 || d > 12) continue;
                const Vector3 a(Centre(from)), b(Centre(shore[j]));
                if (tilemap->CanReachDestination(a, b) && tilemap->FindPath(a, b).size() <= 18)
                    goal = &shore[j];
            }
            if (!goal) continue;
            // Off the cell's centre, as a unit stands after a fight, a push or an earlier order.
            Vector2 start{static_cast<float>(from.x) + inside(random),
                          static_cast<float>(from.y) + inside(random)};
            HumanoidUnit* unit = MakeShoreUnit(walks.size(), start, true);
            walks.push_back({unit, *goal});
            IntVec3 at = from;
            for (Node* n : tilemap->FindPath(Vector3(start), Vector3(Centre(*goal)))) {
                const int dx = n->ButtomX - at.x, dy = n->ButtomY - at.y;
                if (dx && dy &&
                    (tilemap->IsUnderWaterTile({at.x + dx, at.y, 0}) ||
                     tilemap->IsUnderWaterTile({at.x, at.y + dy, 0})))
                    ++cornerSteps;
                at = {n->ButtomX, n->ButtomY, 0};
            }
        }
        ASSERT_GT(walks.size(), 40u) << file;
        EXPECT_GT(cornerSteps, 20) << file << ": the walks must pass the water's corners";
        Frames(1);
        for (const Walk& w : walks) w.unit->MoveToDestination(Centre(w.goal));
        auto allStopped = [&] {
            for (const Walk& w : walks)
                if (!w.unit->IsDead && w.unit->ai()->IsPathVaild()) return false;
            return true;
        };
        RunUntil(allStopped, 15.f);
        int dead = 0, arrived = 0;
        for (const Walk& w : walks) {
            if (w.unit->IsDead && ++dead <= 3)
                ADD_FAILURE() << file << ": drowned at " << w.unit->transform().position().x << ","
                              << w.unit->transform().position().y << " on the way to " << w.goal.x
                              << "," << w.goal.y;
            Node* end = tilemap->FindNode(w.unit->transform().position());
            if (end && end->ButtomX == w.goal.x && end->ButtomY == w.goal.y) ++arrived;
        }
        EXPECT_EQ(dead, 0) << file << ": of " << walks.size();
        EXPECT_EQ(arrived, static_cast<int>(walks.size())) << file;
        EXPECT_EQ(Drownings(), 0) << file;
    }
}

TEST_F(ShoreTest, APushOverTheShoreDrownsAndAPushThatStaysOnLandDoesNot) {
    struct Case {
        float short_;  // how far before the water the push ends (it overshoots by a tenth of 2)
        bool drowns;
    };
    const Case cases[] = {{0.04f, true}, {0.5f, false}};
    for (const char* file : kMaps) {
        for (const Case& c : cases) {
            Engine::Reset();
            SetUp();
            TilemapManager* tilemap = LoadMap(file);
            ASSERT_TRUE(tilemap) << file;
            // The first row with three walkable cells and water right after them: a horizontal
            // push from the left takes the target two cells on, up to the shore.
            bool found = false;
            Vector2 target;
            for (int y = 0; y < map->height && !found; ++y)
                for (int x = 4; x < map->width && !found; ++x) {
                    found = tilemap->IsUnderWaterTile({x, y, 0}) &&
                            tilemap->CanWalkAtTile({x - 1, y, 0}) &&
                            tilemap->CanWalkAtTile({x - 2, y, 0}) &&
                            tilemap->CanWalkAtTile({x - 3, y, 0}) &&
                            tilemap->CanWalkAtTile({x - 4, y, 0});
                    target = {static_cast<float>(x) - 2.f - c.short_, static_cast<float>(y) + 0.5f};
                }
            ASSERT_TRUE(found) << file;
            auto* lancer = MakeFighter<LancerUnit>("BlueUnit", target - Vector2(1.2f, 0.f),
                                                   "lancer", Plain(10));
            UnitNumbers walker = Plain(0, 1000);
            walker.walker = true;
            HumanoidUnit* enemy = MakeUnit("RedUnit", target, walker);
            Frames(2);
            lancer->Target = enemy;
            lancer->LancerAttackTrigger();
            ASSERT_LT(Health(enemy), 1000) << file;
            Frames(30);
            EXPECT_EQ(enemy->IsDead, c.drowns) << file << " " << c.short_;
            EXPECT_EQ(Drownings(), c.drowns ? 1 : 0) << file << " " << c.short_;
            if (!c.drowns) {
                EXPECT_NEAR(enemy->transform().position().x, target.x + 2.f, 1e-3f) << file;
            }
        }
    }
}

TEST_F(ShoreTest, AWalkThatWouldCutThroughWaterOnItsFirstStepGoesByItsCellsCentre) {
    struct Case {
        const char* what;
        Vector2 start;  // in cell (2, 2); the walk goes to the centre of (3, 3)
        std::vector<IntVec3> water, cliffs;
        bool byCentre;
    };
    const Case cases[] = {
        {"off the centre towards water", {2.9f, 2.1f}, {{3, 2, 0}}, {}, true},
        {"the same on the other side", {2.1f, 2.9f}, {{2, 3, 0}}, {}, true},
        {"off the centre, away from the water", {2.1f, 2.9f}, {{3, 2, 0}}, {}, false},
        {"on the centre: through the corner", {2.5f, 2.5f}, {{3, 2, 0}, {2, 3, 0}}, {}, false},
        {"a cliff is no water", {2.9f, 2.1f}, {}, {{3, 2, 0}}, false},
    };
    for (const Case& c : cases) {
        Engine::Reset();
        SetUp();
        TilemapManager* tilemap = MakeMap();
        Tilemap* cliffs = AddObstacleLayer(tilemap, 0);
        for (IntVec3 cell : c.cliffs) Block(cliffs, {cell});
        Tilemap* water = AddObstacleLayer(tilemap, 2);
        for (IntVec3 cell : c.water) Block(water, {cell}, "tiles/water");
        EffectCatalog::MakeWaterAreas(*water);
        UnitNumbers numbers = Plain();
        numbers.walker = true;
        HumanoidUnit* unit = MakeUnit("BlueUnit", c.start, numbers);
        Frames(1);
        unit->MoveToDestination({3.5f, 3.5f});
        const std::vector<Node*>& path = unit->ai()->m_CurrentPath;
        ASSERT_FALSE(path.empty()) << c.what;
        EXPECT_EQ(path.size(), c.byCentre ? 2u : 1u) << c.what;
        EXPECT_EQ(path.front()->ButtomX, c.byCentre ? 2 : 3) << c.what;
        Frames(60);
        EXPECT_FALSE(unit->IsDead) << c.what;
        EXPECT_LT(Vector2::Distance(Vector2(unit->transform().position()), {3.5f, 3.5f}),
                  AI::kArriveDistance)
            << c.what;
    }
}
