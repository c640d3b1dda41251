// Marks a slider object of a screen; it has no behaviour of its own.
#pragma once

#include "platform/Component.h"

class CustomSlider : public cf::Component {};
