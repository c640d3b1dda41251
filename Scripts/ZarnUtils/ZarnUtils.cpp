/*
 * Answers questions about the pointer, free tiles, training time and build speed from the engine's
 * current state, and stores nothing between calls. Each pointer query asks TouchMode first, which
 * also guarantees that a touch with index 0 exists before it is read. GetPlacementPosition builds
 * on GetPointerPositoin and converts its screen position through the main camera.
 */
#include "ZarnUtils/ZarnUtils.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Manager/TilemapManager.h"
#include "Unit/Unit.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/ui/UI.h"

using namespace cf;

namespace {
constexpr int kPrimaryButton = 0;
}

bool ZarnUtils::TouchMode() {
    return Input::fingerCount() > 0;
}

bool ZarnUtils::IsPointerOverUIElement() {
    if (TouchMode()) return !UI::RaycastAll(Input::TouchAt(0).position).empty();
    return UI::IsPointerOverUIElement();
}

bool ZarnUtils::IsPointerDown() {
    if (TouchMode()) return Input::TouchAt(0).phase == FingerPhase::Began;
    return Input::MousePressed(kPrimaryButton);
}

bool ZarnUtils::IsPointerPress() {
    if (TouchMode()) return Input::TouchAt(0).phase == FingerPhase::Moved;
    return Input::MouseHeld(kPrimaryButton);
}

bool ZarnUtils::IsPointerUp() {
    if (TouchMode()) return Input::TouchAt(0).phase == FingerPhase::Ended;
    return Input::MouseReleased(kPrimaryButton);
}

Vector3 ZarnUtils::GetPointerPositoin() {
    if (TouchMode()) {
        const Vector2 t = Input::TouchAt(0).position;
        return {t.x, t.y, 0.f};
    }
    return Input::pointerPosition();
}

Vector3 ZarnUtils::GetPlacementPosition() {
    bool held = false;
    if (TouchMode()) {
        const FingerPhase phase = Input::TouchAt(0).phase;
        // Began and a resting finger count as held here, unlike in IsPointerPress, which accepts
        // Moved alone.
        held = phase != FingerPhase::Ended && phase != FingerPhase::Canceled;
    } else {
        held = Input::MouseHeld(kPrimaryButton);
    }
    Camera* cam = Camera::main();
    // A caller cannot tell this zero result from a pointer held exactly over the world origin.
    if (!held || !cam) return {};
    Vector3 p = cam->ScreenToWorldPoint(GetPointerPositoin());
    p.z = 0.f;
    return p;
}

Vector2 ZarnUtils::MoveToVaildPosition(Vector2 origin) {
    TilemapManager* tilemap = TilemapManager::Get();
    if (!tilemap) return {};
    std::vector<Vector2> candidates;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            if (dx == 0 && dy == 0) continue;
            // nearbyint under the default rounding mode: halves go to the even neighbour.
            const float cx = std::nearbyint(origin.x + static_cast<float>(dx));
            const float cy = std::nearbyint(origin.y + static_cast<float>(dy));
            if (tilemap->CanWalkAtTile({static_cast<int>(cx), static_cast<int>(cy), 0}))
                candidates.emplace_back(cx, cy);
        }
    // Returning before the draw leaves the random stream where it was when no tile is walkable.
    if (candidates.empty()) return {};
    return candidates[static_cast<size_t>(Random::Range(0, static_cast<int>(candidates.size())))];
}

// The first barrack adds nothing, so k counts the extra ones. With times 30 and 10, one barrack
// gives 20 / 1 + 10 = 30; two give 20 / 1.45 + 10 = 23.79, so 24; twelve or more give k = 11 and
// about 14.5, so 15.
int ZarnUtils::ComputeTrainingTime(int barrackCount, float maxTime, float minTime) {
    const int n = std::min(barrackCount, 12);
    const int k = n <= 1 ? 0 : n - 1;
    const float t = (maxTime - minTime) / (1.f + a * std::pow(static_cast<float>(k), p)) + minTime;
    return static_cast<int>(std::ceil(t));
}

float ZarnUtils::GetAccelerateBuildingParemter(const Unit& unit, EnemyType type) {
    // The tag is tested before the type, so a commander's unit gets 1 whatever type is passed.
    if (unit.HasTag("BlueUnit")) return 1.f;
    switch (type) {
        case EnemyType::Easy:
            return 0.75f;
        case EnemyType::Medium:
            return 1.25f;
        case EnemyType::Hard:
            return 2.f;
        default:
            return 1.f;
    }
}
