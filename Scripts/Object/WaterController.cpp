/*
 * Drowns a living unit at once if its position is inside the area's bounds on entry, and otherwise
 * lists it in m_Watched while a Watch routine retests it.
 */
#include "Object/WaterController.h"

#include <algorithm>

#include "Unit/Unit.h"
#include "platform/Collider.h"
#include "platform/Debug.h"
#include "platform/SceneObject.h"

using namespace cf;

void WaterController::OnAreaEnter(Collider* other) {
    if (!other) return;
    Unit* unit = other->sceneObject()->GetComponent<Unit>();
    // A corpse sliding in has already died.
    if (!unit || unit->IsDead) return;
    if (Covers(unit->transform().position())) {
        Drown(*unit);
        return;
    }
    // A unit entering again while its routine still runs must not get a second one.
    for (const Ref<Unit>& watched : m_Watched)
        if (watched.get() == unit) return;
    m_Watched.emplace_back(unit);
    StartRoutine(Watch(Ref<Unit>(unit), Ref<Collider>(other)));
}

bool WaterController::Covers(Vector3 feet) const {
    const auto* area = GetComponent<Collider>();
    // The area's own z replaces that of the feet, so only x and y decide.
    return area && area->bounds().Contains(Vector3(feet.x, feet.y, area->bounds().center.z));
}

bool WaterController::Reaches(const Collider& body) const {
    const auto* area = GetComponent<Collider>();
    if (!area || !body.inWorld()) return false;
    const Bounds a = area->bounds(), b = body.bounds();
    // Touching edges count: an area ending at x 4 still reaches a body starting at 4.
    return a.min().x <= b.max().x && b.min().x <= a.max().x && a.min().y <= b.max().y &&
           b.min().y <= a.max().y;
}

Routine WaterController::Watch(Ref<Unit> unit, Ref<Collider> body) {
    while (unit && !unit->IsDead && body && Reaches(*body)) {
        if (Covers(unit->transform().position())) {
            Drown(*unit);
            break;
        }
        co_await NextPhysicsStep();
    }
    // Reached however the loop ends, so the unit can be watched again on a later entry; entries
    // whose unit is gone are dropped too.
    std::erase_if(m_Watched, [&](const Ref<Unit>& w) { return !w || w.get() == unit.get(); });
}

void WaterController::Drown(Unit& unit) {
    Debug::Log("In Water");
    unit.Death();
}
