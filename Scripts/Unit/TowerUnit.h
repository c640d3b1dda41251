// Marks the unit that stands on a finished building (an archer on a tower). It is part of the
// building, so a tap never selects it and a rectangle never takes it; buildings and it are
// reached by their collider's edge.
#pragma once

#include "platform/Component.h"

class TowerUnit : public cf::Component {};
