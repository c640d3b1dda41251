/*
 * Turns the action, structure and stage files into assets that the rest of the game looks up by id
 * and side. ActionCatalog::LoadAll runs an ActionCatalogLoader over the files in a fixed order,
 * because later files name ids from earlier ones, and fills a fresh CatalogState that replaces the
 * shared one only when everything has passed. The lookups afterwards read that shared state and
 * answer an unknown name with null or an empty list. UnitCatalog must be loaded beforehand, since
 * its sides, types and templates are used during the checks.
 */
#include "Actions/ActionCatalog.h"

#include <cctype>
#include <map>
#include <utility>

#include "Actions/ActionContentReader.h"
#include "Unit/UnitCatalog.h"
#include "platform/Resources.h"

using nlohmann::json;
using R = ActionContentReader;

namespace {

// Costs and times a designer could mean; anything beyond is a slip of the keyboard.
constexpr int kMaxCost = 1000000;
constexpr float kMaxTrainingTime = 3600.f;
constexpr float kMaxStageTime = 3600.f;
// An opponent's checks: from ten a second to one a minute.
constexpr float kMinFrequency = 0.1f;
constexpr float kMaxFrequency = 60.f;
constexpr int kMaxFootprint = 64;

// These names serve as the side in asset lookups and as the key of the stage plans, so their
// spelling must match the side names of UnitCatalog, capital included. Adding a colour here makes
// its stage file compulsory.
const std::vector<std::string>& Opponents() {
    static const std::vector<std::string> colours = {"Red", "Yellow", "Purple"};
    return colours;
}

using Key = std::pair<std::string, std::string>;  // (id, side)

// Buildings and training hold one asset per id and side, while structures holds bare ids per kind,
// to be resolved for a side when asked for. The maps are ordered, which gives the id lists their
// alphabetical order.
struct CatalogState {
    bool loaded = false;
    std::map<Key, BuildingActionSOPtr> buildings;
    std::map<Key, TrainingActionSOPtr> training;
    std::map<std::string, EnemyStagePlan> stages;
    std::map<std::string, std::vector<std::string>> structures;
};

// Created on first use, so callers do not depend on the order in which globals are set up.
CatalogState& State() {
    static CatalogState state;
    return state;
}

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative char values
    // other than EOF.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "buildings/{side}_castle" names one frame per side colour.
cf::SpritePtr ReadSprite(const json& v, const std::string& path, const std::string& side) {
    // For side Blue the name becomes "buildings/blue_castle". Only the first {side} is replaced,
    // and a name without it gives the same sprite to every side.
    std::string name = R::ReadText(v, path);
    if (auto at = name.find("{side}"); at != std::string::npos) name.replace(at, 6, Lower(side));
    cf::SpritePtr sprite = cf::Resources::FindSprite(name);
    if (!sprite) R::Fail(path, "no sprite " + name);
    return sprite;
}

TrainingUnitType ReadUnitType(const json& v, const std::string& path) {
    static const std::map<std::string, TrainingUnitType> names = {
        {"Warrior", TrainingUnitType::Warrior},
        {"Archer", TrainingUnitType::Archer},
        {"Worker", TrainingUnitType::Worker},
        {"Torch", TrainingUnitType::Torch},
        {"Demolisher", TrainingUnitType::Demolisher},
        {"Barrel", TrainingUnitType::Barrel},
        {"Lancer", TrainingUnitType::Lancer},
        {"Goblin", TrainingUnitType::Goblin},
        {"PowerWarrior", TrainingUnitType::PowerWarrior},
        {"PowerArcher", TrainingUnitType::PowerArcher},
        {"Monk", TrainingUnitType::Monk},
        {"Shaman", TrainingUnitType::Shaman}};
    // A value that is not a string is treated like an unknown name, so both end in the same
    // message. Names are matched with exact case.
    auto it = v.is_string() ? names.find(v.get<std::string>()) : names.end();
    if (it == names.end()) R::Fail(path, "must be Warrior, Archer, Worker, ... or Shaman");
    // This relies on Fail not returning, as the iterator may be the end of the map. The other
    // readers lean on the same rule after their checks.
    return it->second;
}

// Checks the shape only. An empty list is accepted, and whether the ids exist is for the caller to
// test.
std::vector<std::string> ReadIds(const json& v, const std::string& path) {
    if (!v.is_array()) R::Fail(path, "must be a list of action ids");
    std::vector<std::string> ids;
    for (size_t i = 0; i < v.size(); ++i)
        ids.push_back(R::ReadText(v[i], path + "[" + std::to_string(i) + "]"));
    return ids;
}

}  // namespace

// ---- The files ------------------------------------------------------------------------

// Fills a fresh state file by file; the assets' fields are its to write.
class ActionCatalogLoader {
public:
    using StructureTemplates = ActionCatalog::StructureTemplates;

    // Both arguments are kept as references and must outlive the loader.
    ActionCatalogLoader(const StructureTemplates& structures, CatalogState& out)
        : m_structures(structures), m_out(out) {}

    void ReadBuildings(const json& j) {
        if (!j.is_object() || j.empty()) R::Fail("(file)", "must be an object of building kinds");
        for (auto& [id, entry] : j.items()) {
            const std::string p = id + ".";
            if (!entry.is_object()) R::Fail(id, "must be an object");
            R::RejectUnknownKeys(
                entry,
                {"UnitName", "Icon", "FoundationSprite", "CompletionSprite", "StructurePrefab",
                 "GoldCost", "WoodCost", "CrystalCost", "BuildingSize", "BuildingOffset"},
                p);
            // The entry is read once per side: costs and sizes come out alike, while sprites and
            // the prefab may differ. One side without its sprite or template is enough to refuse
            // the file.
            for (const std::string& side : UnitCatalog::Sides()) {
                auto a = std::make_shared<BuildingActionSO>();
                ReadActionFace(*a, entry, p, side);
                a->m_FoundationSprite =
                    ReadSprite(R::Require(entry, "FoundationSprite", p + "FoundationSprite"),
                               p + "FoundationSprite", side);
                a->m_CompletionSprite =
                    ReadSprite(R::Require(entry, "CompletionSprite", p + "CompletionSprite"),
                               p + "CompletionSprite", side);
                std::string kind =
                    R::ReadText(R::Require(entry, "StructurePrefab", p + "StructurePrefab"),
                                p + "StructurePrefab");
                // With no template source the prefab stays null and the check below refuses the
                // entry.
                a->m_StructurePrefab = m_structures ? m_structures(kind, side) : nullptr;
                if (!a->m_StructurePrefab)
                    R::Fail(p + "StructurePrefab", "no structure template " + kind);
                a->m_GoldCost = Cost(entry, p, "GoldCost");
                a->m_WoodCost = Cost(entry, p, "WoodCost");
                a->m_CrystalCost = Cost(entry, p, "CrystalCost");
                a->m_BuildingSize = ReadSize(entry, p + "BuildingSize");
                a->m_BuildingOffset =
                    R::ReadCells(R::Require(entry, "BuildingOffset", p + "BuildingOffset"),
                                 p + "BuildingOffset");
                m_out.buildings[{id, side}] = a;
            }
        }
    }

    void ReadTraining(const json& j) {
        if (!j.is_object() || j.empty()) R::Fail("(file)", "must be an object of unit kinds");
        for (auto& [id, entry] : j.items()) {
            const std::string p = id + ".";
            if (!entry.is_object()) R::Fail(id, "must be an object");
            // Buildings and training share one set of ids, because Find looks among the buildings
            // first and would hide a training action of the same name. Testing one side is enough,
            // since ReadBuildings stores an id for all sides. It also means that buildings must be
            // read before training.
            if (m_out.buildings.count({id, UnitCatalog::Sides().front()}))
                R::Fail(id, "already a building action id");
            R::RejectUnknownKeys(entry,
                                 {"UnitName", "Icon", "UnitPrefab", "GoldCost", "MeatCost",
                                  "CrystalCost", "TrainingTime", "UnitType"},
                                 p);
            for (const std::string& side : UnitCatalog::Sides()) {
                auto a = std::make_shared<TrainingActionSO>();
                ReadActionFace(*a, entry, p, side);
                std::string type = R::ReadText(R::Require(entry, "UnitPrefab", p + "UnitPrefab"),
                                               p + "UnitPrefab");
                // The template is asked for per side, so a unit type that exists for some sides
                // only cannot be trained through this file.
                a->m_UnitPrefab = UnitCatalog::Template(type, side);
                if (!a->m_UnitPrefab)
                    R::Fail(p + "UnitPrefab", "no unit type " + type + " for side " + side);
                a->m_GoldCost = Cost(entry, p, "GoldCost");
                a->m_MeatCost = Cost(entry, p, "MeatCost");
                a->m_CrystalCost = Cost(entry, p, "CrystalCost");
                a->m_TrainingTime = ReadTrainingTime(entry, p + "TrainingTime");
                a->m_UnitType =
                    ReadUnitType(R::Require(entry, "UnitType", p + "UnitType"), p + "UnitType");
                m_out.training[{id, side}] = a;
            }
        }
    }

    // One opponent's plan (Content/stages/<colour>.json): how often it checks and refills, and
    // its stages, whose assets are the colour's own so its sites and units carry its tag.
    void ReadStages(const std::string& colour, const json& j) {
        if (!j.is_object()) R::Fail("(file)", "must be an object");
        R::RejectUnknownKeys(j, {"EnemyCheckFrequency", "EnemyRefillFrequency", "Stages"}, "");
        // The plan is created in the map at once and filled in place. If a later check fails, the
        // half-filled plan goes away with the fresh state it belongs to.
        EnemyStagePlan& plan = m_out.stages[colour];
        plan.EnemyCheckFrequency =
            R::ReadFloat(R::Require(j, "EnemyCheckFrequency", "EnemyCheckFrequency"),
                         "EnemyCheckFrequency", kMinFrequency, kMaxFrequency);
        plan.EnemyRefillFrequency =
            R::ReadFloat(R::Require(j, "EnemyRefillFrequency", "EnemyRefillFrequency"),
                         "EnemyRefillFrequency", kMinFrequency, kMaxFrequency);
        const json& list = R::Require(j, "Stages", "Stages");
        if (!list.is_array() || list.empty())
            R::Fail("Stages", "must be a non-empty list of stages");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string p = "Stages[" + std::to_string(i) + "].";
            const json& e = list[i];
            // Cuts off the trailing dot, so that "Stages[2]." is reported as "Stages[2]".
            if (!e.is_object()) R::Fail(p.substr(0, p.size() - 1), "must be an object");
            R::RejectUnknownKeys(e, {"StageExistTimer", "BuildingAction", "TrainingActions"}, p);
            auto stage = std::make_shared<EnemyAIStageSO>();
            stage->StageExistTimer =
                R::ReadFloat(R::Require(e, "StageExistTimer", p + "StageExistTimer"),
                             p + "StageExistTimer", 1.f, kMaxStageTime);
            std::string building = R::ReadText(
                R::Require(e, "BuildingAction", p + "BuildingAction"), p + "BuildingAction");
            // Looked up under the opponent's colour, so the stage holds that colour's asset and
            // not another side's. Buildings and training must have been read by now.
            stage->BuildingAction = Lookup(m_out.buildings, building, colour);
            if (!stage->BuildingAction)
                R::Fail(p + "BuildingAction", "no building action " + building);
            const std::string tp = p + "TrainingActions";
            std::vector<std::string> ids = ReadIds(R::Require(e, "TrainingActions", tp), tp);
            // Order and repeats are kept as written: an id listed twice appears twice in the
            // stage. An empty list leaves the stage with a building and no training.
            for (size_t k = 0; k < ids.size(); ++k) {
                TrainingActionSOPtr t = Lookup(m_out.training, ids[k], colour);
                if (!t) R::Fail(tp + "[" + std::to_string(k) + "]", "no training action " + ids[k]);
                stage->TrainingActions.push_back(t);
            }
            plan.stages.push_back(stage);
        }
    }

    void ReadStructures(const json& j) {
        if (!j.is_object()) R::Fail("(file)", "must be an object of structure kinds");
        for (auto& [kind, list] : j.items()) {
            // Only the first side is tried here, which is enough to tell whether the kind exists
            // at all.
            if (!m_structures || !m_structures(kind, UnitCatalog::Sides().front()))
                R::Fail(kind, "no structure template " + kind);
            std::vector<std::string> ids = ReadIds(list, kind);
            for (size_t k = 0; k < ids.size(); ++k)
                if (!Known(ids[k]))
                    R::Fail(kind + "[" + std::to_string(k) + "]", "no action asset " + ids[k]);
            // Stored as ids and not as assets, so one list serves all sides; ActionsOf can turn it
            // into assets for a given side.
            m_out.structures[kind] = ids;
        }
    }

    // The unit files name actions by id; each must be an asset of this catalog.
    bool CheckUnitActions(std::string* error) const {
        // Runs after the files are read, outside any reader's Run, so it reports by return value
        // and writes the message itself instead of calling Fail. It stops at the first unknown id.
        for (const std::string& type : UnitCatalog::Types()) {
            UnitDefinitionPtr def = UnitCatalog::Find(type);
            // A type without a definition has no actions to check.
            if (!def) continue;
            for (size_t k = 0; k < def->actions.size(); ++k)
                if (!Known(def->actions[k])) {
                    // The reader is made only to get the file name in the form the other messages
                    // use; nothing is read through it.
                    if (error)
                        *error = ActionContentReader("units/" + type + ".json").file() +
                                 ": actions[" + std::to_string(k) + "]: no action asset " +
                                 def->actions[k];
                    return false;
                }
        }
        return true;
    }

private:
    // Shared by the building and training maps; the null it returns is an empty pointer of the
    // map's own asset type.
    template <class Map>
    static typename Map::mapped_type Lookup(const Map& m, const std::string& id,
                                            const std::string& side) {
        auto it = m.find({id, side});
        return it == m.end() ? nullptr : it->second;
    }

    // An id stored for the first side is stored for the others too, so one side answers for all.
    bool Known(const std::string& id) const {
        const std::string& side = UnitCatalog::Sides().front();
        return m_out.buildings.count({id, side}) || m_out.training.count({id, side});
    }

    static void ReadActionFace(ActionSO& a, const json& entry, const std::string& p,
                               const std::string& side) {
        a.UnitName = R::ReadText(R::Require(entry, "UnitName", p + "UnitName"), p + "UnitName");
        a.Icon = ReadSprite(R::Require(entry, "Icon", p + "Icon"), p + "Icon", side);
    }

    // The key must be present even when the cost is nothing: 0 has to be written out.
    static int Cost(const json& entry, const std::string& p, const char* key) {
        return R::ReadInt(R::Require(entry, key, p + key), p + key, 0, kMaxCost);
    }

    static float ReadTrainingTime(const json& entry, const std::string& path) {
        const json& v = R::Require(entry, "TrainingTime", path);
        // Tested ahead of the range read so that a negative time gets its own message. Values that
        // are not numbers go on to ReadFloat.
        if (v.is_number() && v.get<float>() < 0.f) R::Fail(path, "must be at least 0");
        return R::ReadFloat(v, path, 0.f, kMaxTrainingTime);
    }

    static cf::IntVec3 ReadSize(const json& entry, const std::string& path) {
        // Only x and y are held to the range of 1 to 64; each is reported under its own index.
        cf::IntVec3 size = R::ReadCells(R::Require(entry, "BuildingSize", path), path);
        if (size.x < 1 || size.x > kMaxFootprint) R::Fail(path + "[0]", "must be from 1 to 64");
        if (size.y < 1 || size.y > kMaxFootprint) R::Fail(path + "[1]", "must be from 1 to 64");
        return size;
    }

    const StructureTemplates& m_structures;
    CatalogState& m_out;
};

// All or nothing: on a failure next is thrown away and the catalog loaded before stays in use,
// with error telling of the first problem met.
bool ActionCatalog::LoadAll(const StructureTemplates& structures, std::string* error) {
    CatalogState next;
    ActionCatalogLoader loader(structures, next);
    using Read = void (ActionCatalogLoader::*)(const json&);
    // The order matters. Training checks its ids against the buildings, and structures needs both
    // to tell whether an id is known.
    const std::pair<const char*, Read> files[] = {
        {"actions/buildings.json", &ActionCatalogLoader::ReadBuildings},
        {"actions/training.json", &ActionCatalogLoader::ReadTraining},
        {"actions/structures.json", &ActionCatalogLoader::ReadStructures},
    };
    // Not a structured binding: clang 14 (the fuzz build) cannot capture one in a lambda.
    for (const auto& entry : files) {
        const Read read = entry.second;
        if (!ActionContentReader(entry.first).Run([&](const json& j) { (loader.*read)(j); }, error))
            return false;
    }
    // Stages come after the table above because they resolve building and training ids to assets.
    for (const std::string& colour : Opponents()) {
        std::string file = "stages/" + colour + ".json";
        // Index 7 is the first letter after "stages/", so "stages/Red.json" becomes
        // "stages/red.json" while the plan is still stored under "Red".
        file[7] = static_cast<char>(std::tolower(static_cast<unsigned char>(file[7])));
        if (!ActionContentReader(file).Run([&](const json& j) { loader.ReadStages(colour, j); },
                                           error))
            return false;
    }
    // Comes last because unit files may name actions of either sort, and both maps must be full by
    // then.
    if (!loader.CheckUnitActions(error)) return false;
    next.loaded = true;
    // Replaces the whole state in one go. Assets held through shared pointers live on, but
    // references got earlier from Plan, Stages or StructureActions must not be used after this.
    State() = std::move(next);
    return true;
}

bool ActionCatalog::IsLoaded() {
    return State().loaded;
}

void ActionCatalog::Clear() {
    // The loaded mark goes back to false with the rest, and references into the old state end here
    // as well.
    State() = CatalogState{};
}

// The side must be spelled as in UnitCatalog; an unknown id or side gives null.
BuildingActionSOPtr ActionCatalog::Building(const std::string& id, const std::string& side) {
    auto it = State().buildings.find({id, side});
    return it == State().buildings.end() ? nullptr : it->second;
}

TrainingActionSOPtr ActionCatalog::Training(const std::string& id, const std::string& side) {
    auto it = State().training.find({id, side});
    return it == State().training.end() ? nullptr : it->second;
}

ActionSOPtr ActionCatalog::Find(const std::string& id, const std::string& side) {
    // No id is in both maps, as ReadTraining refuses such a file, so trying buildings first never
    // hides a training action.
    if (BuildingActionSOPtr b = Building(id, side)) return b;
    return Training(id, side);
}

// Unknown ids are left out without a word, so the result can be shorter than ids and its positions
// need not match: of three ids with the second unknown, the third action lands at index 1.
std::vector<ActionSOPtr> ActionCatalog::ActionsOf(const std::vector<std::string>& ids,
                                                  const std::string& side) {
    std::vector<ActionSOPtr> out;
    for (const std::string& id : ids)
        if (ActionSOPtr a = Find(id, side)) out.push_back(std::move(a));
    return out;
}

// Same lifetime as Plan: the reference holds until the next successful load or Clear.
const std::vector<EnemyAIStageSOPtr>& ActionCatalog::Stages(const std::string& side) {
    return Plan(side).stages;
}

const EnemyStagePlan& ActionCatalog::Plan(const std::string& side) {
    // An empty plan that lives as long as the program, so that a side without one, such as Blue,
    // still gets a valid reference and an empty list of stages.
    static const EnemyStagePlan none;
    auto it = State().stages.find(side);
    return it == State().stages.end() ? none : it->second;
}

// An empty list can mean a kind with no actions or a kind not in the file; the two are not told
// apart.
const std::vector<std::string>& ActionCatalog::StructureActions(const std::string& kind) {
    static const std::vector<std::string> none;
    auto it = State().structures.find(kind);
    return it == State().structures.end() ? none : it->second;
}

std::vector<std::string> ActionCatalog::BuildingIds() {
    std::vector<std::string> ids;
    // Each id is stored once per side, so keeping only the first side's keys lists it once. The
    // ids come out sorted, not in file order.
    for (auto& [key, a] : State().buildings)
        if (key.second == UnitCatalog::Sides().front()) ids.push_back(key.first);
    return ids;
}

std::vector<std::string> ActionCatalog::TrainingIds() {
    std::vector<std::string> ids;
    // Filtered by one side for the same reason as in BuildingIds.
    for (auto& [key, a] : State().training)
        if (key.second == UnitCatalog::Sides().front()) ids.push_back(key.first);
    return ids;
}
