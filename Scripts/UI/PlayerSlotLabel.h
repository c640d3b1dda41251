// The side name at the head of a row of the set-up screen's opponent column: the row's place in
// its column is its player slot, so rows made from one template still name their own side.
#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/ui/Text.h"

class PlayerSlotLabel : public cf::Component {
public:
    cf::Ref<cf::Text> label;

    // "蓝方", "红方", "黄方", "紫方" for slots 0 to 3; empty past them.
    static std::string SideName(int slot);
    static cf::Color SideColor(int slot);

protected:
    void Start() override;
};
