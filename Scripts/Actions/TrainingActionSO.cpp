#include "Actions/TrainingActionSO.h"

void TrainingActionSO::ExecuteAction() const {
    m_GameManger = GameManager::Get();
    // Next: m_GameManger->StartRoutine(TrainingProcessWithDelay(this)), once training exists.
}
