// What a worker carries and what a castle collects.
#pragma once

enum class ResourceType { wood = 0, meat = 1, gold = 2, crystal = 3, army = 4 };
