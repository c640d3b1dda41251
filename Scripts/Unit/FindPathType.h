// How a walker says it finds its way. Only recorded: every walk uses the grid search.
#pragma once

#include <cstdint>

enum class FindPathType : int32_t { A_Star = 0, Direct = 1 };
