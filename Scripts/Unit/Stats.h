// One statistic of a unit: a base value plus additive bonuses (level-ups, stances). Bonuses are
// kept as a list, not folded into the base, so a stance can take back exactly what it gave.
#pragma once

#include <vector>

class Stats {
public:
    int baseValue = 0;
    std::vector<int> modifiers;

    Stats() = default;
    explicit Stats(int base) : baseValue(base) {}

    int GetValue() const;
    void AddModifier(int value);
    // Removes the first bonus equal to `value`; nothing when there is none.
    void RemoveModifier(int value);
};
