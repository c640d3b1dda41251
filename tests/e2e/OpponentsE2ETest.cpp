// The four-player map played headless against three Hard opponents, as a command-line match
// with --opponents hard,hard,hard: each opponent's sites go down next to its castle and its
// workers build them, its barracks train units, and its army of ten or more goes for the
// commander's unit nearest to its castle, and for a nearer one as soon as one appears. The
// commander's castle is held standing, or the first opponent to attack would leave the others
// nothing to aim at.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "EnemyAI/EnemyAgent.h"
#include "Manager/GameManager.h"
#include "Scenes/MatchScene.h"
#include "Unit/BarrackUnit.h"
#include "Unit/CastleUnit.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/TowerUnit.h"
#include "Unit/UnitCatalog.h"
#include "Unit/UnitStats.h"
#include "platform/Engine.h"
#include "platform/SceneLoader.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "support/MatchSceneFixture.h"

using namespace cf;

namespace {

class OpponentsE2ETest : public MatchSceneTest {
protected:
    void TearDown() override {
        Scenes::SetCommandLineOpponents({});
        MatchSceneTest::TearDown();
    }

    // What one opponent has shown so far.
    struct Seen {
        std::set<const StructureUnit*> sites;  // placed by the agent
        std::set<const StructureUnit*> builtByWorkers;
        int sitesFarFromCastle = 0;
        std::set<const Object*> start;  // its units at the start
        int trainedAtBarrack = 0;
        int trainedElsewhere = 0;
        std::set<const Object*> counted;
        size_t largestAttack = 0;
        bool attackOnNearest = false;
    };

    static float Distance2(Vector3 a, Vector3 b) {
        return Vector2::Distance({a.x, a.y}, {b.x, b.y});
    }

    static std::vector<HumanoidUnit*> Own(const std::string& tag) {
        std::vector<HumanoidUnit*> out;
        for (HumanoidUnit* h : Engine::Get().FindAllOfType<HumanoidUnit>())
            if (h->HasTag(tag) && !h->IsDead) out.push_back(h);
        return out;
    }

    // Right after a check, every living member of an army sent out is on the commander's unit
    // nearest to the castle (between checks the soldiers pick their own fights).
    static void LookAtArmy(EnemyAgent& agent, Seen& seen) {
        if (agent.ActiveArmy.size() < 10) return;
        seen.largestAttack = std::max(seen.largestAttack, agent.ActiveArmy.size());
        Unit* target = agent.EnemyAIFindTarget();
        bool all = target != nullptr;
        for (const Ref<HumanoidUnit>& h : agent.ActiveArmy)
            if (h && !h->IsDead) all &= h->Target.get() == target;
        seen.attackOnNearest |= all && target->HasTag("BlueUnit");
    }

    // Nobody plays the blue side here: its castles are kept at full health, so that the three
    // armies still find a target when the last of them goes out.
    static void HoldTheCommandersCastles() {
        for (CastleUnit* c : Engine::Get().FindAllOfType<CastleUnit>())
            if (c->HasTag("BlueUnit") && !c->IsDead)
                if (UnitStats* stats = c->GetComponent<UnitStats>())
                    stats->CurrentHealth = stats->GetMaxHealthValue();
    }

    static void Look(EnemyAgent& agent, Seen& seen) {
        const std::string tag = agent.ColorToTag();
        CastleUnit* castle = agent.MainCastle();
        if (StructureUnit* site = agent.currentStageStructure.get()) {
            if (seen.sites.insert(site).second && castle &&
                Distance2(site->transform().position(), castle->transform().position()) > 9.f)
                ++seen.sitesFarFromCastle;
            for (const Ref<HumanoidUnit>& w : site->RegisterdWorkers)
                if (w && w->HasTag(tag)) seen.builtByWorkers.insert(site);
        }
        std::vector<BarrackUnit*> barracks;
        for (BarrackUnit* b : Engine::Get().FindAllOfType<BarrackUnit>())
            if (b->HasTag(tag) && b->IsCompleted) barracks.push_back(b);
        for (HumanoidUnit* h : Own(tag)) {
            // The archer on a finished tower is part of the tower, not a trained unit.
            if (h->GetComponent<TowerUnit>()) continue;
            if (seen.start.count(h) || !seen.counted.insert(h).second) continue;
            bool near = false;
            for (BarrackUnit* b : barracks)
                near |= Distance2(h->transform().position(), b->transform().position()) < 4.f;
            ++(near ? seen.trainedAtBarrack : seen.trainedElsewhere);
        }
    }
};

TEST_F(OpponentsE2ETest, ThreeHardOpponentsBuildTrainAndAttackTheCommandersNearestUnit) {
    Scenes::SetCommandLineOpponents({3, 3, 3});
    SceneLoader::LoadSceneImmediate(5);
    Frames(2, kStep);
    std::vector<EnemyAgent*> agents = Engine::Get().FindAllOfType<EnemyAgent>();
    ASSERT_EQ(agents.size(), 3u);
    std::map<EnemyAgent*, Seen> seen;
    for (EnemyAgent* a : agents) {
        EXPECT_EQ(a->GetEnemyType(), EnemyType::Hard);
        ASSERT_TRUE(a->MainCastle()) << a->ColorToTag();
        // The agents start after the match start has spawned the castles: the first stage's
        // site is down already.
        EXPECT_TRUE(a->currentStageStructure) << a->ColorToTag();
        for (HumanoidUnit* h : Own(a->ColorToTag())) seen[a].start.insert(h);
    }

    EnemyAgent* red = nullptr;
    for (EnemyAgent* a : agents)
        if (a->enemyColor == EnemyColor::Red) red = a;
    ASSERT_TRUE(red);

    // Up to twelve minutes, looked at once a second (each agent checks once a second).
    constexpr float kStep2 = 1.f / 30.f;
    bool reaimed = false, baited = false;
    auto allAttacked = [&] {
        for (EnemyAgent* a : agents)
            if (!seen[a].attackOnNearest) return false;
        return baited;
    };
    std::map<EnemyAgent*, float> lastCheck;
    for (int second = 0; second < 12 * 60 && !allAttacked(); ++second) {
        for (int f = 0; f < 30; ++f) {
            Frames(1, kStep2);
            for (EnemyAgent* a : agents)
                if (a->EnemyCheckTimer != lastCheck[a]) {
                    lastCheck[a] = a->EnemyCheckTimer;
                    LookAtArmy(*a, seen[a]);
                }
        }
        HoldTheCommandersCastles();
        for (EnemyAgent* a : agents) Look(*a, seen[a]);
        if (baited || !seen[red].attackOnNearest || !red->MainCastle()) continue;
        // Red attacks: a unit of the commander's appears next to red's castle, and red's next
        // check aims the whole army at it.
        baited = true;
        const Vector3 home = red->MainCastle()->transform().position();
        Unit* nearer = UnitCatalog::Template("warrior", "Blue")
                           ->Clone(home + Vector3(0.f, -3.f, 0.f))
                           ->GetComponent<Unit>();
        const float checked = red->EnemyCheckTimer;
        for (int k = 0; k < 90 && red->EnemyCheckTimer == checked; ++k) Frames(1, kStep2);
        ASSERT_NE(red->EnemyCheckTimer, checked);
        EXPECT_EQ(red->EnemyAIFindTarget(), nearer);
        reaimed = !red->ActiveArmy.empty();
        for (const Ref<HumanoidUnit>& h : red->ActiveArmy)
            if (h && !h->IsDead) reaimed &= h->Target.get() == nearer;
    }
    for (EnemyAgent* a : agents) {
        SCOPED_TRACE(a->ColorToTag());
        const Seen& s = seen[a];
        EXPECT_GE(s.sites.size(), 3u);
        EXPECT_EQ(s.sitesFarFromCastle, 0);
        EXPECT_GE(s.builtByWorkers.size(), 2u);
        EXPECT_GE(s.trainedAtBarrack, 8);
        EXPECT_EQ(s.trainedElsewhere, 0);
        EXPECT_GE(s.largestAttack, 10u);
        EXPECT_TRUE(s.attackOnNearest);
    }
    EXPECT_TRUE(baited);
    EXPECT_TRUE(reaimed);
}

}  // namespace
