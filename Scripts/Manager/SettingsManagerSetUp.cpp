// SettingsManager's share of the set-up screen: binding to the screen's widgets after each load
// of the set-up scene, turning the drop-downs into difficulties and start positions (with the
// four messages of a refused set-up), and recording the starting amounts.
#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "Manager/SettingsManager.h"
#include "UI/ChooseMapUI.h"
#include "UI/LevelUI.h"
#include "UI/SelectSourceUI.h"
#include "UI/SetUpWidgets.h"
#include "platform/SceneObject.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Text.h"

using namespace cf;

namespace {

// Shown when every opponent row, that is every row after the first, reads 0 or has no drop-down.
constexpr const char* kNoOpponent = "您至少需要选择一名玩家才能进入对战!\n";
constexpr const char* kCommanderMustPlay = "您作为指挥官必须出战!请给自己分配一个位置!";
constexpr const char* kPositionForNobody = "您给无效的玩家分配了位置,这是不合理的!\n请重新操作!";
constexpr const char* kPlayerWithoutPosition = "您没有给参战的玩家分配位置!请重新操作!";

// The first character of a UTF-8 text ("三号位" -> "三").
std::string FirstCharacter(const std::string& text) {
    // The lead byte gives the length of the character. "三" starts with 0xE4, which lies between
    // 0xE0 and 0xF0, so three bytes are taken; plain ASCII keeps the length 1. The std::min below
    // shortens the length for a text cut off inside a character.
    if (text.empty()) return {};
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t length = 1;
    if (lead >= 0xF0)
        length = 4;
    else if (lead >= 0xE0)
        length = 3;
    else if (lead >= 0xC0)
        length = 2;
    return text.substr(0, std::min(length, text.size()));
}

}  // namespace

void SettingsManager::OnSceneLoaded(Scene scene) {
    // Loading another scene must leave enemyTypes and finalAssignments alone, because they carry
    // the set-up into the match.
    if (scene.name != "选择关卡") return;
    StartRoutine(RefillInfo());
    enemyTypes.clear();
}

Routine SettingsManager::RefillInfo() {
    co_await WaitSeconds(0.1f);
    resourceUI.clear();
    // The order of the children fixes the meaning of each index: RecordFinalResource reads 0 to 3
    // as wood, meat, gold and units. A child without a SelectSourceUI is skipped and takes up no
    // index.
    if (SceneObject* resources = SceneObject::Find("Resources"))
        for (SceneObject* child : SetUpWidgets::LiveChildren(resources))
            if (auto* selector = child->GetComponent<SelectSourceUI>())
                resourceUI.emplace_back(selector);
    m_playerDropParent = SceneObject::Find("PlayerDropParent");
    m_posDropParent = SceneObject::Find("PositionDropParent");
    levelUI = SceneObject::Find("LevelUI");
    // Both are cleared before the look-ups below, so a screen without its LevelUI or error object
    // leaves them null rather than bound to the previous screen; ShowError then does nothing.
    errorPanel = nullptr;
    chooseUI = nullptr;
    if (!levelUI) co_return;
    if (Transform* error = levelUI->transform().Find("Error")) errorPanel = error->sceneObject();
    if (auto* level = levelUI->GetComponent<LevelUI>())
        if (SceneObject* panel = level->ChooseMapUI.get())
            chooseUI = panel->GetComponent<::ChooseMapUI>();
}

// Works in four passes: difficulties, position choices, slot assignments, and the final check by
// IsAssignmentVaild. Slot 0 is the commander, and slot i means the same side in enemyTypes, in the
// choices and in finalAssignments. Both lists are emptied first, so pressing the button again
// after a refusal starts afresh.
void SettingsManager::ConfigEnemyInfo(bool& canEnterBattle) {
    canEnterBattle = false;
    finalAssignments.clear();
    enemyTypes.clear();
    enemyTypes.push_back(EnemyType::Player);

    bool anyOpponent = false;
    const auto opponentRows = SetUpWidgets::LiveChildren(m_playerDropParent.get());
    // Starts at 1 because slot 0 was already filled with EnemyType::Player above.
    for (size_t k = 1; k < opponentRows.size(); ++k) {
        const Dropdown* drop = opponentRows[k]->FindInChildren<Dropdown>(true);
        const int v = drop ? drop->value() : 0;
        SwitchEnemyType(v);
        if (v != 0) anyOpponent = true;
    }
    canEnterBattle = anyOpponent;
    if (!anyOpponent) {
        ShowError(kNoOpponent);
        return;
    }

    const auto positionRows = SetUpWidgets::LiveChildren(m_posDropParent.get());
    // Only as many positions are on offer as there are rows: three rows leave 1, 2 and 3 for the
    // random draw, never 4.
    const size_t n = std::min(positionRows.size(), allPositions.size());
    std::vector<int> candidates(allPositions.begin(),
                                allPositions.begin() + static_cast<std::ptrdiff_t>(n));

    std::vector<PlayerChoice> choices;
    for (size_t i = 0; i < positionRows.size(); ++i) {
        const Dropdown* drop = positionRows[i]->FindInChildren<Dropdown>(true);
        const int v = drop ? drop->value() : 0;
        // 0 means no position. For the commander this ends the check at once, before any
        // assignment is recorded; for the others it becomes Quit and is judged later against their
        // difficulty.
        if (v == 0) {
            if (i == 0) {
                ShowError(kCommanderMustPlay);
                canEnterBattle = false;
                return;
            }
            choices.push_back({PlayerChoiceType::Quit, std::nullopt});
        } else if (v == 1) {
            choices.push_back({PlayerChoiceType::Random, std::nullopt});
        } else {
            // The position comes from the text: a drop-down lists only the positions no other
            // one holds, so its index says nothing by itself.
            const std::string& option = drop->options()[static_cast<size_t>(v)];
            auto number = chineseToArabic.find(FirstCharacter(option));
            // A text that does not begin with one of the four known numerals is treated as a
            // random position.
            if (number == chineseToArabic.end())
                choices.push_back({PlayerChoiceType::Random, std::nullopt});
            else
                choices.push_back({PlayerChoiceType::Specific, number->second});
        }
    }

    // Specific choices are recorded first and random ones fill what is left, so finalAssignments
    // is not in slot order. For the choices 3, random, quit, random the first loop records (0,3)
    // and leaves slots 1 and 3 waiting; positions 1, 2 and 4 are free, and a shuffle to 4, 1, 2
    // adds (1,4) and (3,1).
    std::vector<int> randomSlots;
    std::vector<int> taken;
    for (size_t i = 0; i < choices.size(); ++i) {
        const PlayerChoice& c = choices[i];
        if (c.Type == PlayerChoiceType::Specific) {
            finalAssignments.emplace_back(static_cast<int>(i), *c.Position);
            taken.push_back(*c.Position);
        } else if (c.Type == PlayerChoiceType::Random) {
            randomSlots.push_back(static_cast<int>(i));
        }
    }
    std::vector<int> freePositions;
    for (int p : candidates)
        if (std::find(taken.begin(), taken.end(), p) == taken.end()) freePositions.push_back(p);
    ShuffleList(freePositions);
    // With up to four rows each random slot finds a position, since a specific choice uses up at
    // most one candidate. With more rows than positions the surplus random slots get no entry.
    const size_t pairs = std::min(randomSlots.size(), freePositions.size());
    for (size_t j = 0; j < pairs; ++j)
        finalAssignments.emplace_back(randomSlots[j], freePositions[j]);

    canEnterBattle = IsAssignmentVaild(choices, finalAssignments);
}

// Compares each slot's choice with its difficulty and stops at the first mismatch, so one message
// is shown at a time. With types Player, Easy, None and choices specific, quit, quit, slot 1 fails
// with kPlayerWithoutPosition. A slot beyond the end of enemyTypes counts as None.
bool SettingsManager::IsAssignmentVaild(const std::vector<PlayerChoice>& playerChoices,
                                        const std::vector<std::pair<int, int>>& finalAssignments) {
    (void)finalAssignments;  // the table follows from the choices; the choices decide
    for (size_t i = 0; i < playerChoices.size(); ++i) {
        const EnemyType type = i < enemyTypes.size() ? enemyTypes[i] : EnemyType::None;
        const bool quits = playerChoices[i].Type == PlayerChoiceType::Quit;
        if (!quits && type == EnemyType::None) {
            ShowError(kPositionForNobody);
            return false;
        }
        if (quits && type != EnemyType::None) {
            ShowError(kPlayerWithoutPosition);
            return false;
        }
    }
    return true;
}

// Without a bound panel the message is dropped; the refusal itself still stands, as callers report
// it through their own result.
void SettingsManager::ShowError(const std::string& log) {
    SceneObject* panel = errorPanel.get();
    if (!panel) return;
    panel->SetActive(true);
    if (Text* text = panel->FindInChildren<Text>(true)) text->text = log;
}

void SettingsManager::RecordFinalResource() {
    auto amount = [this](size_t i) {
        // A missing selector counts as 0, so an incomplete screen still yields four amounts.
        if (i >= resourceUI.size() || !resourceUI[i]) return 0;
        const SelectSourceUI& selector = *resourceUI[i];
        // The label is what the commander saw; a label that does not read as a number falls
        // back to the selector's own amount.
        if (const Text* label = selector.ResourcesFont.get()) {
            const std::string& t = label->text;
            int value = 0;
            auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
            // The whole label must be a number: "200" gives 200, while "200x", an empty label or a
            // value too large for int goes on to resourceAmount.
            if (ec == std::errc() && end == t.data() + t.size()) return value;
        }
        return selector.resourceAmount;
    };
    SetAmounts(amount(0), amount(1), amount(2), amount(3));
}
