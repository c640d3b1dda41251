#include "Unit/VFX.h"

#include "platform/GameObject.h"

void VFX::Injured() {
    if (BloodEffect) cf::Instantiate(BloodEffect, transform().position());
}
