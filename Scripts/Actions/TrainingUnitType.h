// Which picture a training order's queue slot shows.
#pragma once

#include <cstdint>

enum class TrainingUnitType : int32_t {
    Warrior = 0,
    Archer = 1,
    Worker = 2,
    Torch = 3,
    Demolisher = 4,
    Barrel = 5,
    Lancer = 6,
    Goblin = 7,
    PowerWarrior = 8,
    PowerArcher = 9,
    Monk = 10,
    Shaman = 11,
};
