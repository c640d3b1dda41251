// A floating number over a unit that was hit, burned or healed: a pooled world text that pops
// up, rises and fades in three seconds, then goes back to the pool. Newer numbers draw over
// older ones through one shared sorting counter, so nothing searches for the topmost.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace cf {
class WorldText;
}

class DamageFontUI : public cf::Component {
public:
    // The drawing order the next number gets; shared by all numbers, runs 0..1000 and wraps.
    static int SortingOrder;

    cf::WorldText* DamageFont() const;

    // Shows `value` at `fontSize` in `color`, scattered up to `xOffset` sideways and one to two
    // units above `startPos`, and starts the pop-up.
    void SetFontValue(int value, int fontSize, cf::Vector2 startPos, cf::Color color,
                      float xOffset);

private:
    void PopupFont();
    void ReturnToPool();
};
