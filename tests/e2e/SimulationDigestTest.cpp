// The state digest of --digest-every on the four-player match: reading it changes nothing, each
// kind of state it promises to fold in changes it, and putting a value back gives the same
// digest again, bit for bit. What is only seen or heard (the cosmetic stream) stays out.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "Manager/GameManager.h"
#include "Scenes/BehaviourDigest.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/StructureUnit.h"
#include "Unit/UnitStats.h"
#include "Unit/WorkerUnit.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/SceneLoader.h"
#include "support/MatchSceneFixture.h"

using namespace cf;

class SimulationDigestTest : public MatchSceneTest {};

TEST_F(SimulationDigestTest, EveryPartOfTheStateChangesItAndNothingElseDoes) {
    Random::InitState(3);
    SceneLoader::LoadSceneImmediate(5);
    Frames(30, kStep);
    Engine& engine = Engine::Get();
    WorkerUnit* worker = engine.FindFirstOfType<WorkerUnit>();
    StructureUnit* castle = engine.FindFirstOfType<StructureUnit>();
    GameManager* gm = engine.FindFirstOfType<GameManager>();
    ASSERT_TRUE(worker && castle && gm);
    HumanoidUnit* other = nullptr;
    for (HumanoidUnit* u : engine.FindAllOfType<HumanoidUnit>())
        if (u != worker) other = u;
    ASSERT_TRUE(other);

    const uint64_t start = Scenes::SimulationDigest();
    EXPECT_EQ(Scenes::SimulationDigest(), start) << "reading the digest moved something";
    Random::Cosmetic().Range(0, 100);
    EXPECT_EQ(Scenes::SimulationDigest(), start) << "the cosmetic stream is in the digest";

    struct Change {
        const char* what;
        std::function<void()> make, undo;
    };
    const Vector3 at = worker->transform().position();
    const Change changes[] = {
        {"a position by a ten-thousandth",
         [&] {
             worker->transform().SetPosition({at.x + 1e-4f, at.y, at.z});
         },
         [&] { worker->transform().SetPosition(at); }},
        {"health", [&] { worker->stats()->CurrentHealth -= 1; },
         [&] { worker->stats()->CurrentHealth += 1; }},
        {"a target", [&] { worker->Target = Ref<Unit>(other); },
         [&] { worker->Target = Ref<Unit>(); }},
        {"a worker's task", [&] { worker->currentTask = WorkerTask::Chopping; },
         [&] { worker->currentTask = WorkerTask::None; }},
        {"a worker's load", [&] { worker->woodCount += 1; }, [&] { worker->woodCount -= 1; }},
        {"build progress", [&] { castle->ProcessValue += 0.5f; },
         [&] { castle->ProcessValue -= 0.5f; }},
        {"a commander's store", [&] { gm->GoldAmount += 1; }, [&] { gm->GoldAmount -= 1; }},
    };
    for (const Change& c : changes) {
        c.make();
        EXPECT_NE(Scenes::SimulationDigest(), start) << c.what;
        c.undo();
        EXPECT_EQ(Scenes::SimulationDigest(), start) << c.what << " put back";
    }
    // The game's stream moves on for good once drawn from.
    Random::Range(0, 100);
    EXPECT_NE(Scenes::SimulationDigest(), start) << "the game's random stream";

    const std::string line = Scenes::SimulationDigestLine();
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(step \d+ state [0-9a-f]{16} units \d+)")))
        << line;
}
