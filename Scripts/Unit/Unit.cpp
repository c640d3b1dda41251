#include "Unit/Unit.h"

#include "Manager/GameManager.h"
#include "platform/GameObject.h"

void Unit::OnEnable() {
    // Trees and sheep are resources, not combatants: they never join the registry.
    if (CompareTag("Tree") || CompareTag("Sheep")) return;
    GameManager::Get()->RegisterUnit(this);
}
