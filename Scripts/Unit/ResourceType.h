// What a worker carries and what a castle collects; army only counts starting units on the
// set-up screen.
#pragma once

#include <cstdint>

enum class ResourceType : int32_t { wood = 0, meat = 1, gold = 2, crystal = 3, army = 4 };

namespace IUnit {
using ::ResourceType;
}
