#include "Object/WaterController.h"

#include "Unit/Unit.h"
#include "platform/Collider.h"
#include "platform/Debug.h"
#include "platform/SceneObject.h"

void WaterController::OnAreaEnter(cf::Collider* other) {
    if (!other) return;
    Unit* unit = other->sceneObject()->GetComponent<Unit>();
    // A corpse sliding in has already died.
    if (!unit || unit->IsDead) return;
    cf::Debug::Log("In Water");
    unit->Death();
}
