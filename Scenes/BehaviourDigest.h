// A number that folds every unit's position and health together: the same build, seed and input
// per step give the same digest, so it shows that an optimisation, or a window run against a
// headless one, changed nothing in a match. The match benchmark and the program's --digest
// report both use it.
#pragma once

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

}  // namespace Scenes
