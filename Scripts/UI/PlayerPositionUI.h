// Keeps the start-position drop-downs of the set-up screen mutually exclusive: a named position
// held by one drop-down is offered by no other, while "无" (no part) and "随机" (any free
// position) stay at indexes 0 and 1 everywhere.
//
// Saved selections are indexes into lists that depended on the other drop-downs' picks at the
// time; RestoreSelections finds the picks that give every saved index back (FindSavedAssignment)
// rather than replaying the indexes one after another, which can land on other positions.
// Cost: a selection rebuilds every drop-down's options, O(drops^2); the screen holds at most 4.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/ui/Dropdown.h"

class PlayerPositionUI : public cf::Component {
public:
    std::vector<cf::Ref<cf::Dropdown>> PositionDrops;
    std::vector<std::string> DefaultOptions{"无", "随机"};
    std::vector<std::string> ExtendedOptions{"一号位", "二号位", "三号位", "四号位"};
    std::vector<std::string> AllOptions;
    std::unordered_map<cf::Ref<cf::Dropdown>, std::string> SelectedPositions;

    void InitializeDropdown(int playerCount);

    // Selects, in list order and through the drop-downs' own change handlers, the options that
    // the saved indexes stood for (an index past the saved list counts as 0).
    void RestoreSelections(const std::vector<int>& savedIndexes);

    // The option text per drop-down whose lists, each being AllOptions without the other
    // drop-downs' named picks, give every saved index back (`drops` drop-downs over `options`).
    // When several fit, the one the saved indexes give when replayed in order wins, else the
    // first in option order from drop-down 0; when none fits, the replay in order.
    static std::vector<std::string> FindSavedAssignment(const std::vector<std::string>& options,
                                                        const std::vector<int>& savedIndexes,
                                                        size_t drops);

private:
    void OnPositionSelected(cf::Dropdown* changedDropdown, int selectedIndex);
    std::vector<std::string> OptionsFor(const cf::Dropdown* d) const;
};
