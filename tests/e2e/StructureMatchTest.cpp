// The buildings of real match scenes, made from the game's content: what the map and the match
// start put down stands complete, a construction order puts down a site, and every kind covers
// its building action's footprint.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Actions/ActionCatalog.h"
#include "Manager/GameManager.h"
#include "Manager/TilemapManager.h"
#include "PathFinding/Node.h"
#include "Scenes/SceneRegistry.h"
#include "Unit/AI.h"
#include "Unit/ArcherUnit.h"
#include "Unit/BarrackUnit.h"
#include "Unit/CastleUnit.h"
#include "Unit/StructureCatalog.h"
#include "Unit/TowerUnit.h"
#include "Unit/UnitCatalog.h"
#include "ZarnUtils/BuildingProcess.h"
#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/SceneLoader.h"
#include "platform/SceneObject.h"
#include "platform/SpriteRenderer.h"
#include "support/EngineFixture.h"

using namespace cf;

namespace {

constexpr int kTutorial = 2;   // Content/maps/tutorial_plain.json: buildings on the map
constexpr int kTwinFords = 3;  // castles spawned at the match start

// Each test starts from Load, which registers the scenes from content and runs one of them for two
// steps. The static helpers then read whatever scene is current, so they are of use only after a
// Load.
class StructureMatchTest : public EngineTest {
protected:
    void Load(int position) {
        // Load runs twice within one test when a test visits two scenes, so the catalog is emptied
        // before the scenes are registered again.
        UnitCatalog::Clear();
        std::string error;
        // gtest allows a fatal assertion only in a function returning void. A failed registration
        // leaves Load before any scene is loaded, with the registration error as the message.
        ASSERT_TRUE(Scenes::RegisterAllScenes(&error)) << error;
        SceneLoader::LoadSceneImmediate(position);
        Frames(2, 1.f / 60.f);
    }
    static std::vector<StructureUnit*> Structures() {
        return Engine::Get().FindAllOfType<StructureUnit>();
    }
    // Counts the tiles painted in a square of 17 by 17 cells (offsets -8 to 8 both ways) around
    // the cell that holds the position, so the result runs from 0 to 289. The node is used
    // unchecked: the position must lie on the map.
    static int PaintedAround(const Transform& t) {
        TilemapManager* tm = TilemapManager::Get();
        Node* node = tm->FindNode(t.position());
        int n = 0;
        for (int i = -8; i <= 8; ++i)
            for (int j = -8; j <= 8; ++j)
                n += tm->BuildingAreaTilemap->HasTile({node->ButtomX + i, node->ButtomY + j, 0});
        return n;
    }
};

TEST_F(StructureMatchTest, CastlesOfTheMatchStartAndOfTheMapStandComplete) {
    for (int position : {kTutorial, kTwinFords}) {
        Load(position);
        std::vector<CastleUnit*> castles = Engine::Get().FindAllOfType<CastleUnit>();
        ASSERT_GE(castles.size(), 2u) << position;
        int blue = 0;
        for (CastleUnit* c : castles) {
            EXPECT_TRUE(c->IsCompleted) << position << " " << c->sceneObject()->name();
            EXPECT_FALSE(c->IsUnderConstruction());
            EXPECT_FALSE(c->IsDead);
            if (c->tag() == "BlueUnit") {
                ++blue;
                // Equality with the whole square means that each cell within 8 of our castle is
                // painted, corners included.
                EXPECT_EQ(PaintedAround(c->transform()), 17 * 17) << position;
            }
        }
        EXPECT_EQ(blue, 1) << position;
        // Registered, so that targets, the match end and the castle count see them.
        int registered = 0;
        // The comparison adds 1 for a castle and 0 otherwise. An empty reference casts to null and
        // adds nothing.
        for (const Ref<Unit>& u : GameManager::Get()->RegisteredUnits)
            registered += dynamic_cast<CastleUnit*>(u.get()) != nullptr;
        EXPECT_EQ(registered, static_cast<int>(castles.size()));
        // Comes last in the pass: the castle pointers gathered above are not used beyond it, and
        // the next position starts from a reset engine.
        Engine::Reset();
    }
}

TEST_F(StructureMatchTest, ACastlePlacedByAWorkerStartsAsASiteAndFinishesInTheSideColour) {
    Load(kTwinFords);
    BuildingActionSOPtr action = ActionCatalog::Building("castle", "Blue");
    ASSERT_TRUE(action);
    StructureUnit* site = BuildingProcess::Place(action, {20.5f, 20.f, 0});
    ASSERT_TRUE(site);
    Frames(1, 1.f / 60.f);
    EXPECT_FALSE(site->IsCompleted);
    ASSERT_TRUE(site->IsUnderConstruction());
    EXPECT_EQ(site->BuildingOrder()->BuildingAction(), action);
    EXPECT_EQ(site->sr()->sprite, action->FoundationSprite());
    // Two seconds pass with nobody assigned to the site, so progress that ran by itself would show
    // up here.
    Frames(120, 1.f / 60.f);
    EXPECT_FALSE(site->IsCompleted) << "no worker, no progress";

    // Full progress is written directly in place of a worker's labour; the second of steps after
    // it gives the site time to turn into the finished building.
    site->ProcessValue = 1.f;
    Frames(60, 1.f / 60.f);
    EXPECT_TRUE(site->IsCompleted);
    EXPECT_FALSE(site->IsUnderConstruction());
    EXPECT_EQ(site->sr()->sprite, action->CompletionSprite());
    // The comparison above would hold for whatever sprite the action carries; the name pins it to
    // the blue one.
    EXPECT_EQ(site->sr()->sprite->name, "blue_castle");
}

TEST_F(StructureMatchTest, ATowersArcherWaitsForTheTowerAndIsPartOfIt) {
    Load(kTwinFords);
    StructureUnit* site =
        BuildingProcess::Place(ActionCatalog::Building("tower", "Red"), {30, 30, 0});
    ASSERT_TRUE(site);
    ASSERT_TRUE(site->TowerUnit);
    // TowerUnit means two things in this test: the structure's field, which holds the archer's
    // scene object, and the component type looked up on that object below.
    auto* archer = site->TowerUnit->GetComponent<ArcherUnit>();
    ASSERT_TRUE(archer);
    EXPECT_TRUE(archer->GetComponent<TowerUnit>());
    EXPECT_EQ(archer->tag(), "RedUnit");
    Frames(2, 1.f / 60.f);
    EXPECT_FALSE(archer->GetComponent<AI>()) << "it never walks off";
    // Compares addresses only and scans the list afresh at each call, so the same check serves
    // before and after completion.
    auto registered = [&] {
        for (const Ref<Unit>& u : GameManager::Get()->RegisteredUnits)
            if (u.get() == archer) return true;
        return false;
    };
    EXPECT_FALSE(site->TowerUnit->activeFlag());
    EXPECT_FALSE(registered()) << "a hidden archer is no target";
    site->ProcessValue = 1.f;
    Frames(60, 1.f / 60.f);
    ASSERT_TRUE(site->IsCompleted);
    EXPECT_TRUE(site->TowerUnit->activeFlag());
    EXPECT_TRUE(registered());

    // The test takes its own reference before the death, since the site must not be read
    // afterwards. It turns false once the archer's object is destroyed.
    Ref<SceneObject> onTower(site->TowerUnit.get());
    site->Death();
    Frames(1, 1.f / 60.f);
    EXPECT_FALSE(onTower) << "the archer goes with its tower";
}

TEST_F(StructureMatchTest, EveryKindCoversItsActionsFootprintForEverySide) {
    Load(kTwinFords);
    for (const std::string& kind : StructureCatalog::Kinds()) {
        StructureDefinitionPtr def = StructureCatalog::Find(kind);
        std::vector<std::string> sides = def->sides;
        // A kind without sides still gets one pass, with an empty side, and its clone must then be
        // "Untagged"; side "Blue" must give "BlueUnit".
        if (sides.empty()) sides.push_back("");
        for (const std::string& side : sides) {
            SceneObject* obj = StructureCatalog::Template(kind, side)->Clone({5, 5, 0});
            auto* s = obj->GetComponent<StructureUnit>();
            ASSERT_TRUE(s) << kind;
            EXPECT_TRUE(s->IsCompleted);
            EXPECT_EQ(obj->tag(), side.empty() ? std::string("Untagged") : side + "Unit") << kind;
            Vector2 size = obj->GetComponent<BoxCollider>()->size();
            // A kind with no building action is measured by its own footprint, the others by the
            // action's BuildingSize with z left out.
            IntVec2 cells =
                def->action.empty()
                    ? def->footprint
                    : IntVec2{ActionCatalog::Building(def->action, side)->BuildingSize().x,
                              ActionCatalog::Building(def->action, side)->BuildingSize().y};
            // The collider is a tenth of a unit smaller than the cells it covers: 5 cells give
            // 4.9.
            EXPECT_FLOAT_EQ(size.x, cells.x - 0.1f) << kind << " " << side;
            EXPECT_FLOAT_EQ(size.y, cells.y - 0.1f) << kind << " " << side;
            EXPECT_TRUE(s->DeathIcon) << kind;
            EXPECT_TRUE(s->BuildingEffect && s->DeathEffect) << kind;
            if (auto* b = dynamic_cast<BarrackUnit*>(s)) {
                EXPECT_EQ(b->barrackType,
                          kind == "goblin_barrack" ? BarrackType::Goblin : BarrackType::Knight);
            }
            if (auto* c = dynamic_cast<CastleUnit*>(s)) {
                EXPECT_TRUE(c->placementTile);
            }
            Destroy(obj);
        }
    }
    // One more step lets the destroyed clones go before the test ends.
    Frames(1, 1.f / 60.f);
}

}  // namespace
