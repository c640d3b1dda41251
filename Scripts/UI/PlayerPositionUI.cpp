/*
 * Rebuilds the start-position lists whenever one drop-down changes, so that each leaves out the
 * named positions the others hold. Picks are kept as texts in SelectedPositions, since the index
 * of a position can shift with a rebuild. InitializeDropdown must run before RestoreSelections: it
 * fills AllOptions and attaches the handlers through which restored picks reach
 * OnPositionSelected. The free functions work on plain lists alone, so the saved picks are worked
 * out before a drop-down is touched.
 */
#include "UI/PlayerPositionUI.h"

#include <algorithm>

#include "Manager/AudioManager.h"

using namespace cf;

namespace {

constexpr int kSelectionSound = 4;

// Several drop-downs may hold either of the two default options at once, so neither is taken out
// of a list.
bool IsNamed(const std::string& option) {
    return option != "随机" && option != "无";
}

// AllOptions without the named picks of every drop-down but `self`.
std::vector<std::string> ListWithout(const std::vector<std::string>& options,
                                     const std::vector<std::string>& picks, size_t self) {
    std::vector<std::string> list = options;
    for (size_t j = 0; j < picks.size(); ++j)
        if (j != self && IsNamed(picks[j])) std::erase(list, picks[j]);
    return list;
}

int IndexOf(const std::vector<std::string>& list, const std::string& option) {
    auto it = std::find(list.begin(), list.end(), option);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

int SavedAt(const std::vector<int>& saved, size_t i) {
    return i < saved.size() ? saved[i] : 0;
}

// Whether the lists that `picks` leave each drop-down show the saved indexes.
bool GivesSaved(const std::vector<std::string>& options, const std::vector<std::string>& picks,
                const std::vector<int>& saved) {
    for (size_t i = 0; i < picks.size(); ++i)
        if (IndexOf(ListWithout(options, picks, i), picks[i]) != SavedAt(saved, i)) return false;
    return true;
}

// The saved indexes applied one after another, each against the list left at that moment (what
// a plain replay through the change handlers gives).
std::vector<std::string> Replay(const std::vector<std::string>& options,
                                const std::vector<int>& saved, size_t drops) {
    std::vector<std::string> picks(drops, options.empty() ? std::string() : options[0]);
    std::vector<bool> chosen(drops, false);
    for (size_t i = 0; i < drops; ++i) {
        std::vector<std::string> held;
        for (size_t j = 0; j < drops; ++j) held.push_back(chosen[j] ? picks[j] : std::string());
        std::vector<std::string> list = ListWithout(options, held, i);
        if (list.empty()) continue;
        // With five entries left, a saved 9 becomes 4 and a negative index becomes 0. The empty
        // list is skipped above, as std::clamp needs an upper bound that is not below the lower
        // one.
        const int v = std::clamp(SavedAt(saved, i), 0, static_cast<int>(list.size()) - 1);
        picks[i] = list[static_cast<size_t>(v)];
        chosen[i] = v != 0;
    }
    return picks;
}

// Goes depth-first from drop-down i onwards, using each named option once. The indexes are tested
// only when the picks are complete, because a list also depends on the picks after it. Six options
// and four drop-downs give at most 6^4 = 1296 full assignments. On false, picks holds leftovers.
bool Search(const std::vector<std::string>& options, const std::vector<int>& saved,
            std::vector<std::string>& picks, size_t i) {
    if (i == picks.size()) return GivesSaved(options, picks, saved);
    for (const std::string& option : options) {
        if (IsNamed(option) &&
            std::find(picks.begin(), picks.begin() + static_cast<std::ptrdiff_t>(i), option) !=
                picks.begin() + static_cast<std::ptrdiff_t>(i))
            continue;
        picks[i] = option;
        if (Search(options, saved, picks, i + 1)) return true;
    }
    return false;
}

}  // namespace

void PlayerPositionUI::InitializeDropdown(int playerCount) {
    SelectedPositions.clear();
    // A count of 2 keeps the first two named positions; a negative count keeps none, and a large
    // one stops at the end of ExtendedOptions.
    const size_t named =
        std::min(ExtendedOptions.size(), static_cast<size_t>(std::max(playerCount, 0)));
    AllOptions = DefaultOptions;
    AllOptions.insert(AllOptions.end(), ExtendedOptions.begin(),
                      ExtendedOptions.begin() + static_cast<std::ptrdiff_t>(named));
    for (const Ref<Dropdown>& d : PositionDrops) {
        if (!d) continue;
        d->ClearOptions();
        d->AddOptions(DefaultOptions);
        d->AddOptions({ExtendedOptions.begin(),
                       ExtendedOptions.begin() + static_cast<std::ptrdiff_t>(named)});
        d->SetValue(0);
        d->RefreshLabel();
        Ref<PlayerPositionUI> self(this);
        Ref<Dropdown> drop = d;
        // Added after SetValue(0), so this handler does not run for the reset.
        d->onValueChanged.AddListener([self, drop](int index) {
            if (self && drop) self->OnPositionSelected(drop.get(), index);
        });
    }
}

std::vector<std::string> PlayerPositionUI::OptionsFor(const Dropdown* d) const {
    std::vector<std::string> options = AllOptions;
    for (const auto& [other, text] : SelectedPositions)
        if (other.raw() != d && IsNamed(text)) std::erase(options, text);
    return options;
}

void PlayerPositionUI::OnPositionSelected(Dropdown* changedDropdown, int selectedIndex) {
    const auto& changedOptions = changedDropdown->options();
    if (selectedIndex < 0 || selectedIndex >= static_cast<int>(changedOptions.size())) return;
    SelectedPositions[Ref<Dropdown>(changedDropdown)] =
        changedOptions[static_cast<size_t>(selectedIndex)];

    Ref<PlayerPositionUI> self(this);
    for (const Ref<Dropdown>& ref : PositionDrops) {
        Dropdown* d = ref.get();
        if (!d) continue;
        auto held = SelectedPositions.find(ref);
        const std::string current = held == SelectedPositions.end() ? std::string() : held->second;
        const std::vector<std::string> options = OptionsFor(d);
        d->ClearOptions();
        d->AddOptions(options);
        // Cleared before SetValue, or setting the value could run this method again from inside
        // its own loop.
        d->onValueChanged.RemoveAllListeners();
        // Found by text because its place moves: 二号位 goes from index 3 to 2 once another drop-down
        // takes 一号位. A drop-down without a recorded pick falls back to 0.
        const int at = IndexOf(options, current);
        d->SetValue(at < 0 ? 0 : at);
        d->RefreshLabel();
        d->onValueChanged.AddListener([self, ref](int index) {
            if (self && ref) self->OnPositionSelected(ref.get(), index);
            AudioManager::Get()->PlaySFX(kSelectionSound);
        });
    }
}

// Saved {3, 2} over 无, 随机, 一号位, 二号位, 三号位 replays as 二号位 and 一号位, but then the first list shows 二号位
// at 2, not 3. The search gives 三号位 and 一号位, whose lists show 3 and 2.
std::vector<std::string> PlayerPositionUI::FindSavedAssignment(
    const std::vector<std::string>& options, const std::vector<int>& savedIndexes, size_t drops) {
    std::vector<std::string> replay = Replay(options, savedIndexes, drops);
    if (options.empty() || GivesSaved(options, replay, savedIndexes)) return replay;
    std::vector<std::string> picks(drops);
    if (Search(options, savedIndexes, picks, 0)) return picks;
    return replay;
}

// Setting a value rebuilds the lists, so each pick is looked up in the drop-down's list of that
// moment. With picks 三号位 and 一号位, the first is set at index 4 and moves to 3 once 一号位 is taken.
void PlayerPositionUI::RestoreSelections(const std::vector<int>& savedIndexes) {
    const std::vector<std::string> picks =
        FindSavedAssignment(AllOptions, savedIndexes, PositionDrops.size());
    for (size_t i = 0; i < PositionDrops.size() && i < picks.size(); ++i) {
        Dropdown* d = PositionDrops[i].get();
        if (!d) continue;
        // Each pick is held by no other drop-down, so the current list offers it.
        const int at = IndexOf(d->options(), picks[i]);
        d->SetValue(at < 0 ? 0 : at);
    }
}
