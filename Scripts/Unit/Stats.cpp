/*
 * Sums the base and its bonuses afresh on each read, so adding or removing one needs no
 * recalculation step.
 */
#include "Unit/Stats.h"

#include <algorithm>

int Stats::GetValue() const {
    int value = baseValue;
    for (int m : modifiers) value += m;
    return value;
}

void Stats::AddModifier(int value) {
    modifiers.push_back(value);
}

void Stats::RemoveModifier(int value) {
    auto it = std::find(modifiers.begin(), modifiers.end(), value);
    if (it != modifiers.end()) modifiers.erase(it);
}
