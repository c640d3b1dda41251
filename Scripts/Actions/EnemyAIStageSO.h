// One stage of a computer opponent's plan: how long it lasts before the difficulty scales it,
// the building placed when it starts, and the units queued then, in order (may be none).
// Loaded from Content/stages/<colour>.json; each opponent has at least one stage.
#pragma once

#include <memory>
#include <vector>

#include "Actions/BuildingActionSO.h"
#include "Actions/TrainingActionSO.h"

class EnemyAIStageSO {
public:
    float StageExistTimer = 0.f;
    BuildingActionSOPtr BuildingAction;
    std::vector<TrainingActionSOPtr> TrainingActions;
};

using EnemyAIStageSOPtr = std::shared_ptr<const EnemyAIStageSO>;
