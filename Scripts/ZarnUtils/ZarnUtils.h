// Static helpers shared by the game. The pointer operations give one view of the primary
// pointer for mouse and touch screens: with at least one touch down this frame they follow the
// first touch only, else the mouse's left button. With neither, every query answers false and the
// position is the last mouse position.
#pragma once

#include "Manager/SettingsManager.h"
#include "platform/Math.h"

class Unit;

class ZarnUtils {
public:
    // Constants of the training-time formula.
    static constexpr float a = 0.45f;
    static constexpr float p = 0.85f;

    // Touch: a UI raycast at the first touch hits an element. Mouse: the UI reports the mouse
    // over one of its elements.
    static bool IsPointerOverUIElement();
    // Touch: the first touch began this frame. Mouse: the left button went down this frame.
    static bool IsPointerDown();
    // Touch: the first touch moved this frame (a finger resting still is not held). Mouse: the
    // left button is held.
    static bool IsPointerPress();
    // Touch: the first touch ended this frame (a cancelled touch is not). Mouse: the left button
    // went up this frame.
    static bool IsPointerUp();
    // The first touch's screen position with z 0, else the mouse's screen position.
    static cf::Vector3 GetPointerPositoin();

    // Where a held primary pointer (mouse button or first finger, resting or moving) is, in
    // world coordinates of the main camera; (0, 0, 0) when nothing is held or there is no camera.
    static cf::Vector3 GetPlacementPosition();
    // A walkable cell in the 5 x 5 square around origin (origin's own cell left out), drawn
    // uniformly from the game's random stream; (0, 0) when there is none. Coordinates are
    // rounded half to even, and the cell's lower-left corner is returned, not its centre.
    static cf::Vector2 MoveToVaildPosition(cf::Vector2 origin);

    // Seconds an order takes with `barrackCount` of the commander's barracks: maxTime with one
    // barrack or none, falling towards minTime as more stand (capped at 12), in single precision
    // and rounded up to whole seconds.
    static int ComputeTrainingTime(int barrackCount, float maxTime, float minTime);

    // How fast an opponent of this difficulty builds: 1 for the commander's units ("BlueUnit")
    // and for any type outside Easy .. Hard, else 0.75 (Easy), 1.25 (Medium), 2 (Hard).
    static float GetAccelerateBuildingParemter(const Unit& unit, EnemyType type);

private:
    static bool TouchMode();
};
