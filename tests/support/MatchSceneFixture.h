// A test that plays the real match scenes: the scene list from the content, a fresh event
// centre and unit catalog on each side of the test, and a player's tap.
#pragma once

#include <string>

#include "Manager/EventCenter.h"
#include "Scenes/SceneRegistry.h"
#include "Unit/UnitCatalog.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "support/EngineFixture.h"

class MatchSceneTest : public EngineTest {
protected:
    static constexpr float kStep = 1.f / 60.f;

    void SetUp() override {
        EngineTest::SetUp();
        EventCenter::Instance().Clear();
        UnitCatalog::Clear();
        std::string error;
        ASSERT_TRUE(Scenes::RegisterAllScenes(&error)) << error;
    }
    void TearDown() override {
        EventCenter::Instance().Clear();
        UnitCatalog::Clear();
        EngineTest::TearDown();
    }

    // Press and release at a screen point, a frame each, as a mouse click arrives.
    static void Tap(cf::Vector2 screen) {
        cf::Input::InjectMouseMove(screen);
        cf::Input::InjectMouseButton(0, true, screen);
        Frames(1, kStep);
        cf::Input::InjectMouseButton(0, false, screen);
        Frames(1, kStep);
    }
    static cf::Vector2 Center(const cf::Rect& r) { return {r.x + r.w * 0.5f, r.y + r.h * 0.5f}; }
};
