#include "Object/WaterController.h"

#include "Unit/Unit.h"
#include "platform/Collider2D.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"

void WaterController::OnTriggerEnter2D(cf::Collider2D* other) {
    if (!other) return;
    Unit* unit = other->gameObject()->GetComponent<Unit>();
    // A corpse sliding in has already died.
    if (!unit || unit->IsDead) return;
    cf::Debug::Log("In Water");
    unit->Death();
}
