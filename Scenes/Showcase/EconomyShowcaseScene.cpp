#include "Scenes/Showcase/EconomyShowcaseScene.h"

#include "Scenes/MatchScene.h"
#include "Unit/CastleUnit.h"
#include "Unit/StructureCatalog.h"
#include "Unit/UnitStats.h"
#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"

using namespace cf;

namespace {

// Seven cells right of the castle and four up: in the first screen at 1280 x 720, clear of the
// workers' paths, the trees and the footprint the showcase input drags.
const Vector3 kFromCastle{7.f, 4.f, 0.f};
// The fire starts at 8 s and takes the barracks down in six pulses, about 9.5 s into the run;
// the ruin then stands for StructureUnit::kRuinStand before it fades.
constexpr float kFireStart = 8.f;
constexpr float kPulseGap = 0.3f;
constexpr int kPulses = 6;

// Puts the barracks up at the start and burns it down through the units' own burn, so its fall
// is the real one: the ruin's picture, its sound, the freed cells.
class RuinShowcase : public Component {
protected:
    void Start() override {
        CastleUnit* castle = nullptr;
        for (CastleUnit* c : Engine::Get().FindAllOfType<CastleUnit>())
            if (!castle && c->HasTag("BlueUnit")) castle = c;
        RecipePtr barracks = StructureCatalog::Template("barracks", "Blue");
        if (!castle || !barracks) return;
        if (SceneObject* made = barracks->Clone(castle->transform().position() + kFromCastle))
            m_Target = made->GetComponent<StructureUnit>();
    }
    void Update() override {
        if (!m_Target || m_Target->IsDead) return;
        if (Time::time() < kFireStart + static_cast<float>(m_Pulses) * kPulseGap) return;
        ++m_Pulses;
        if (UnitStats* s = m_Target->stats())
            s->TakeBurningDamage(s->GetMaxHealthValue() / kPulses + 1);
    }

private:
    Ref<StructureUnit> m_Target;
    int m_Pulses = 0;
};

}  // namespace

void BuildEconomyShowcaseScene() {
    const auto& entries = Scenes::MatchEntries();
    if (entries.empty()) return;
    // Built as the first map's own scene, so the match plays exactly as from the command line.
    Scenes::BuildMatchScene(entries.front(), 2);
    SceneObject::Create("RuinShowcase")->AddComponent<RuinShowcase>();
}
