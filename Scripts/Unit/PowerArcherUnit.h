// The crossbow captain: at the clip's release frame (LaunchBigArrow) it looses a volley of big
// arrows, each at a different enemy entry within its engagement radius. A volley has from one up
// to maxArrowAmount - 1 arrows and never more than there are entries.
#pragma once

#include "Unit/HumanoidUnit.h"

class PowerArcherUnit : public HumanoidUnit {
public:
    // Bounds the size of a volley; at least 1.
    int maxArrowAmount = 1;

    void UpdateBehaviour() override;

    // The volley.
    void LaunchArrow();
    // The number of arrows for `candidates` entries: a draw from 1 up to but excluding
    // min(maxArrowAmount, candidates + 1), or 1 when that bound is 1.
    int DrawVolleySize(int candidates) const;
};
