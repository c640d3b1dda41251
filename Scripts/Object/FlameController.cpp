/*
 * Draws a random lifetime, schedules its own destruction, and until then burns the units around it
 * each time the interval has passed.
 */
#include "Object/FlameController.h"

#include <vector>

#include "Unit/CombatCheck.h"
#include "Unit/Unit.h"
#include "Unit/UnitStats.h"
#include "platform/SceneObject.h"
#include "platform/Random.h"
#include "platform/Time.h"

using namespace cf;

void FlameController::Start() {
    lifeTime = Random::Range(1.f, 3.f);
    cf::Destroy(sceneObject(), lifeTime);
}

void FlameController::Update() {
    const float now = Time::time();
    // lastTimeBurned starts at 0, so a flame lit after the first 0.2 s of game time burns in its
    // first Update.
    if (!(now - lastTimeBurned > BurningDamageWindown)) return;
    lastTimeBurned = now;
    std::vector<Ref<Unit>> burning;
    for (Unit* u : CombatCheck::UnitsInCircle(CombatCheck::Position(*this), BurningRadius))
        burning.emplace_back(u);
    for (const Ref<Unit>& r : burning) {
        UnitStats* s = r ? r->stats() : nullptr;
        if (!s) continue;
        burningDamage = Random::Range(1, 5);
        s->TakeBurningDamage(burningDamage);
    }
}
