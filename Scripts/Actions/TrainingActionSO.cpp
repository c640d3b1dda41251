#include "Actions/TrainingActionSO.h"

void TrainingActionSO::ExecuteAction() const {
    m_GameManger = GameManager::Get();
    // Next: m_GameManger->StartCoroutine(TrainingProcessWithDelay(this)), once training exists.
}
