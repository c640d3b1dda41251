/*
 * Names and colours a row once, in Start, from its place among its parent's live children. Rows
 * still waiting to be destroyed are not counted, so the first new row of a rebuilt column is slot
 * 0. A slot outside the two tables gets an empty name and white.
 */
#include "UI/PlayerSlotLabel.h"

#include <array>

#include "UI/SetUpWidgets.h"
#include "platform/SceneObject.h"

using namespace cf;

namespace {
// kNames and kColors are both indexed by slot, so their orders must match.
constexpr std::array<const char*, 4> kNames{"蓝方", "红方", "黄方", "紫方"};
constexpr std::array<Color, 4> kColors{
    Color{0.33f, 0.6f, 1.f, 1.f}, Color{0.95f, 0.36f, 0.32f, 1.f}, Color{0.98f, 0.84f, 0.3f, 1.f},
    Color{0.76f, 0.5f, 0.96f, 1.f}};
}  // namespace

std::string PlayerSlotLabel::SideName(int slot) {
    return slot >= 0 && slot < static_cast<int>(kNames.size()) ? kNames[static_cast<size_t>(slot)]
                                                               : "";
}

Color PlayerSlotLabel::SideColor(int slot) {
    return slot >= 0 && slot < static_cast<int>(kColors.size()) ? kColors[static_cast<size_t>(slot)]
                                                                : Color::White();
}

void PlayerSlotLabel::Start() {
    Text* text = label.get();
    SceneObject* row = sceneObject();
    if (!text || !row->parent()) return;
    const auto rows = SetUpWidgets::LiveChildren(row->parent());
    int slot = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == row) slot = static_cast<int>(i);
    text->text = SideName(slot);
    text->color = SideColor(slot);
}
