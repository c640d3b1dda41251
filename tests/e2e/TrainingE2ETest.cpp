// Training in a real match scene, played with injected taps: a completed barrack of ours is
// selected, its first unit's button pressed and the panel's confirm tapped three times; each
// confirm pays, the three slots fill one after another, and three soldiers walk out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Actions/ActionCatalog.h"
#include "Actions/TrainingActionSO.h"
#include "Manager/EventCenter.h"
#include "Manager/GameManager.h"
#include "Scenes/SceneRegistry.h"
#include "UI/ActionBar.h"
#include "UI/ActionButton.h"
#include "UI/TrainingUI.h"
#include "UI/TrainingUnitUI.h"
#include "Unit/BarrackUnit.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/UnitCatalog.h"
#include "ZarnUtils/BuildingProcess.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/SceneLoader.h"
#include "platform/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "support/MatchSceneFixture.h"

using namespace cf;

namespace {

class TrainingE2ETest : public MatchSceneTest {
protected:
    // Projects a world point through the main camera and drops the depth, which gives the point a
    // tap takes.
    static Vector2 OnScreen(Vector3 world) {
        Vector3 s = Camera::main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }

    // A completed barrack of ours that trains soldiers: one of the map's, else one built now
    // beside our castle.
    static BarrackUnit* OurBarrack() {
        // This only searches. Null means that there is no such barrack yet; the test then places
        // one, completes it and asks again.
        for (BarrackUnit* b : Engine::Get().FindAllOfType<BarrackUnit>())
            if (b->HasTag("BlueUnit") && b->IsCompleted && !b->Actions.empty()) return b;
        return nullptr;
    }
    // Finds our living soldiers of one kind by tag and object name: a clone bears its recipe's
    // name followed by "(Clone)". Renaming clones would make this return an empty list.
    static std::vector<HumanoidUnit*> Ours(const RecipePtr& kind) {
        std::vector<HumanoidUnit*> out;
        for (const Ref<Unit>& u : GameManager::Get()->RegisteredUnits) {
            // Buildings and empty references both cast to null and are passed over.
            auto* h = dynamic_cast<HumanoidUnit*>(u.get());
            if (h && h->HasTag("BlueUnit") && h->sceneObject()->name() == kind->name() + "(Clone)")
                out.push_back(h);
        }
        return out;
    }
};

}  // namespace

TEST_F(TrainingE2ETest, ThreeConfirmsPayThreeTimesAndThreeSoldiersWalkOutOneAfterAnother) {
    SceneLoader::LoadSceneImmediate(3);
    Frames(2, kStep);
    GameManager* gm = GameManager::Get();
    ASSERT_TRUE(gm && gm->ActionBar && gm->TrainingUnitUI && gm->TrainingUI);
    // The stores are filled so that three payments in a row can be met.
    gm->GoldAmount = gm->MeatAmount = gm->CrystalAmount = 12500;
    BarrackUnit* barrack = OurBarrack();
    if (!barrack) {
        Unit* castle = nullptr;
        // Any blue structure will do as the anchor, and the last one registered is taken, as the
        // loop does not stop at the first.
        for (const Ref<Unit>& u : gm->RegisteredUnits)
            if (u && u->HasTag("BlueUnit") && dynamic_cast<StructureUnit*>(u.get()))
                castle = u.get();
        ASSERT_TRUE(castle);
        StructureUnit* site =
            BuildingProcess::Place(ActionCatalog::Building("barracks", "Blue"),
                                   castle->transform().position() + Vector3(5.f, 0.f, 0.f));
        ASSERT_TRUE(site);
        Frames(1, kStep);
        // Full progress replaces the worker; the steps after it are needed because OurBarrack
        // accepts only a completed building.
        site->ProcessValue = 1.f;
        Frames(60, kStep);
        barrack = OurBarrack();
    }
    ASSERT_TRUE(barrack);
    const Vector3 eye = Camera::main()->transform().position();
    const Vector3 home = barrack->transform().position();
    // The camera is centred on the barrack, keeping its own depth, so that the tap lands on
    // screen. The step that follows comes before the projection is used.
    Camera::main()->transform().SetPosition({home.x, home.y, eye.z});
    Frames(1, kStep);

    Tap(OnScreen(barrack->transform().position()));
    ASSERT_EQ(gm->ActiveUnit.get(), barrack);
    ASSERT_FALSE(gm->ActionBar->ActionButtons.empty());
    // The first action is the one behind the first button of the bar, and the cast gives access to
    // its costs, time and unit.
    auto action = std::dynamic_pointer_cast<const TrainingActionSO>(barrack->Actions[0]);
    ASSERT_TRUE(action);
    // With a free unit the payment checks below would pass even if nothing were paid.
    ASSERT_GT(action->GoldCost() + action->MeatCost(), 0);
    // Soldiers already on the map are noted now, so that only newcomers count later.
    const std::vector<HumanoidUnit*> before = Ours(action->UnitPrefab());

    Frames(1, kStep);
    Tap(Center(gm->ActionBar->ActionButtons[0]->button()->screenRect()));
    TrainingUnitUI* panel = gm->TrainingUnitUI.get();
    ASSERT_TRUE(panel->sceneObject()->activeInTree()) << "the cost panel opens";

    TrainingUI* queue = gm->TrainingUI.get();
    // The balances are read once, before the first confirm, so each check covers the running
    // total: with 12500 gold and a price of 100, the three taps must leave 12400, 12300 and 12200.
    const int gold = gm->GoldAmount;
    const int meat = gm->MeatAmount;
    for (int i = 1; i <= 3; ++i) {
        Tap(Center(panel->ConfirmButton->screenRect()));
        EXPECT_EQ(gm->GoldAmount, gold - i * action->GoldCost()) << i;
        EXPECT_EQ(gm->MeatAmount, meat - i * action->MeatCost()) << i;
        EXPECT_EQ(gm->ActiveUnit.get(), barrack) << "tapping the panel keeps the selection";
    }
    EXPECT_EQ(queue->TrainingSlots.size(), 3u);
    EXPECT_EQ(queue->PartForm->sceneObject()->transform().childCount(), 3)
        << "three slots in the row";

    // Work the queue off: only the head slot shows a bar, and the units come one at a time.
    std::vector<float> spawnedAt;
    float t = 0.f;
    size_t seen = before.size();
    // Three trainings back to back plus ten seconds of slack; a training time of 5 s allows 25 s.
    // Without the limit a stuck queue would keep the loop running forever.
    const float limit = 3.f * action->TrainingTime() + 10.f;
    while (spawnedAt.size() < 3 && t < limit) {
        // Starts at 1 because the head slot is the one in training.
        for (size_t i = 1; i < queue->TrainingSlots.size(); ++i) {
            const Ref<SceneObject>& s = queue->TrainingSlots[i];
            ASSERT_TRUE(s);
            EXPECT_FALSE(s->FindInChildren<Slider>()) << "a waiting slot shows no bar";
        }
        if (!queue->TrainingSlots.empty() && queue->IsTraining) {
            EXPECT_TRUE(queue->TrainingSlots.front()->FindInChildren<Slider>())
                << "the running order shows its bar";
        }
        Frames(1, kStep);
        t += kStep;
        const size_t now = Ours(action->UnitPrefab()).size();
        // The counts are unsigned, so a soldier lost between two steps wraps round to a huge
        // number and fails here too.
        EXPECT_LE(now - seen, 1u) << "two units in one frame";
        if (now > seen) spawnedAt.push_back(t);
        seen = now;
    }
    ASSERT_EQ(spawnedAt.size(), 3u);
    EXPECT_GT(spawnedAt[1] - spawnedAt[0], 1.f);
    EXPECT_GT(spawnedAt[2] - spawnedAt[1], 1.f);
    EXPECT_TRUE(queue->TrainingSlots.empty());
    // The queue's list is already empty here, while the slot objects get three more seconds to
    // leave the row.
    Frames(180, kStep);
    EXPECT_EQ(queue->PartForm->sceneObject()->transform().childCount(), 0);

    int walkedOut = 0;
    const Vector3 at = barrack->transform().position();
    // A newcomer counts as walked out once it is more than half a unit from the barrack's centre.
    // The pointers in the earlier list are only compared, not followed.
    for (HumanoidUnit* u : Ours(action->UnitPrefab()))
        if (std::find(before.begin(), before.end(), u) == before.end() &&
            Vector3::Distance(u->transform().position(), at) > 0.5f)
            ++walkedOut;
    EXPECT_EQ(walkedOut, 3);
}
