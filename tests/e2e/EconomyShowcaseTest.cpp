// The development showcase keeps what its still picture is for: the first map's match with a
// finished barracks of ours beside the castle that falls at a set time and stands as a ruin.
#include <gtest/gtest.h>

#include "Manager/GameManager.h"
#include "Unit/BarrackUnit.h"
#include "Unit/CastleUnit.h"
#include "Unit/StructureUnit.h"
#include "platform/Engine.h"
#include "platform/SceneLoader.h"
#include "platform/SpriteRenderer.h"
#include "support/MatchSceneFixture.h"

using namespace cf;

namespace {
// Loads the showcase scene, finds the blue barracks and castle in it, and steps frames to follow
// the barracks from finished building through its fall to a ruin, while the castle stays up.
class EconomyShowcaseTest : public MatchSceneTest {};
}  // namespace

TEST_F(EconomyShowcaseTest, ItsBarracksStandsFinishedThenFallsToARuinThatStaysAWhile) {
    SceneLoader::LoadSceneImmediate(102);
    Frames(2, kStep);
    ASSERT_TRUE(GameManager::Get());
    BarrackUnit* barracks = nullptr;
    for (BarrackUnit* b : Engine::Get().FindAllOfType<BarrackUnit>())
        if (b->HasTag("BlueUnit")) barracks = b;
    ASSERT_TRUE(barracks) << "the showcase's barracks stands";
    EXPECT_TRUE(barracks->IsCompleted);
    CastleUnit* castle = nullptr;
    for (CastleUnit* c : Engine::Get().FindAllOfType<CastleUnit>())
        if (c->HasTag("BlueUnit")) castle = c;
    ASSERT_TRUE(castle);
    EXPECT_LT(Vector3::Distance(barracks->transform().position(), castle->transform().position()),
              10.f)
        << "in the first screen, beside the castle";

    // Held by Ref because the structure can be removed while frames run; the loop then ends
    // instead of reading an object that is gone.
    Ref<BarrackUnit> held(barracks);
    // Two frames have already run since the scene loaded, so the count starts there.
    float t = 2 * kStep;
    while (held && !held->IsDead && t < 12.f) {
        Frames(1, kStep);
        t += kStep;
    }
    ASSERT_TRUE(held && held->IsDead);
    EXPECT_GT(t, 8.f);
    EXPECT_LT(t, 10.f) << "down before the picture is taken";
    ASSERT_TRUE(held->DeathIcon);
    EXPECT_EQ(held->sr()->sprite, held->DeathIcon) << "a ruin";
    EXPECT_FALSE(castle->IsDead) << "the match goes on";
    // Stops 30 frames, half a second at 60 frames a second, before the ruin's time is up: a stand
    // of 10 s would give 570 frames.
    Frames(static_cast<int>(StructureUnit::kRuinStand * 60.f) - 30, kStep);
    ASSERT_TRUE(held) << "the ruin stands a while";
    EXPECT_EQ(held->sr()->sprite, held->DeathIcon);
}
