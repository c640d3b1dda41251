// The commander's last set-up choices, kept between runs in "saved.json": the chosen map, the four
// slider amounts and the selected entries of the opponent and position drop-downs. A plain record;
// DataHandler turns it into the file and back, and the set-up screens fill it and read it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class GameData {
public:
    // Both drop-down arrays are always written with this many elements.
    static constexpr int kDropValueCount = 10;

    // MapID of the chosen map; empty means none chosen yet.
    std::string selectedMapID;
    int32_t woodAmount = 12500;
    int32_t meatAmount = 12500;
    int32_t goldAmount = 12500;
    // Number of starting units.
    int32_t armyAmount = 6;
    // Element k (1 .. 9) is the selected index of the opponent drop-down in row k; element 0 is
    // always 0, the commander's own row being not stored.
    std::vector<int32_t> playerDropValues = std::vector<int32_t>(kDropValueCount, 0);
    // Element i is the selected index of the start-position drop-down of player slot i.
    std::vector<int32_t> positionDropValues = std::vector<int32_t>(kDropValueCount, 0);

    bool operator==(const GameData&) const = default;
};
