// The enter-game checks of the set-up screen: SettingsManager binds itself to a small set-up
// scene 0.1 s after it loads, then turns its drop-downs into difficulties and start positions,
// refusing a set-up with the first broken rule's message, and records the four amounts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Manager/SettingsManager.h"
#include "UI/PlayerPositionUI.h"
#include "UI/SelectSourceUI.h"
#include "platform/SceneLoader.h"
#include "platform/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "support/EngineFixture.h"

using namespace cf;

namespace {

// Configure returns the panel's text unchanged and the tests compare it exactly, so the line
// breaks inside and at the end of these messages count.
const std::string kNoOpponent = "您至少需要选择一名玩家才能进入对战!\n";
const std::string kCommanderMustPlay = "您作为指挥官必须出战!请给自己分配一个位置!";
const std::string kPositionForNobody = "您给无效的玩家分配了位置,这是不合理的!\n请重新操作!";
const std::string kPlayerWithoutPosition = "您没有给参战的玩家分配位置!请重新操作!";

// The named objects SettingsManager looks for, with `players` rows in each column.
class SetUpConfigTest : public EngineTest {
protected:
    // Build reads m_players while the scene loads, so the count is stored first, and the scene is
    // registered before it is loaded by its number. A failed ASSERT here leaves only Open, not the
    // test that called it.
    void Open(int players) {
        m_players = players;
        SceneLoader::RegisterScene({1, "选择关卡", [this] { Build(); }, {}});
        SettingsManager::Get();
        SceneLoader::LoadSceneImmediate(1);
        Frames(6);  // past the 0.1 s rebind
        ASSERT_TRUE(settings()->errorPanel);
        ASSERT_EQ(settings()->resourceUI.size(), 4u);
    }

    static SettingsManager* settings() { return SettingsManager::Get(); }

    // Valid from slot 1 upwards: child 0 of this column is the commander's row, which Build
    // creates without a drop-down. The children exist only after Open.
    Dropdown* OpponentDrop(int slot) {
        return settings()
            ->playerDropParent()
            ->children()[static_cast<size_t>(slot)]
            ->FindInChildren<Dropdown>();
    }
    // Unlike the opponents' column, this one has a drop-down for slot 0 too, since the commander
    // also chooses a position.
    Dropdown* PositionDrop(int slot) {
        return settings()
            ->posDropParent()
            ->children()[static_cast<size_t>(slot)]
            ->FindInChildren<Dropdown>();
    }
    // Picks an option by its text, as the commander would from the open list.
    void Pick(int slot, const std::string& option) {
        // The index is looked up in the options the drop-down holds at this moment, so a test
        // names a choice without relying on its place in the list. If the text is missing, the
        // ASSERT ends Pick alone and the test runs on with the old choice.
        Dropdown* d = PositionDrop(slot);
        auto it = std::find(d->options().begin(), d->options().end(), option);
        ASSERT_NE(it, d->options().end()) << option << " is not offered to slot " << slot;
        d->PickItem(static_cast<int>(it - d->options().begin()));
    }
    // values[0] belongs to slot 1, as the commander has no difficulty. A value is an index into
    // the options made in Build: 0 is 无, 1 简单, 2 普通, 3 困难. So {3, 0, 1} makes slot 1 Hard, slot 2
    // None and slot 3 Easy.
    void SetDifficulties(const std::vector<int>& values) {
        for (size_t k = 0; k < values.size(); ++k)
            OpponentDrop(static_cast<int>(k) + 1)->SetValue(values[k]);
    }

    // The configuration's outcome: whether the match may load, and the message shown (empty
    // when the panel stayed hidden).
    std::pair<bool, std::string> Configure() {
        // Starts true, so a false result can only have been written by ConfigEnemyInfo.
        bool ok = true;
        settings()->ConfigEnemyInfo(ok);
        SceneObject* panel = settings()->errorPanel.get();
        std::string shown =
            panel->activeFlag() ? panel->FindInChildren<Text>(true)->text : std::string();
        // Hidden again after reading, or a later Configure in the same scene would take this
        // message for its own.
        panel->SetActive(false);
        return {ok, shown};
    }

    std::map<int, int> Assignments() const {
        std::map<int, int> out;
        for (auto [slot, p] : SettingsManager::Get()->finalAssignments) out[slot] = p;
        return out;
    }

    // Filled by Build, so null until Open has run; each later scene build overwrites them.
    Text* amountLabel[4] = {};
    SelectSourceUI* selectors[4] = {};

private:
    // The tests address a row by its child index, so the order in which children are created here
    // decides which slot each one is.
    void Build() {
        Canvas* canvas = Canvas::Create("Canvas");
        LayoutRect* level = LayoutRect::Create("LevelUI", canvas->rectTransform());
        LayoutRect* error = LayoutRect::Create("Error", level);
        Text::Create(error, "Message", "");
        // Has to start hidden, because Configure treats an active panel as a refusal.
        error->sceneObject()->SetActive(false);

        LayoutRect* players = LayoutRect::Create("PlayerDropParent", level);
        // Takes child index 0, which makes the index of every following drop-down equal to its
        // slot.
        LayoutRect::Create("Commander", players);
        // Counts from 1 because the commander's row is already there: 4 players give three
        // drop-downs, for slots 1 to 3.
        for (int k = 1; k < m_players; ++k)
            Dropdown::Create(players, "PlayerDrop", {"无", "简单", "普通", "困难"});
        LayoutRect* positions = LayoutRect::Create("PositionDropParent", level);
        auto* positionUI = level->sceneObject()->AddComponent<PlayerPositionUI>();
        for (int i = 0; i < m_players; ++i)
            positionUI->PositionDrops.emplace_back(Dropdown::Create(positions, "PositionDrop"));
        // Called once all m_players drop-downs are in PositionDrops.
        positionUI->InitializeDropdown(m_players);

        LayoutRect* resources = LayoutRect::Create("Resources", level);
        // This order fixes the indices of selectors and amountLabel: 0 wood, 1 meat, 2 gold, 3
        // army.
        const ResourceType types[4] = {ResourceType::wood, ResourceType::meat, ResourceType::gold,
                                       ResourceType::army};
        for (int r = 0; r < 4; ++r) {
            LayoutRect* row = LayoutRect::Create("Selector", resources);
            Slider::Create(row, "Slider");
            amountLabel[r] = Text::Create(row, "Amount", "");
            selectors[r] = row->sceneObject()->AddComponent<SelectSourceUI>();
            selectors[r]->ResourcesFont = amountLabel[r];
            selectors[r]->resourceType = types[r];
        }
    }

    int m_players = 2;
};

TEST_F(SetUpConfigTest, BindsToTheSetUpSceneAfterItLoads) {
    Open(3);
    EXPECT_TRUE(settings()->enemyTypes.empty());
    EXPECT_EQ(settings()->playerDropParent()->name(), "PlayerDropParent");
    EXPECT_EQ(settings()->posDropParent()->name(), "PositionDropParent");
    EXPECT_EQ(settings()->levelUI->name(), "LevelUI");
    EXPECT_EQ(settings()->errorPanel->name(), "Error");
    EXPECT_EQ(settings()->resourceUI[3]->resourceType, ResourceType::army);
}

// The first case also leaves the commander on 无, yet expects the missing-opponent message, so that
// rule comes before the commander's. Among opponents the lower slot wins, whichever of the two
// position rules it breaks; two cases swap the faults between slots 1 and 2 to show it.
TEST_F(SetUpConfigTest, TheFirstBrokenRuleDecidesTheMessage) {
    struct Case {
        const char* what;
        int players;
        std::vector<int> difficulties;       // slots 1 ..
        std::vector<std::string> positions;  // slots 0 .., by option text
        std::string message;
    };
    const std::vector<Case> cases = {
        {"every opponent None: the positions are not looked at",
         3,
         {0, 0},
         {"无", "无", "无"},
         kNoOpponent},
        {"the commander on 无", 2, {1}, {"无", "随机"}, kCommanderMustPlay},
        {"slot 2 Hard on 无", 3, {1, 3}, {"一号位", "随机", "无"}, kPlayerWithoutPosition},
        {"slot 3 None on 随机", 4, {1, 2, 0}, {"随机", "随机", "随机", "随机"}, kPositionForNobody},
        {"slot 1 None on a named position",
         3,
         {0, 2},
         {"随机", "三号位", "一号位"},
         kPositionForNobody},
        {"the lowest failing slot: 1 None with 随机 before 2 Hard on 无",
         3,
         {0, 3},
         {"一号位", "随机", "无"},
         kPositionForNobody},
        {"the lowest failing slot: 1 Easy on 无 before 2 None on 随机",
         3,
         {1, 0},
         {"一号位", "无", "随机"},
         kPlayerWithoutPosition},
        {"a valid set-up", 3, {1, 0}, {"一号位", "随机", "无"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a scene with its own number of players and no choices left over from the
        // case before.
        Engine::Reset();
        Open(c.players);
        SetDifficulties(c.difficulties);
        for (size_t i = 0; i < c.positions.size(); ++i) Pick(static_cast<int>(i), c.positions[i]);
        auto [ok, shown] = Configure();
        EXPECT_EQ(shown, c.message);
        EXPECT_EQ(ok, c.message.empty());
    }
}

TEST_F(SetUpConfigTest, AValidSetUpGivesEveryPlayingSlotItsDifficultyAndPosition) {
    Open(4);
    SetDifficulties({3, 0, 1});
    Pick(0, "三号位");
    Pick(1, "一号位");
    Pick(2, "无");
    Pick(3, "四号位");
    auto [ok, shown] = Configure();
    ASSERT_TRUE(ok) << shown;
    // Slot 2 keeps its None entry here, so the index in enemyTypes remains the slot number, while
    // finalAssignments leaves it out and goes from slot 1 straight to slot 3.
    EXPECT_EQ(settings()->enemyTypes, (std::vector<EnemyType>{EnemyType::Player, EnemyType::Hard,
                                                              EnemyType::None, EnemyType::Easy}));
    // Named positions in slot order.
    EXPECT_EQ(settings()->finalAssignments,
              (std::vector<std::pair<int, int>>{{0, 3}, {1, 1}, {3, 4}}));
}

TEST_F(SetUpConfigTest, FourRandomSlotsTakeEveryPermutationOfTheFourPositions) {
    Open(4);
    SetDifficulties({1, 2, 3});
    for (int i = 0; i < 4; ++i) Pick(i, "随机");
    std::set<std::vector<int>> seen;
    // Four positions have 4! = 24 orders. If all are equally likely, the chance that 400 runs miss
    // one is about 24 * (23/24)^400, roughly one in a million.
    for (int run = 0; run < 400; ++run) {
        auto [ok, shown] = Configure();
        ASSERT_TRUE(ok) << shown;
        std::vector<int> positions;
        for (auto [slot, p] : settings()->finalAssignments) {
            EXPECT_EQ(slot, static_cast<int>(positions.size()));  // the random slots in order
            positions.push_back(p);
        }
        // A copy is sorted to check that each position occurs once; the unsorted vector is what
        // tells the permutations apart in the set.
        std::vector<int> sorted = positions;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::vector<int>{1, 2, 3, 4}));
        seen.insert(positions);
    }
    EXPECT_EQ(seen.size(), 24u);
}

TEST_F(SetUpConfigTest, RandomSlotsShareThePositionsNoNamedChoiceHolds) {
    Open(2);
    SetDifficulties({2});
    Pick(0, "二号位");
    Pick(1, "随机");
    auto [ok, shown] = Configure();
    ASSERT_TRUE(ok) << shown;
    // With two players and position 2 taken by name, only position 1 remains, so even the random
    // slot has a certain result.
    EXPECT_EQ(settings()->finalAssignments, (std::vector<std::pair<int, int>>{{0, 2}, {1, 1}}));

    Engine::Reset();
    Open(4);
    SetDifficulties({1, 1, 0});
    Pick(0, "随机");
    Pick(1, "三号位");
    Pick(2, "随机");
    std::set<int> secondSlot;
    // Slot 1 holds position 3, leaving 1, 2 and 4 for slots 0 and 2. Over 60 runs slot 2 should
    // meet all three; with equal chances, missing one has odds of about 3 * (2/3)^60.
    for (int run = 0; run < 60; ++run) {
        auto [ok4, shown4] = Configure();
        ASSERT_TRUE(ok4) << shown4;
        const auto& table = settings()->finalAssignments;
        ASSERT_EQ(table.size(), 3u);
        // The named slot first, then the random ones in slot order, on distinct free positions.
        EXPECT_EQ(table[0], (std::pair<int, int>{1, 3}));
        EXPECT_EQ(table[1].first, 0);
        EXPECT_EQ(table[2].first, 2);
        EXPECT_NE(table[1].second, table[2].second);
        for (size_t j = 1; j < 3; ++j) {
            EXPECT_NE(table[j].second, 3);
            EXPECT_TRUE(table[j].second >= 1 && table[j].second <= 4);
        }
        secondSlot.insert(table[2].second);
    }
    EXPECT_EQ(secondSlot, (std::set<int>{1, 2, 4}));
}

TEST_F(SetUpConfigTest, ASecondConfigurationHoldsOnlyTheCurrentChoices) {
    Open(3);
    SetDifficulties({1, 1});
    Pick(0, "一号位");
    Pick(1, "二号位");
    Pick(2, "三号位");
    ASSERT_TRUE(Configure().first);
    ASSERT_EQ(settings()->finalAssignments.size(), 3u);
    // Slot 2 has to change in both columns, since None with a position would be refused.
    SetDifficulties({1, 0});
    Pick(2, "无");
    ASSERT_TRUE(Configure().first);
    EXPECT_EQ(settings()->finalAssignments, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}}));
    // Three entries, not six: the second configuration replaces the list instead of adding to it.
    EXPECT_EQ(settings()->enemyTypes.size(), 3u);
}

TEST_F(SetUpConfigTest, RecordsWhatTheAmountLabelsShow) {
    Open(2);
    // The selectors' amounts 100 to 103 differ from every label, so each result shows which source
    // it came from.
    for (int r = 0; r < 4; ++r) selectors[r]->resourceAmount = 100 + r;
    amountLabel[0]->text = "4550";
    amountLabel[1]->text = "12500";
    amountLabel[2]->text = "";  // no number: the selector's own amount
    // A leading digit is not enough: the expected result is the selector's 103, not 7.
    amountLabel[3]->text = "7 units";
    settings()->RecordFinalResource();
    EXPECT_EQ(settings()->woodAmount(), 4550);
    EXPECT_EQ(settings()->meatAmount(), 12500);
    EXPECT_EQ(settings()->goldAmount(), 102);
    EXPECT_EQ(settings()->unitAmount(), 103);
}

TEST_F(SetUpConfigTest, ADuplicateNeitherListensToSceneLoadsNorLeavesAListener) {
    // Get comes before the count, so that the first manager's own listener is already part of it.
    SettingsManager* first = SettingsManager::Get();
    const size_t before = engine().scenes().loadedListeners.size();
    SceneObject* second = SceneObject::Create("SettingsManager");
    second->SetTag(SettingsManager::kClassName);
    second->AddComponent<SettingsManager>();
    EXPECT_EQ(engine().scenes().loadedListeners.size(), before);
    // The count is checked again after a frame, so a listener added late, or the first manager's
    // listener being lost along with the duplicate, would show as well.
    Frames(1);
    EXPECT_EQ(engine().scenes().loadedListeners.size(), before);
    EXPECT_EQ(SettingsManager::Get(), first);
}

TEST_F(SetUpConfigTest, ResetEnemyTypesMakesThreeNoneEntries) {
    Open(2);
    // Two entries that are not None, so the reset has to change both the values and the length;
    // the result is three entries even in this two-player scene.
    settings()->enemyTypes = {EnemyType::Player, EnemyType::Hard};
    settings()->ResetEnemyTypes();
    EXPECT_EQ(settings()->enemyTypes,
              (std::vector<EnemyType>{EnemyType::None, EnemyType::None, EnemyType::None}));
}

}  // namespace
