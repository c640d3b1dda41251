/*
 * Start subscribes to the unit and its statistics, then hides the object. Each later notification
 * looks the slider and unit up again, so no pointer to either is stored.
 */
#include "UI/HealthBarUI.h"

#include <cmath>

#include "UI/WorldSlider.h"
#include "Unit/Unit.h"
#include "Unit/UnitStats.h"
#include "platform/SceneObject.h"

using namespace cf;

WorldSlider* HealthBarUI::slider() const {
    return GetComponent<WorldSlider>();
}

Unit* HealthBarUI::unit() const {
    return sceneObject()->FindInParents<Unit>();
}

void HealthBarUI::Start() {
    // The notifications belong to the unit, which outlives this child; a bar removed on its own
    // is skipped from then on.
    if (Unit* u = unit()) {
        u->onFlipped.AddListener(this, [this] { Flip(); });
        if (UnitStats* s = u->stats())
            s->onHealthChanged.AddListener(this, [this] { HealthChange(); });
    }
    sceneObject()->SetActive(false);
}

void HealthBarUI::Flip() {
    Vector3 euler = myTransform().localEulerAngles();
    // The half turn cancels the unit's own: 0 becomes 180, and 180 becomes 360, which fmod brings
    // back to 0.
    euler.y = std::fmod(euler.y + 180.f, 360.f);
    myTransform().SetLocalEulerAngles(euler);
}

void HealthBarUI::HealthChange() {
    WorldSlider* bar = slider();
    Unit* u = unit();
    UnitStats* s = u ? u->stats() : nullptr;
    if (!bar || !s) return;
    int max = s->GetMaxHealthValue();
    // The casts keep the fraction: 30 of 40 gives 0.75, where int division would give 0. A maximum
    // of 0 shows an empty bar.
    bar->value = max > 0 ? static_cast<float>(s->CurrentHealth) / static_cast<float>(max) : 0.f;
}
