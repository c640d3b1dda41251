/*
 * Checks how the game's building, training, stage and structure-action files and its map list are
 * read from content, and how bad files are refused. The fixture loads the unit catalog before the
 * action catalog, because training actions hand out the unit catalog's own templates. Good content
 * is tested by identity: repeated lookups must give the same shared asset. Bad content is tested
 * on a temporary copy, where one file at a time is edited, loaded, compared with the complete
 * error text and restored. Catalogs, caches and the content path are global to the process, so
 * each test clears them behind itself.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>

#include "Actions/ActionCatalog.h"
#include "Actions/MapList.h"
#include "platform/AnimationGraph.h"
#include "platform/Files.h"
#include "platform/Resources.h"
#include "support/UnitFixture.h"

using namespace cf;
namespace fs = std::filesystem;
using nlohmann::json;

// Lets a test read the match controller that a training action keeps inside itself. It stands
// outside the unnamed namespace, since a class in there could not be named as a friend by a
// header.
class ActionSOTestAccess {
public:
    static const Ref<GameManager>& Manager(const TrainingActionSO& a) { return a.m_GameManger; }
};

namespace {

// The structure templates a match scene would give, for the building kinds the art has.
RecipePtr Structures(const std::string& kind, const std::string& side) {
    // The loader asks this function for a template by kind and side. Null for a kind outside the
    // set is what leads to messages such as "no structure template palace". The recipe it returns
    // builds nothing; the tests only need it to exist.
    static const std::set<std::string> kinds = {"castle", "barracks", "archery", "goblin_barrack",
                                                "tower"};
    if (!kinds.count(kind)) return nullptr;
    return std::make_shared<Recipe>(side + kind, [](SceneObject&) {});
}

// Adds the action catalog and an optional temporary content folder to the unit fixture. A test
// that breaks files calls MakeTempContent first, then Edit and Restore with paths relative to the
// content folder.
class ActionCatalogTest : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        ActionCatalog::Clear();
        // Remembered before a test can redirect the content path, because MakeTempContent and
        // Restore copy from here.
        realContent = Application::contentPath();
    }
    void TearDown() override {
        ActionCatalog::Clear();
        Application::SetContentPath("");
        Resources::Clear();
        AnimationGraph::ClearCache();
        // Only tests that called MakeTempContent have a folder to delete. By now the path no
        // longer points at it and the cached resources are dropped.
        if (!temp.empty()) fs::remove_all(temp);
        UnitFixture::TearDown();
    }

    bool LoadAll(std::string* error) {
        // The order matters, and so does the short circuit: when the units fail, the actions are
        // not tried, and the error text is that of the loader that failed first.
        return UnitCatalog::LoadAll(error) && ActionCatalog::LoadAll(&Structures, error);
    }

    // A content folder holding copies of the unit, animation, action and map-list files, for a
    // test to break one of them; sprites and map pictures are the real ones.
    void MakeTempContent() {
        // The process id keeps test processes running side by side out of each other's folder; the
        // removal after it clears what an earlier process with the same id may have left.
        temp = fs::temp_directory_path() / ("cf_actions_" + std::to_string(::getpid()));
        fs::remove_all(temp);
        for (const char* dir : {"units", "animations", "actions", "stages", "maps"})
            fs::create_directories(temp / dir);
        // Sprites are only read, so a link to the real folder is enough. Files that Edit rewrites
        // must be real copies, or the edit would go through the link into the game's own content.
        fs::create_directory_symlink(fs::path(realContent) / "sprites", temp / "sprites");
        for (const char* dir : {"units", "animations", "actions", "stages"})
            for (auto& e : fs::directory_iterator(fs::path(realContent) / dir))
                if (e.path().extension() == ".json")
                    fs::copy_file(e.path(), temp / dir / e.path().filename());
        // From the maps folder only the pictures are linked and the list itself is copied; the
        // single map files are not brought along.
        for (auto& e : fs::directory_iterator(fs::path(realContent) / "maps")) {
            if (e.path().extension() == ".png")
                fs::create_symlink(e.path(), temp / "maps" / e.path().filename());
        }
        fs::copy_file(fs::path(realContent) / "maps/maps.json", temp / "maps/maps.json");
        Application::SetContentPath(temp.string());
        // Sprites and animation graphs cached under the old path are dropped, so later loads read
        // from the new folder.
        Resources::Clear();
        AnimationGraph::ClearCache();
    }
    // Parses the file, lets the caller change the JSON tree and writes all of it back. The result
    // is always valid JSON, so a case tests a wrong value or key and not broken syntax.
    void Edit(const std::string& relative, const std::function<void(json&)>& edit) {
        json j;
        {
            // The inner block closes the reader before the same file is opened for writing.
            std::ifstream in(temp / relative);
            j = json::parse(in);
        }
        edit(j);
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete when a loader opens it next.
        std::ofstream(temp / relative) << j.dump(2);
    }
    void Restore(const std::string& relative) {
        // copy_file refuses an existing target, hence the removal. Removing a file that is already
        // gone is no error, so this also brings back one that a test deleted.
        fs::remove(temp / relative);
        fs::copy_file(fs::path(realContent) / relative, temp / relative);
    }

    std::string realContent;
    fs::path temp;
};

}  // namespace

TEST_F(ActionCatalogTest, TheGamesAssetsLoadOnceAndAreSharedByIdentity) {
    std::string error;
    ASSERT_TRUE(LoadAll(&error)) << error;
    ASSERT_TRUE(ActionCatalog::IsLoaded());
    // The counts are exact: a new entry in the building or training file must be added here as
    // well.
    EXPECT_EQ(ActionCatalog::BuildingIds().size(), 5u);
    EXPECT_EQ(ActionCatalog::TrainingIds().size(), 12u);

    for (const std::string& side : UnitCatalog::Sides()) {
        SCOPED_TRACE(side);
        for (const std::string& id : ActionCatalog::BuildingIds()) {
            BuildingActionSOPtr b = ActionCatalog::Building(id, side);
            ASSERT_NE(b, nullptr) << id;
            // Shared pointers compare by address, so an equal copy would fail.
            EXPECT_EQ(b, ActionCatalog::Building(id, side));  // one asset, not copies
            EXPECT_GE(b->BuildingSize().x, 1) << id;
            EXPECT_GE(b->BuildingSize().y, 1) << id;
            EXPECT_NE(b->StructurePrefab(), nullptr) << id;
            EXPECT_NE(b->FoundationSprite(), nullptr) << id;
            EXPECT_NE(b->CompletionSprite(), nullptr) << id;
            EXPECT_NE(b->Icon, nullptr) << id;
            EXPECT_FALSE(b->UnitName.empty()) << id;
        }
        for (const std::string& id : ActionCatalog::TrainingIds()) {
            TrainingActionSOPtr t = ActionCatalog::Training(id, side);
            ASSERT_NE(t, nullptr) << id;
            // Again the same object and not an equal one: the action must point to the very
            // template the unit catalog gives for that id and side.
            EXPECT_GE(t->TrainingTime(), 0.f) << id;
            // The unit template of the side, the one the catalog makes for it.
            EXPECT_EQ(t->UnitPrefab(), UnitCatalog::Template(id, side)) << id;
        }
    }
    // Each side's assets are its own: an opponent's units carry its colour.
    EXPECT_NE(ActionCatalog::Training("warrior", "Red"),
              ActionCatalog::Training("warrior", "Blue"));
    EXPECT_EQ(ActionCatalog::Training("warrior", "Red")->UnitPrefab()->name(), "RedWarrior");
    EXPECT_EQ(ActionCatalog::Training("worker", "Blue")->UnitType(), TrainingUnitType::Worker);
    EXPECT_EQ(ActionCatalog::Training("power_archer", "Blue")->UnitType(),
              TrainingUnitType::PowerArcher);
    // Find takes building and training ids alike and gives null for an unknown one.
    EXPECT_EQ(ActionCatalog::Find("castle", "Blue"), ActionCatalog::Building("castle", "Blue"));
    EXPECT_EQ(ActionCatalog::Find("nothing", "Blue"), nullptr);

    for (const char* colour : {"Red", "Yellow", "Purple"}) {
        const auto& plan = ActionCatalog::Stages(colour);
        ASSERT_FALSE(plan.empty()) << colour;
        for (const EnemyAIStageSOPtr& stage : plan) {
            ASSERT_NE(stage->BuildingAction, nullptr);
            bool ownColour = false;  // the very asset of the colour, so its site carries the tag
            // Compares addresses with each building action of the colour; the same building of
            // another side has other assets and does not match.
            for (const std::string& id : ActionCatalog::BuildingIds())
                ownColour |= ActionCatalog::Building(id, colour) == stage->BuildingAction;
            EXPECT_TRUE(ownColour) << colour;
            EXPECT_GE(stage->StageExistTimer, 1.f);
            // The unit's name must contain the plan's colour, as "RedWarrior" contains "Red".
            for (const TrainingActionSOPtr& t : stage->TrainingActions)
                EXPECT_NE(t->UnitPrefab()->name().find(colour), std::string::npos);
        }
    }
    // Asking for a side without a plan gives an empty list, not a failure.
    EXPECT_TRUE(ActionCatalog::Stages("Blue").empty());
}

TEST_F(ActionCatalogTest, UnitsAndStructuresTakeTheirActionsFromContent) {
    std::string error;
    ASSERT_TRUE(LoadAll(&error)) << error;
    for (const char* side : {"Blue", "Purple"}) {
        SceneObject* worker = UnitCatalog::Template("worker", side)->Clone();
        const auto& actions = worker->GetComponent<Unit>()->Actions;
        // The clone must carry one action for each id in the unit's definition, in the same order;
        // the check for an empty list keeps the loop below from passing without comparing
        // anything.
        ASSERT_EQ(actions.size(), UnitCatalog::Find("worker")->actions.size()) << side;
        ASSERT_FALSE(actions.empty());
        for (size_t i = 0; i < actions.size(); ++i)
            EXPECT_EQ(actions[i],
                      ActionCatalog::Find(UnitCatalog::Find("worker")->actions[i], side))
                << side << " " << i;
    }
    // The opposite case: a type that lists no actions gets none.
    SceneObject* warrior = UnitCatalog::Template("warrior", "Blue")->Clone();
    EXPECT_TRUE(warrior->GetComponent<Unit>()->Actions.empty());

    // Two steps: StructureActions gives the ids listed for a kind, and ActionsOf turns them into
    // the assets of one side. For the castle that is a single action, training a worker.
    auto castle = ActionCatalog::ActionsOf(ActionCatalog::StructureActions("castle"), "Blue");
    ASSERT_EQ(castle.size(), 1u);
    EXPECT_EQ(castle[0], ActionCatalog::Training("worker", "Blue"));
    // A structure without actions gives an empty list.
    EXPECT_TRUE(ActionCatalog::StructureActions("tower").empty());
}

TEST_F(ActionCatalogTest, TrainingKeepsTheMatchControllerItRanFor) {
    std::string error;
    ASSERT_TRUE(LoadAll(&error)) << error;
    TrainingActionSOPtr t = ActionCatalog::Training("archer", "Blue");
    // A freshly loaded action knows no controller; it gets one only by being run.
    EXPECT_FALSE(ActionSOTestAccess::Manager(*t));
    // The call goes through a const reference to the base class, yet the action remembers the
    // controller afterwards. As assets are shared, whoever looks up the same action sees that
    // controller too, until the catalog is cleared.
    const ActionSO& pressed = *t;
    pressed.ExecuteAction();
    EXPECT_EQ(ActionSOTestAccess::Manager(*t).get(), manager);
}

TEST_F(ActionCatalogTest, ABadFileStopsTheLoadingWithOneLineNamingTheFileAndTheKey) {
    MakeTempContent();
    // One broken file per case: which file, how to break it, and the whole message, compared for
    // equality and not searched for a fragment.
    struct Case {
        const char* file;  // under Content/
        std::function<void(json&)> edit;
        std::string expected;
    };
    const std::string b = "Content/actions/buildings.json: ";
    const std::string t = "Content/actions/training.json: ";
    const std::string red = "Content/stages/red.json: ";
    const std::string yellow = "Content/stages/yellow.json: ";
    const std::string purple = "Content/stages/purple.json: ";
    const std::string st = "Content/actions/structures.json: ";
    // Each edit breaks one thing, so that the expected key is the only possible complaint. Where a
    // list is wrong, the message carries the index of the bad element, counted from 0.
    const Case cases[] = {
        {"actions/buildings.json",
         [](json& j) {
             // Two numbers are a valid form, since z may be left out; what is refused is the 0 at
             // index 0. The next case puts the 0 second and must be told index 1.
             j["tower"]["BuildingSize"] = {0, 2};
         },
         b + "tower.BuildingSize[0]: must be from 1 to 64"},
        {"actions/buildings.json",
         [](json& j) {
             j["barracks"]["BuildingSize"] = {3, 0};
         },
         b + "barracks.BuildingSize[1]: must be from 1 to 64"},
        {"actions/buildings.json", [](json& j) { j["castle"]["BuildingSize"] = {5}; },
         b + "castle.BuildingSize: must be [x, y] or [x, y, z]"},
        {"actions/buildings.json",
         [](json& j) {
             j["castle"]["BuildingOffset"] = {-2.5, 0};
         },
         b + "castle.BuildingOffset[0]: must be a whole number"},
        {"actions/buildings.json", [](json& j) { j["castle"].erase("WoodCost"); },
         b + "castle.WoodCost: missing"},
        {"actions/buildings.json", [](json& j) { j["castle"]["CrystalCost"] = -5; },
         b + "castle.CrystalCost: must be from 0 to 1000000"},
        {"actions/buildings.json", [](json& j) { j["castle"]["MeatCost"] = 10; },
         b + "castle.MeatCost: unknown key"},
        {"actions/buildings.json", [](json& j) { j["tower"]["Icon"] = "ui/portrait_nothing"; },
         b + "tower.Icon: no sprite ui/portrait_nothing"},
        {"actions/buildings.json", [](json& j) { j["tower"]["StructurePrefab"] = "palace"; },
         b + "tower.StructurePrefab: no structure template palace"},
        {"actions/training.json", [](json& j) { j["warrior"]["TrainingTime"] = -1; },
         t + "warrior.TrainingTime: must be at least 0"},
        {"actions/training.json", [](json& j) { j["warrior"]["TrainingTime"] = "slow"; },
         t + "warrior.TrainingTime: must be a number"},
        {"actions/training.json", [](json& j) { j["monk"]["UnitPrefab"] = "dragon"; },
         t + "monk.UnitPrefab: no unit type dragon for side Blue"},
        {"actions/training.json", [](json& j) { j["monk"]["UnitType"] = "Priest"; },
         t + "monk.UnitType: must be Warrior, Archer, Worker, ... or Shaman"},
        {"actions/training.json", [](json& j) { j["castle"] = j["worker"]; },
         t + "castle: already a building action id"},
        {"stages/red.json", [](json& j) { j["Stages"] = json::array(); },
         red + "Stages: must be a non-empty list of stages"},
        {"stages/purple.json", [](json& j) { j.erase("Stages"); }, purple + "Stages: missing"},
        {"stages/yellow.json", [](json& j) { j["Stages"][0]["BuildingAction"] = "palace"; },
         yellow + "Stages[0].BuildingAction: no building action palace"},
        {"stages/red.json", [](json& j) { j["Stages"][1]["TrainingActions"][0] = "castle"; },
         red + "Stages[1].TrainingActions[0]: no training action castle"},
        {"stages/red.json", [](json& j) { j["Stages"][0]["StageExistTimer"] = 0; },
         red + "Stages[0].StageExistTimer: must be from 1 to 3600"},
        {"stages/purple.json", [](json& j) { j["EnemyCheckFrequency"] = 0; },
         purple + "EnemyCheckFrequency: must be from 0.1 to 60"},
        {"stages/yellow.json", [](json& j) { j.erase("EnemyRefillFrequency"); },
         yellow + "EnemyRefillFrequency: missing"},
        {"stages/red.json", [](json& j) { j["Red"] = j["Stages"]; }, red + "Red: unknown key"},
        {"actions/structures.json", [](json& j) { j["castle"] = {"dragon"}; },
         st + "castle[0]: no action asset dragon"},
        {"actions/structures.json", [](json& j) { j["palace"] = json::array(); },
         st + "palace: no structure template palace"},
        {"units/worker.json",
         [](json& j) {
             // The first id is a real action and the second is not, so the message must point at
             // index 1.
             j["actions"] = {"castle", "palace"};
         },
         "Content/units/worker.json: actions[1]: no action asset palace"},
        {"units/sheep.json", [](json& j) { j["actions"] = {"castle"}; },
         "Content/units/sheep.json: actions: a neutral type has no actions"},
    };
    // Expectations here do not stop the test, so Restore runs even when a case fails and the next
    // case starts from good files.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Edit(c.file, c.edit);
        std::string error;
        EXPECT_FALSE(LoadAll(&error));
        EXPECT_EQ(error, c.expected);
        Restore(c.file);
    }

    // The edges themselves pass: a 1 x 1 footprint, no training time.
    Edit("actions/buildings.json", [](json& j) { j["tower"]["BuildingSize"] = {1, 1, 0}; });
    Edit("actions/training.json", [](json& j) { j["barrel"]["TrainingTime"] = 0; });
    std::string error;
    // This also shows that the refused loads before it left nothing behind that hinders a good
    // one.
    ASSERT_TRUE(LoadAll(&error)) << error;
    EXPECT_EQ(ActionCatalog::Building("tower", "Blue")->BuildingSize(), IntVec3(1, 1, 0));
    EXPECT_EQ(ActionCatalog::Training("barrel", "Red")->TrainingTime(), 0.f);

    // A file that is gone or not JSON; a failed load keeps the catalog as it was.
    BuildingActionSOPtr before = ActionCatalog::Building("castle", "Blue");
    fs::remove(temp / "actions/training.json");
    // The units are loaded already, so only the action catalog is loaded again from here on.
    EXPECT_FALSE(ActionCatalog::LoadAll(&Structures, &error));
    EXPECT_EQ(error, t + "(file): missing or unreadable");
    // Cut off in the middle of the list, which Edit could not produce.
    std::ofstream(temp / "stages/red.json") << "{ \"Stages\": [";
    // The missing file comes back before the load, leaving the stage plan as the only broken one.
    Restore("actions/training.json");
    EXPECT_FALSE(ActionCatalog::LoadAll(&Structures, &error));
    EXPECT_EQ(error, red + "(file): not valid JSON");
    // The same address as before both failed loads: the old assets are still in place, not rebuilt
    // with equal values.
    EXPECT_EQ(ActionCatalog::Building("castle", "Blue"), before);
}

// ---- The map list ---------------------------------------------------------------------------

TEST_F(ActionCatalogTest, MapRecordsKeepTheListsMapIDAndOnlyNewOnesGetAFreshOne) {
    std::string error;
    auto list = MapList::Load(&error);
    ASSERT_TRUE(list) << error;
    // The fixed size also protects the indexing below, which goes up to entry 3.
    ASSERT_EQ(list->size(), 4u);
    const std::vector<std::string> ids = {"1", "2", "3", "4"};
    for (size_t i = 0; i < list->size(); ++i) {
        EXPECT_EQ((*list)[i].map->MapID, ids[i]);
        EXPECT_NE((*list)[i].map->MapImage, nullptr);
        EXPECT_GE((*list)[i].map->PlayerCount(), 2);
        EXPECT_LE((*list)[i].map->PlayerCount(), 4);
    }
    EXPECT_EQ((*list)[2].map->PlayerCount(), 3);
    EXPECT_EQ((*list)[0].file, "tutorial_plain.json");
    auto again = MapList::Load(&error);  // loading again reads the same identities
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)[3].map->MapID, "4");

    // The usual text form of a UUID: 8, 4, 4, 4 and 12 lowercase hex digits.
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    // Two records made in code and not read from the list: each gets its own identity, different
    // from the other and from the ids in the file.
    MapSO made, other;
    EXPECT_TRUE(std::regex_match(made.MapID, uuid)) << made.MapID;
    EXPECT_NE(made.MapID, other.MapID);
    for (const auto& e : *list) EXPECT_NE(made.MapID, e.map->MapID);
}

TEST_F(ActionCatalogTest, ABadMapListNamesTheEntryAndTheKey) {
    MakeTempContent();
    struct Case {
        // No file name is needed here, as each case edits the map list.
        std::function<void(json&)> edit;
        std::string expected;
    };
    const std::string f = "Content/maps/maps.json: ";
    // Entries are named by index from 0. A map's BuildPosition must be 2 plus its index, so entry
    // 2 needs 4, and positions 2 to 99 give room for 98 maps; the last case tries 99, one too
    // many.
    const Case cases[] = {
        {[](json& j) {
             // A single start position, one below the lower bound of two.
             j[0]["PlayerPositions"] = {{14, 14}};
         },
         f + "[0].PlayerPositions: must hold 2 to 4 start positions"},
        {[](json& j) {
             // Players is raised together with the positions, so the two still agree and only the
             // upper bound of four is broken.
             j[3]["PlayerPositions"].push_back({50, 50});
             j[3]["Players"] = 5;
         },
         f + "[3].PlayerPositions: must hold 2 to 4 start positions"},
        {[](json& j) { j[2]["Players"] = 2; },
         f + "[2].Players: differs from the number of PlayerPositions"},
        {[](json& j) { j[1]["PlayerPositions"][1] = {64}; },
         f + "[1].PlayerPositions[1]: must be [x, y]"},
        {[](json& j) { j[1]["MapID"] = 1; }, f + "[1].MapID: repeats the MapID of [0]"},
        {[](json& j) { j[1]["MapID"] = ""; },
         f + "[1].MapID: must be a whole number from 1 or a non-empty text"},
        {[](json& j) { j[0].erase("MapName"); }, f + "[0].MapName: missing"},
        {[](json& j) { j[0]["Preview"] = "none.png"; },
         f + "[0].Preview: no picture Content/maps/none.png"},
        {[](json& j) { j[2]["BuildPosition"] = 7; },
         f + "[2].BuildPosition: must be 4 (2 + its place)"},
        {[](json& j) { j[0]["Colour"] = "green"; }, f + "[0].Colour: unknown key"},
        {[](json& j) { j = json::array(); }, f + "(file): must be a non-empty list of maps"},
        // Refused before any entry is read, however many there are.
        {[](json& j) { j = json(std::vector<json>(10000, j[0])); },
         f + "(file): holds 10000 maps, more than the 98 build positions 2 to 99 have room for"},
        {[](json& j) {
             while (j.size() < 99) j.push_back(j[0]);
         },
         f + "(file): holds 99 maps, more than the 98 build positions 2 to 99 have room for"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Edit("maps/maps.json", c.edit);
        std::string error;
        // Only the map list is loaded; it needs neither the unit nor the action catalog.
        EXPECT_FALSE(MapList::Load(&error));
        EXPECT_EQ(error, c.expected);
        Restore("maps/maps.json");
    }
    // A text MapID is kept as it is.
    Edit("maps/maps.json", [](json& j) { j[0]["MapID"] = "river-1"; });
    std::string error;
    auto list = MapList::Load(&error);
    ASSERT_TRUE(list) << error;
    EXPECT_EQ((*list)[0].map->MapID, "river-1");
}
