// A busy match for the engine benchmarks: the largest map of the game with two armies of mixed
// unit types placed on its open ground and ordered to fight, plus an allocation counter (the bench
// program replaces the global operator new).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Object.h"

class Unit;

namespace BenchMatch {

// Once per program: unit types, maps, and the combat classes and effects when this build has them.
// Stops the program with the content fault on stderr.
void LoadContent();

struct Armies {
    std::vector<cf::Ref<Unit>> blue;
    std::vector<cf::Ref<Unit>> red;
};

// A fresh engine with the four-keeps match loaded and its first frames run (match start), then
// `units` units in two armies a few cells apart, each unit walking towards the other army and
// given an enemy as its target. `warmFrames` frames run after the orders, so the timed frames
// that follow show the march and the fight, not the start-up of every component.
Armies BuildMatch(int units, int warmFrames = 30);

// Scenes::BehaviourDigest of the blue army, then the red: the same build and seed give the same
// digest, and an engine change that keeps the game's behaviour keeps it too.
double Digest(const Armies& armies);

// Frames of 1/60 s.
void Frames(int n);

// Allocations (operator new calls) since the program started.
uint64_t AllocationCount();

}  // namespace BenchMatch
