/*
 * Starts the controller's training routine with a weak pointer to this asset.
 */
#include "Actions/TrainingActionSO.h"

void TrainingActionSO::ExecuteAction() const {
    m_GameManger = GameManager::Get();
    if (m_GameManger)
        m_GameManger->StartRoutine(m_GameManger->TrainingProcessWithDelay(weak_from_this()));
}
