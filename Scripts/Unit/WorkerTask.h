// What a worker is doing. The task only changes through WorkerUnit::UpdateWorkerTask.
#pragma once

#include <cstdint>

enum class WorkerTask : int32_t {
    None = 0,
    Building = 1,
    Chopping = 2,
    Killing = 3,
    Mining = 4,
    Trasporting = 5,
};
