#include "Unit/VFX.h"

#include "platform/SceneObject.h"

void VFX::Injured() {
    if (BloodEffect) cf::Clone(BloodEffect, transform().position());
}
