// The real match scenes played to their end: the last structures of one side are struck down,
// the outcome panel shows over the match, and the set-up scene comes back once, 2 s later.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Manager/GameManager.h"
#include "Unit/Unit.h"
#include "Unit/UnitKind.h"
#include "Unit/UnitStats.h"
#include "platform/Camera.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/RenderSystem.h"
#include "platform/SceneLoader.h"
#include "platform/SceneObject.h"
#include "support/MatchSceneFixture.h"
#include "support/RenderFixture.h"

using namespace cf;
namespace fs = std::filesystem;

namespace {

struct EndCase {
    const char* name;
    int buildPosition;
    bool victory;
    int width, height;
};

std::vector<Ref<Unit>> Registered(GameManager& gm, bool blue, bool structuresOnly) {
    std::vector<Ref<Unit>> out;
    for (const Ref<Unit>& u : gm.RegisteredUnits)
        if (u && !u->IsDead && u->HasTag("BlueUnit") == blue &&
            (!structuresOnly || UnitKind::IsStructure(u.get())))
            out.push_back(u);
    return out;
}

// The mean brightness of a box of the frame, 0..255.
double Brightness(const Frame& f, int x0, int y0, int x1, int y1) {
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; y += 4)
        for (int x = x0; x < x1; x += 4) {
            uint32_t p = f.At(x, y);
            sum += ((p >> 24) & 0xFF) + ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF);
            n += 3;
        }
    return n ? sum / n : 0;
}

}  // namespace

class MatchEndE2ETest : public MatchSceneTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(MatchEndE2ETest, TheLastStructuresFallingShowTheOutcomeAndTheSetUpSceneComesBackOnce) {
    const EndCase& c = GetParam();
    RenderSystem::Options options;
    options.width = c.width;
    options.height = c.height;
    RenderSystem* render = RenderSystem::Install(options);
    ASSERT_TRUE(render);
    Screen::SetSize(c.width, c.height);
    int setUpLoads = 0;
    SceneLoader::AddSceneLoaded([&](Scene s) { setUpLoads += s.buildPosition == 1; });

    SceneLoader::LoadSceneImmediate(c.buildPosition);
    Frames(20, kStep);
    GameManager* gm = GameManager::Get();
    ASSERT_TRUE(gm->WiningUI && gm->FaliureUI);
    EXPECT_FALSE(gm->WiningUI->activeInTree());
    EXPECT_FALSE(gm->FaliureUI->activeInTree());
    Frame before(render->DrawToSurface(c.width, c.height));

    // A tap on one of the commander's soldiers selects it while the match runs...
    Ref<Unit> soldier;
    for (const Ref<Unit>& u : Registered(*gm, true, false))
        if (!UnitKind::IsStructure(u.get())) soldier = u;
    ASSERT_TRUE(soldier);
    auto tapSoldier = [&] {
        Vector3 feet = soldier->transform().position();
        Vector3 screen = Camera::main()->WorldToScreenPoint({feet.x, feet.y + 0.4f, 0.f});
        Tap({screen.x, screen.y});
    };
    if (c.victory) {
        // Away from the panel, on the dimmed part of the screen.
        Vector3 side = Camera::main()->ScreenToWorldPoint(
            {static_cast<float>(c.width) * 0.1f, static_cast<float>(c.height) * 0.45f, 0.f});
        soldier->transform().SetPosition({side.x, side.y, 0.f});
        Frames(2, kStep);  // its collider follows at the physics step
        tapSoldier();
        ASSERT_EQ(gm->ActiveUnit.get(), soldier.get());
        gm->ResetSelectedUnits();
    }

    // The beaten side's structures fall to blows of the other side.
    std::vector<Ref<Unit>> doomed = Registered(*gm, !c.victory, true);
    std::vector<Ref<Unit>> strikers = Registered(*gm, c.victory, false);
    ASSERT_FALSE(doomed.empty());
    ASSERT_FALSE(strikers.empty());
    UnitStats* striker = strikers.front()->GetComponent<UnitStats>();
    ASSERT_TRUE(striker);
    for (const Ref<Unit>& d : doomed) {
        ASSERT_TRUE(d);
        striker->TakeDamage(d->GetComponent<UnitStats>(), 1000000);
    }
    Frames(1, kStep);

    Ref<SceneObject> shown = c.victory ? gm->WiningUI : gm->FaliureUI;
    Ref<SceneObject> hidden = c.victory ? gm->FaliureUI : gm->WiningUI;
    EXPECT_TRUE(shown->activeInTree());
    EXPECT_FALSE(hidden->activeInTree());
    // Every unit of the beaten side died with its buildings; the winners stand.
    EXPECT_TRUE(Registered(*gm, !c.victory, false).empty());
    EXPECT_FALSE(Registered(*gm, c.victory, false).empty());

    // ...and not once the outcome panel shows: it takes every tap.
    if (c.victory) {
        ASSERT_TRUE(soldier && !soldier->IsDead);
        tapSoldier();
        EXPECT_FALSE(gm->ActiveUnit);
    }

    // The panel darkens the map round it.
    Frame after(render->DrawToSurface(c.width, c.height));
    ASSERT_TRUE(before.s && after.s);
    EXPECT_EQ(after.s->w, c.width);
    double edgeBefore = Brightness(before, 0, 0, c.width / 8, c.height);
    double edgeAfter = Brightness(after, 0, 0, c.width / 8, c.height);
    EXPECT_LT(edgeAfter, edgeBefore * 0.6);
    // CF_SHOT_DIR keeps the frame for a look.
    if (const char* dir = std::getenv("CF_SHOT_DIR")) {
        std::string path = (fs::path(dir) / (std::string(c.name) + ".png")).string();
        EXPECT_EQ(IMG_SavePNG(after.s, path.c_str()), 0);
    }
    Frames(108, kStep);  // about 1.85 s after the fall
    EXPECT_EQ(setUpLoads, 0);
    Frames(20, kStep);
    EXPECT_EQ(setUpLoads, 1);
    EXPECT_EQ(SceneLoader::ActiveScene().buildPosition, 1);
    Frames(200, kStep);
    EXPECT_EQ(setUpLoads, 1);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, MatchEndE2ETest,
                         ::testing::Values(EndCase{"victory_two_sides_1280", 3, true, 1280, 720},
                                           EndCase{"victory_four_sides_1920", 5, true, 1920, 1080},
                                           EndCase{"defeat_four_sides_1280", 5, false, 1280, 720}),
                         [](const auto& info) { return std::string(info.param.name); });
