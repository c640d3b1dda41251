// The action assets of the game, read once from Content/actions and shared by identity:
//
//   buildings.json   one BuildingActionSO per kind and side ("castle" for Blue, ...)
//   training.json    one TrainingActionSO per kind and side ("warrior" for Red, ...)
//   structures.json  the actions each structure kind offers on the action bar ("castle": ...)
//
// and each opponent's stage plan (EnemyAIStageSO) from Content/stages/<colour>.json.
//
// Content/actions/README.md lists the keys. A unit type's actions are named by id in its unit
// file ("actions": ["castle", ...]) and resolved here for the template's side; LoadAll checks
// every such id, so an asset looked up by a loaded id is always there. Every fault stops the
// loading with one line naming the file and the key, e.g.
//   "Content/actions/buildings.json: tower.BuildingSize[0]: must be from 1 to 64"
//
// Cost: lookups are map searches by (id, side); templates and units keep the assets they get.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Actions/ActionSO.h"
#include "Actions/BuildingActionSO.h"
#include "Actions/EnemyAIStageSO.h"
#include "Actions/TrainingActionSO.h"
#include "platform/Recipe.h"

// An opponent's plan: how often its agent checks and refills its army, and its stages.
struct EnemyStagePlan {
    float EnemyCheckFrequency = 1.f;
    float EnemyRefillFrequency = 1.f;
    std::vector<EnemyAIStageSOPtr> stages;
};

class ActionCatalog {
public:
    // The structure template a building places, by kind ("castle") and side; null for a kind
    // the game has no template for. The match scenes provide it.
    using StructureTemplates =
        std::function<cf::RecipePtr(const std::string& kind, const std::string& side)>;

    // Reads and checks every action file; the unit types must be loaded first (UnitCatalog),
    // since training assets hold their templates and unit files name actions. False at the
    // first fault, with its line in `error`; the catalog then keeps what it had.
    static bool LoadAll(const StructureTemplates& structures, std::string* error);
    static bool IsLoaded();
    static void Clear();

    // The one asset of an id for a side; null when there is none.
    static BuildingActionSOPtr Building(const std::string& id, const std::string& side);
    static TrainingActionSOPtr Training(const std::string& id, const std::string& side);
    static ActionSOPtr Find(const std::string& id, const std::string& side);
    // The assets of `ids` for `side`, in order; ids without an asset are left out (LoadAll has
    // already refused such ids in the content).
    static std::vector<ActionSOPtr> ActionsOf(const std::vector<std::string>& ids,
                                              const std::string& side);
    // The stage plan of an opponent colour ("Red", "Yellow", "Purple"); empty for others.
    static const std::vector<EnemyAIStageSOPtr>& Stages(const std::string& side);
    static const EnemyStagePlan& Plan(const std::string& side);
    // The action ids a structure kind offers; empty for a kind without any.
    static const std::vector<std::string>& StructureActions(const std::string& kind);

    // Every building and training id, in id order.
    static std::vector<std::string> BuildingIds();
    static std::vector<std::string> TrainingIds();
};
