// A number that folds every unit's position and health together: the same build, seed and input
// per step give the same digest, so it shows that an optimisation, or a window run against a
// headless one, changed nothing in a match. The match benchmark and the program's --digest
// report both use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Object.h"

class Unit;

namespace Scenes {

// The digest of these units in this order; a gone unit still takes its place in the order.
double BehaviourDigest(const std::vector<cf::Ref<Unit>>& units);

// One line for tests that drive the real program from outside:
//   digest <number, full precision> units <count> steps <steps run>
// over every unit of the scene, active or not, in creation order.
std::string BehaviourDigestLine();

// The whole simulation as one number, for the determinism checks (--digest-every): every
// unit's kind, place, health, target, walk, task, load and build progress, every commander's
// stores and training queue, the step count and the state of the game's random stream. Bits are
// hashed as they are, so any difference at all shows. The cosmetic stream stays out: it may
// differ between a window and a headless run without changing the match.
//
// Cost: one pass over the scene's units and managers; a copy of the random generator.
uint64_t SimulationDigest();

// "step <steps run> state <16 hex digits> units <count>"
std::string SimulationDigestLine();

}  // namespace Scenes
