#include "Scenes/BehaviourDigest.h"

#include <cstdio>

#include "Unit/Unit.h"
#include "Unit/UnitStats.h"
#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"

namespace Scenes {

double BehaviourDigest(const std::vector<cf::Ref<Unit>>& units) {
    double sum = 0;
    double k = 1;
    // Weighted by place, so two units trading places change it too.
    for (const cf::Ref<Unit>& r : units) {
        k += 1;
        Unit* u = r.get();
        if (!u) continue;
        cf::Vector3 p = u->transform().position();
        UnitStats* s = u->stats();
        sum += k * (p.x * 3.0 + p.y * 7.0 + (s ? s->CurrentHealth : 0) * 0.01);
    }
    return sum;
}

std::string BehaviourDigestLine() {
    std::vector<cf::Ref<Unit>> units;
    for (Unit* u : cf::Engine::Get().FindAllOfType<Unit>(true)) units.emplace_back(u);
    char line[128];
    std::snprintf(line, sizeof line, "digest %.17g units %zu steps %lld", BehaviourDigest(units),
                  units.size(), static_cast<long long>(cf::Time::frameCount()));
    return line;
}

}  // namespace Scenes
