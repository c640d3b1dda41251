/*
 * Passes the match controller a shared pointer to this asset, so placement can co-own it.
 */
#include "Actions/BuildingActionSO.h"

#include "Manager/GameManager.h"

void BuildingActionSO::ExecuteAction() const {
    GameManager* gm = GameManager::Get();
    std::shared_ptr<const BuildingActionSO> self = weak_from_this().lock();
    if (gm && self) gm->StartBuildingProcess(std::move(self));
}
