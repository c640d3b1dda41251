// The HUD of a real match scene, played with injected taps: the resource bar shows the set-up's
// amounts and counts to what a delivery adds, and tapping one of the commander's workers brings
// up its building buttons, with the pictures and names of the action assets, in their order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Actions/ActionSO.h"
#include "Manager/EventCenter.h"
#include "Manager/GameManager.h"
#include "Manager/SettingsManager.h"
#include "Scenes/SceneRegistry.h"
#include "UI/ActionBar.h"
#include "UI/ActionButton.h"
#include "UI/ResourcesUI.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/UnitCatalog.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/SceneLoader.h"
#include "platform/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/MatchSceneFixture.h"

using namespace cf;

namespace {

class MatchHudE2ETest : public MatchSceneTest {
protected:
    static Vector2 OnScreen(const Unit* u) {
        Vector3 body = u->transform().position() + Vector3{0.f, 0.45f, 0.f};
        Vector3 s = Camera::main()->WorldToScreenPoint(body);
        return {s.x, s.y};
    }
};

}  // namespace

TEST_F(MatchHudE2ETest, TheBarShowsTheSetUpAmountsAndCountsToADelivery) {
    for (Vector2 size : {Vector2{1920, 1080}, Vector2{1280, 720}}) {
        Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
        SettingsManager::Get()->SetAmounts(12500, 300, 1000, 0);
        SceneLoader::LoadSceneImmediate(2);
        Frames(2, 1.f / 60.f);
        GameManager* gm = GameManager::Get();
        ASSERT_TRUE(gm);
        ResourcesUI* resources = nullptr;
        for (Canvas* c : Canvas::AllInDrawOrder())
            if (!resources) resources = c->sceneObject()->FindInChildren<ResourcesUI>();
        ASSERT_TRUE(resources);
        EXPECT_EQ(resources->WoodAmount->text, "12,500");
        EXPECT_EQ(resources->MeatAmount->text, "300");
        EXPECT_EQ(resources->GoldAmount->text, "1,000");
        EXPECT_EQ(resources->CrystalAmount->text, "0");
        // Readable: the amounts are drawn at 20 pixels or more.
        EXPECT_GE(resources->WoodAmount->PixelSize(resources->WoodAmount->rectTransform()->scale()),
                  20)
            << size.x;

        gm->CollectWood(150, {0, 0, 0});
        Frames(15, 1.f / 60.f);  // a quarter of a second in
        const std::string midway = resources->WoodAmount->text;
        EXPECT_NE(midway, "12,500");
        EXPECT_NE(midway, "12,650");
        Frames(30, 1.f / 60.f);
        EXPECT_EQ(resources->WoodAmount->text, "12,650");
    }
}

TEST_F(MatchHudE2ETest, TappingAWorkerShowsItsBuildingButtonsAndAPressKeepsTheSelection) {
    SceneLoader::LoadSceneImmediate(2);
    Frames(2, 1.f / 60.f);
    GameManager* gm = GameManager::Get();
    ASSERT_TRUE(gm && gm->ActionBar);
    ActionBar* bar = gm->ActionBar.get();
    EXPECT_FALSE(bar->sceneObject()->activeInTree());

    Unit* worker = nullptr;
    for (const Ref<Unit>& u : gm->RegisteredUnits)
        if (u && u->HasTag("BlueUnit") && dynamic_cast<HumanoidUnit*>(u.get()) &&
            u->Actions.size() == 5)
            worker = u.get();
    ASSERT_TRUE(worker) << "the first map has a blue worker";

    Tap(OnScreen(worker));
    ASSERT_EQ(gm->ActiveUnit.get(), worker);
    EXPECT_TRUE(bar->sceneObject()->activeInTree());
    ASSERT_EQ(bar->ActionButtons.size(), worker->Actions.size());
    for (size_t i = 0; i < worker->Actions.size(); ++i) {
        ActionButton* b = bar->ActionButtons[i].get();
        ASSERT_TRUE(b);
        EXPECT_EQ(b->unitName()->text, worker->Actions[i]->UnitName) << i;
        EXPECT_EQ(b->buttonIcon->sprite, worker->Actions[i]->Icon) << i;
        EXPECT_TRUE(b->buttonIcon->sprite) << "a picture of our own for " << b->unitName()->text;
    }
    EXPECT_EQ(bar->ActionButtons[0]->unitName()->text, "城堡");

    Frames(1, 1.f / 60.f);
    Tap(Center(bar->ActionButtons[0]->button()->screenRect()));
    EXPECT_EQ(gm->ActiveUnit.get(), worker);
    EXPECT_EQ(bar->ActionButtons.size(), worker->Actions.size());
}

// A match started without the set-up screen has something to spend: the amounts a new set-up
// offers. Amounts a set-up gave are kept.
TEST_F(MatchHudE2ETest, AMatchWithoutASetUpStartsWithTheNewSetUpAmounts) {
    SceneLoader::LoadSceneImmediate(3);
    Frames(2, 1.f / 60.f);
    GameManager* gm = GameManager::Get();
    ASSERT_TRUE(gm);
    EXPECT_EQ(gm->WoodAmount, 12500);
    EXPECT_EQ(gm->MeatAmount, 12500);
    EXPECT_EQ(gm->GoldAmount, 12500);

    SettingsManager::Get()->SetAmounts(100, 0, 0, 0);
    SceneLoader::LoadSceneImmediate(3);
    Frames(2, 1.f / 60.f);
    gm = GameManager::Get();
    ASSERT_TRUE(gm);
    EXPECT_EQ(gm->WoodAmount, 100);
    EXPECT_EQ(gm->MeatAmount, 0);
}
