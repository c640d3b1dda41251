#include "Object/WaterController.h"

#include <algorithm>

#include "Unit/Unit.h"
#include "platform/Collider2D.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"

using namespace cf;

void WaterController::OnTriggerEnter2D(Collider2D* other) {
    if (!other) return;
    Unit* unit = other->gameObject()->GetComponent<Unit>();
    // A corpse sliding in has already died.
    if (!unit || unit->IsDead) return;
    if (Covers(unit->transform().position())) {
        Drown(*unit);
        return;
    }
    for (const Ref<Unit>& watched : m_Watched)
        if (watched.get() == unit) return;
    m_Watched.emplace_back(unit);
    StartCoroutine(Watch(Ref<Unit>(unit), Ref<Collider2D>(other)));
}

bool WaterController::Covers(Vector3 feet) const {
    const auto* area = GetComponent<Collider2D>();
    return area && area->bounds().Contains(Vector3(feet.x, feet.y, area->bounds().center.z));
}

bool WaterController::Reaches(const Collider2D& body) const {
    const auto* area = GetComponent<Collider2D>();
    if (!area || !body.inWorld()) return false;
    const Bounds a = area->bounds(), b = body.bounds();
    return a.min().x <= b.max().x && b.min().x <= a.max().x && a.min().y <= b.max().y &&
           b.min().y <= a.max().y;
}

Routine WaterController::Watch(Ref<Unit> unit, Ref<Collider2D> body) {
    while (unit && !unit->IsDead && body && Reaches(*body)) {
        if (Covers(unit->transform().position())) {
            Drown(*unit);
            break;
        }
        co_await NextPhysicsStep();
    }
    std::erase_if(m_Watched, [&](const Ref<Unit>& w) { return !w || w.get() == unit.get(); });
}

void WaterController::Drown(Unit& unit) {
    Debug::Log("In Water");
    unit.Death();
}
