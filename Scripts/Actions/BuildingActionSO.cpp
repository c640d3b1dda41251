#include "Actions/BuildingActionSO.h"

void BuildingActionSO::ExecuteAction() const {
    // Placement (GameManager::StartBuildingProcess) arrives with its own part of the game; this
    // is where it is called from.
}
