// The cell layout shared by the tile maps under it: a tile map uses the Grid on its own object
// or its nearest parent. Cells are cellSize apart from the grid's origin; z is unused.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace cf {

class Grid : public Component {
public:
    Vector3 cellSize{1, 1, 0};
};

}  // namespace cf
