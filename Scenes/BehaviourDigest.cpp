/*
 * Reduces the running match to numbers that two runs can compare, in two ways. BehaviourDigest
 * adds up weighted positions and health as a double. SimulationDigest feeds raw bytes of units,
 * managers, training queues and the random stream into one running StateHash, with AddUnit doing
 * the part for one unit. Order counts in both, so the scene has to list its units in the same
 * order in both runs. The two line functions gather the units when they are called, so lines are
 * only comparable when taken at the same step.
 */
#include "Scenes/BehaviourDigest.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <type_traits>

#include "Manager/GameManager.h"
#include "UI/TrainingUI.h"
#include "Unit/AI.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/StructureUnit.h"
#include "Unit/Unit.h"
#include "Unit/UnitStats.h"
#include "Unit/WorkerUnit.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"

namespace Scenes {

double BehaviourDigest(const std::vector<cf::Ref<Unit>>& units) {
    double sum = 0;
    double k = 1;
    // Weighted by place, so two units trading places change it too.
    for (const cf::Ref<Unit>& r : units) {
        // Raised before the null check, so a gone unit uses up its weight. With a gone unit first
        // and then one at (1, 2) with 100 health, the second still weighs 3 and adds 3 * (3 + 14 +
        // 1) = 54.
        k += 1;
        Unit* u = r.get();
        if (!u) continue;
        cf::Vector3 p = u->transform().position();
        UnitStats* s = u->stats();
        // Different factors for x and y make a swap of the two coordinates show. A unit without
        // stats counts as zero health.
        sum += k * (p.x * 3.0 + p.y * 7.0 + (s ? s->CurrentHealth : 0) * 0.01);
    }
    return sum;
}

std::string BehaviourDigestLine() {
    std::vector<cf::Ref<Unit>> units;
    for (Unit* u : cf::Engine::Get().FindAllOfType<Unit>(true)) units.emplace_back(u);
    char line[128];
    // Seventeen significant digits are enough to tell any two different doubles apart in the text.
    std::snprintf(line, sizeof line, "digest %.17g units %zu steps %lld", BehaviourDigest(units),
                  units.size(), static_cast<long long>(cf::Time::frameCount()));
    return line;
}

}  // namespace Scenes

namespace Scenes {

namespace {

// 64-bit FNV-1a over the bytes of each value.
class StateHash {
public:
    // The width of T is part of the result: the same number added as int and as int64_t hashes
    // differently. Equal values with different bits, such as 0.0f and -0.0f, differ too.
    template <class T>
    void Add(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        for (unsigned char b : bytes) m_h = (m_h ^ b) * 1099511628211ull;
    }
    // The length goes in first, so "ab" then "c" does not hash like "a" then "bc".
    void Add(const std::string& s) {
        Add(s.size());
        for (char c : s) Add(c);
    }
    void Add(cf::Vector3 v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    uint64_t value() const { return m_h; }

private:
    uint64_t m_h = 14695981039346656037ull;
};

// Each Add shifts everything after it, so adding, removing or reordering a field changes every
// digest and makes stored ones useless for comparison.
void AddUnit(StateHash& h, Unit& u, const std::map<const Unit*, int64_t>& order) {
    // Addresses differ from run to run, so a target is hashed as its place in the unit list. No
    // target, or one outside the list, gives -1.
    auto indexOf = [&](const Unit* other) -> int64_t {
        auto it = order.find(other);
        return it == order.end() ? -1 : it->second;
    };
    h.Add(u.sceneObject()->name());
    h.Add(u.sceneObject()->activeInTree());
    h.Add(u.transform().position());
    h.Add(u.IsDead);
    h.Add(u.CheckTimer);
    if (UnitStats* s = u.stats()) {
        h.Add(s->CurrentHealth);
        h.Add(s->currentExp);
    }
    // This and the two casts below are separate tests, not a chain: a unit that is of several of
    // these types adds a block for each.
    if (auto* hu = dynamic_cast<HumanoidUnit*>(&u)) {
        h.Add(indexOf(hu->Target.get()));
        h.Add(hu->isMoving);
        h.Add(hu->IsFacingRight);
        h.Add(hu->AttackTimer);
        h.Add(hu->ComboCounter);
        h.Add(hu->Enemies.size());
        if (AI* ai = hu->ai()) {
            h.Add(ai->m_TargetPosition);
            h.Add(ai->m_CurrentPath.size());
            h.Add(ai->m_CurrentNodeIndex);
        }
    }
    if (auto* w = dynamic_cast<WorkerUnit*>(&u)) {
        h.Add(static_cast<int>(w->currentTask));
        for (int n : {w->woodCount, w->meatCount, w->goldCount, w->crystalCount}) h.Add(n);
        for (bool b :
             {w->IsTransportGold, w->IsTransportMeat, w->IsTransportWood, w->IsDiggedCrystal})
            h.Add(b);
    }
    if (auto* s = dynamic_cast<StructureUnit*>(&u)) {
        h.Add(s->IsCompleted);
        h.Add(s->ProcessValue);
        h.Add(s->RegisterdWorkers.size());
    }
}

}  // namespace

uint64_t SimulationDigest() {
    cf::Engine& engine = cf::Engine::Get();
    StateHash h;
    h.Add(static_cast<int64_t>(cf::Time::frameCount()));
    const std::vector<Unit*> units = engine.FindAllOfType<Unit>(true);
    // Filled for all units before the first is hashed, since a unit may target one that comes
    // later in the list.
    std::map<const Unit*, int64_t> order;
    for (size_t i = 0; i < units.size(); ++i) order[units[i]] = static_cast<int64_t>(i);
    h.Add(units.size());
    for (Unit* u : units) AddUnit(h, *u, order);
    for (GameManager* gm : engine.FindAllOfType<GameManager>(true)) {
        for (int n : {gm->WoodAmount, gm->GoldAmount, gm->MeatAmount, gm->CrystalAmount}) h.Add(n);
        h.Add(gm->RegisteredUnits.size());
    }
    for (TrainingUI* t : engine.FindAllOfType<TrainingUI>(true)) {
        h.Add(t->TrainingUnits.size());
        for (float left : t->TrainingTime) h.Add(left);
        h.Add(t->trainingTimer);
        h.Add(t->fixedTimer);
    }
    // A copy: reading the stream's state must not move it.
    std::mt19937 stream = cf::Random::Generator();
    // Two draws stand for the stream's position. If one run has drawn once more than the other, it
    // gives the second and third numbers here instead of the first and second.
    h.Add(stream());
    h.Add(stream());
    return h.value();
}

std::string SimulationDigestLine() {
    char line[128];
    std::snprintf(line, sizeof line, "step %lld state %016llx units %zu",
                  static_cast<long long>(cf::Time::frameCount()),
                  static_cast<unsigned long long>(SimulationDigest()),
                  cf::Engine::Get().FindAllOfType<Unit>(true).size());
    return line;
}

}  // namespace Scenes
