#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Manager/GameManager.h"
#include "Scenes/UnitSandbox/UnitSandboxScene.h"
#include "UI/DamageFontUI.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/UnitStats.h"
#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/SceneLoader.h"
#include "support/EngineFixture.h"

using namespace cf;

namespace {
class UnitSandboxTest : public EngineTest {};

// The stream of the sandbox covers x 7..9 from y 3 up. A diagonal step between two cell centres
// passes through the corner of the cells beside it, so only a point clearly inside counts.
bool InStream(Vector3 p) {
    const float margin = 0.05f;
    return p.x > 7.f + margin && p.x < 9.f - margin && p.y > 3.f + margin;
}
}  // namespace

TEST_F(UnitSandboxTest, TwoOpposingUnitsFindEachOtherWalkAroundTheStreamAndFight) {
    SceneLoader::RegisterScene({100, "UnitSandbox", [] { BuildUnitSandboxScene(); }, {}});
    SceneLoader::LoadSceneImmediate(100);
    Frames(1, 1.f / 60.f);
    std::vector<HumanoidUnit*> units = Engine::Get().FindAllOfType<HumanoidUnit>();
    ASSERT_EQ(units.size(), 2u);
    Ref<HumanoidUnit> blue = units[0]->HasTag("BlueUnit") ? units[0] : units[1];
    Ref<HumanoidUnit> red = units[0]->HasTag("BlueUnit") ? units[1] : units[0];
    ASSERT_TRUE(red->HasTag("RedUnit"));
    const float startX[2] = {blue->transform().position().x, red->transform().position().x};

    bool foundEachOther = false, forded[2] = {false, false}, barsShown = false;
    int mostNumbers = 0;
    for (int frame = 0; frame < 60 * 30 && blue && red && !blue->IsDead && !red->IsDead; ++frame) {
        Frames(1, 1.f / 60.f);
        if (!blue || !red) break;
        foundEachOther |= blue->Target.get() == red.get() && red->Target.get() == blue.get();
        HumanoidUnit* both[2] = {blue.get(), red.get()};
        for (int k = 0; k < 2; ++k) {
            Vector3 p = both[k]->transform().position();
            EXPECT_FALSE(InStream(p)) << "frame " << frame << " unit " << k;
            forded[k] |= p.y < 3.f;
        }
        barsShown |= blue->HealthBar->activeFlag() && red->HealthBar->activeFlag();
        mostNumbers = std::max(
            mostNumbers, static_cast<int>(Engine::Get().FindAllOfType<DamageFontUI>().size()));
    }
    EXPECT_TRUE(foundEachOther);
    EXPECT_TRUE(forded[0] && forded[1]);  // both went round the end of the stream
    EXPECT_TRUE(barsShown);
    EXPECT_GE(mostNumbers, 2);
    ASSERT_TRUE(blue && red);
    // The fight ends: one of them is dead, and the survivor was paid for it in experience.
    ASSERT_NE(blue->IsDead, red->IsDead);
    HumanoidUnit* winner = blue->IsDead ? red.get() : blue.get();
    EXPECT_GT(winner->stats()->currentExp + winner->stats()->ExpIndex(), 0);
    EXPECT_LT(winner->stats()->CurrentHealth, winner->stats()->GetMaxHealthValue());
    // Each met the other on the far side of where it started.
    EXPECT_GT(blue->transform().position().x, startX[0]);
    EXPECT_LT(red->transform().position().x, startX[1]);
}
