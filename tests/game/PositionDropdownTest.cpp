// The start-position drop-downs: a named position held by one is offered by no other, "无" and
// "随机" stay everywhere, and saved indexes come back as the positions they stood for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "UI/PlayerPositionUI.h"
#include "platform/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "support/EngineFixture.h"

using namespace cf;

namespace {

using Options = std::vector<std::string>;

class PositionDropdownTest : public EngineTest {
protected:
    void Make(int drops, int playerCount) {
        Canvas* canvas = Canvas::Create("Canvas");
        ui = canvas->sceneObject()->AddComponent<PlayerPositionUI>();
        for (int i = 0; i < drops; ++i)
            ui->PositionDrops.emplace_back(Dropdown::Create(canvas->rectTransform(), "Drop"));
        ui->InitializeDropdown(playerCount);
    }
    Dropdown& drop(int i) const { return *ui->PositionDrops[static_cast<size_t>(i)]; }
    void Pick(int i, const std::string& option) {
        const Options& o = drop(i).options();
        auto it = std::find(o.begin(), o.end(), option);
        ASSERT_NE(it, o.end()) << option << " not offered to " << i;
        drop(i).PickItem(static_cast<int>(it - o.begin()));
    }
    std::string Shown(int i) const {
        return drop(i).options()[static_cast<size_t>(drop(i).value())];
    }

    PlayerPositionUI* ui = nullptr;
};

TEST_F(PositionDropdownTest, EveryDropdownOffersNoneRandomAndTheMapsPositions) {
    Make(2, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(drop(i).options(), (Options{"无", "随机", "一号位", "二号位"}));
        EXPECT_EQ(drop(i).value(), 0);
    }
    EXPECT_EQ(ui->AllOptions, (Options{"无", "随机", "一号位", "二号位"}));
}

TEST_F(PositionDropdownTest, ANamedPickLeavesTheOthersAndKeepsTheirOwnPicks) {
    Make(2, 2);
    Pick(1, "一号位");
    Pick(0, "二号位");
    EXPECT_EQ(drop(1).options(), (Options{"无", "随机", "一号位"}));
    EXPECT_EQ(drop(1).value(), 2);
    EXPECT_EQ(Shown(1), "一号位");
    EXPECT_EQ(drop(0).options(), (Options{"无", "随机", "二号位"}));
    EXPECT_EQ(Shown(0), "二号位");
    EXPECT_EQ(drop(1).captionText(), "一号位");

    // Giving a position back offers it again.
    Pick(0, "无");
    EXPECT_EQ(drop(1).options(), (Options{"无", "随机", "一号位", "二号位"}));
    EXPECT_EQ(Shown(1), "一号位");
}

TEST_F(PositionDropdownTest, RandomAndNoneAreNeverTakenAway) {
    Make(4, 4);
    Pick(0, "随机");
    Pick(1, "随机");
    Pick(2, "无");
    Pick(3, "三号位");
    EXPECT_EQ(Shown(0), "随机");
    EXPECT_EQ(Shown(1), "随机");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(drop(i).options(), (Options{"无", "随机", "一号位", "二号位", "四号位"}));
    EXPECT_EQ(drop(3).options(), (Options{"无", "随机", "一号位", "二号位", "三号位", "四号位"}));
}

TEST_F(PositionDropdownTest, OneHandlerPerDropdownAfterEverySelection) {
    Make(3, 3);
    Pick(0, "一号位");
    Pick(1, "二号位");
    Pick(2, "随机");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(drop(i).onValueChanged.listenerCount(), 1) << i;
}

TEST_F(PositionDropdownTest, SavedIndexesComeBackAsTheSavedPositions) {
    // Saved with slot 0 on 三号位 (index 3 of a list without 一号位) and slot 1 on 一号位 (index
    // 2 of a list without 三号位); applied one after another they would give 二号位 and 一号位.
    Make(3, 3);
    ui->RestoreSelections({3, 2, 0});
    EXPECT_EQ(Shown(0), "三号位");
    EXPECT_EQ(Shown(1), "一号位");
    EXPECT_EQ(Shown(2), "无");
    EXPECT_EQ(drop(0).value(), 3);
    EXPECT_EQ(drop(1).value(), 2);
    EXPECT_EQ(drop(2).options(), (Options{"无", "随机", "二号位"}));
}

// The index each drop-down shows for these picks: its list is `all` without the other
// drop-downs' named picks.
std::vector<int> ShownIndexes(const Options& all, const std::vector<std::string>& picks) {
    std::vector<int> out;
    for (size_t i = 0; i < picks.size(); ++i) {
        Options list = all;
        for (size_t j = 0; j < picks.size(); ++j)
            if (j != i && picks[j] != "无" && picks[j] != "随机") std::erase(list, picks[j]);
        out.push_back(
            static_cast<int>(std::find(list.begin(), list.end(), picks[i]) - list.begin()));
    }
    return out;
}

TEST_F(PositionDropdownTest, EverySavedStateOfFourDropdownsComesBack) {
    // Every reachable selection on a 4-position map, saved as the indexes the drop-downs show,
    // must come back with the same indexes.
    const Options all{"无", "随机", "一号位", "二号位", "三号位", "四号位"};
    int states = 0;
    for (const auto& a : all)
        for (const auto& b : all)
            for (const auto& c : all)
                for (const auto& d : all) {
                    const std::vector<std::string> picks{a, b, c, d};
                    bool clash = false;
                    for (int i = 0; i < 4; ++i)
                        for (int j = i + 1; j < 4; ++j)
                            if (picks[i] == picks[j] && picks[i] != "无" && picks[i] != "随机")
                                clash = true;
                    if (clash) continue;
                    const std::vector<int> saved = ShownIndexes(all, picks);
                    // The found picks give the same indexes back (they may differ from the
                    // picks only where the indexes cannot tell them apart).
                    const auto found = PlayerPositionUI::FindSavedAssignment(all, saved, 4);
                    ASSERT_EQ(ShownIndexes(all, found), saved) << a << b << c << d;
                    ++states;
                }
    EXPECT_EQ(states, 648);  // picks with no named position twice
}

TEST_F(PositionDropdownTest, IndexesNoSelectionCouldGiveFallBackToTheOrderOfSelection) {
    const Options all{"无", "随机", "一号位", "二号位"};
    // Index 3 for both: the replay gives slot 0 二号位, slot 1 the last of what is left.
    EXPECT_EQ(PlayerPositionUI::FindSavedAssignment(all, {3, 3}, 2),
              (std::vector<std::string>{"二号位", "一号位"}));
    // Missing and far too large indexes.
    EXPECT_EQ(PlayerPositionUI::FindSavedAssignment(all, {}, 2),
              (std::vector<std::string>{"无", "无"}));
    EXPECT_EQ(PlayerPositionUI::FindSavedAssignment(all, {99}, 2),
              (std::vector<std::string>{"二号位", "无"}));
}

TEST_F(PositionDropdownTest, AmbiguousIndexesKeepTheOrderOfSelection) {
    // {2, 2} fits both (一号位, 二号位) and (二号位, 一号位): the one a replay gives wins.
    Make(2, 2);
    ui->RestoreSelections({2, 2});
    EXPECT_EQ(Shown(0), "一号位");
    EXPECT_EQ(Shown(1), "二号位");
}

}  // namespace
