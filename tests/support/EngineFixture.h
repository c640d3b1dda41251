// A fresh engine for every test: no objects, time 0, seed 0, empty log.
#pragma once

#include <gtest/gtest.h>

#include "platform/Engine.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { cf::Engine::Reset(); }
    void TearDown() override { cf::Engine::Reset(); }
    static cf::Engine& engine() { return cf::Engine::Get(); }
    // Frames of 1/50 s, the physics step, unless told otherwise.
    static void Frames(int n, float dt = 0.02f) { cf::Engine::Get().RunFrames(n, dt); }
};
