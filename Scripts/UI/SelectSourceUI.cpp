/*
 * Turns the slider's position into a rounded amount and moves it to and from one field of
 * GameData. AdjustResource and LoadData both set resourceAmount and then refresh the label, and
 * SaveData writes that value without reading the slider. FieldOf picks the field by resourceType;
 * for a type without one, loading and saving do nothing.
 */
#include "UI/SelectSourceUI.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/SceneObject.h"

using namespace cf;

namespace {

constexpr int kExactUpTo = 10;
constexpr int kStep = 50;

// Halves go to the even neighbour whatever the floating-point rounding mode says.
int RoundHalfToEven(float a) {
    const float below = std::floor(a);
    const float part = a - below;
    auto whole = static_cast<long long>(below);
    // 2.5 gives 2 and 3.5 gives 4. Because floor is used, this holds below zero too: -2.5 starts
    // from -3 and ends at -2.
    if (part > 0.5f || (part == 0.5f && whole % 2 != 0)) ++whole;
    return static_cast<int>(whole);
}

int Snap(int amount) {
    if (amount <= kExactUpTo) return amount;
    // 2080 becomes 2050, and 49 becomes 0.
    return amount - amount % kStep;
}

}  // namespace

Slider* SelectSourceUI::slider() const {
    return sceneObject() ? sceneObject()->FindInChildren<Slider>(true) : nullptr;
}

int SelectSourceUI::AmountAt(float v, int minAmount, int maxAmount) {
    // Each product is rounded to single precision on its own (no fused multiply-add), so the
    // amount does not depend on the compiler's choice of instructions.
    volatile float high = v * static_cast<float>(maxAmount);
    volatile float low = (1.f - v) * static_cast<float>(minAmount);
    const float a = high + low;
    return Snap(RoundHalfToEven(a));
}

// The bounds are sorted first, because std::clamp needs the lower one first and minAmount may be
// the larger.
int SelectSourceUI::Fit(int amount) const {
    const int lo = std::min(minAmount, maxAmount);
    const int hi = std::max(minAmount, maxAmount);
    return Snap(std::clamp(amount, lo, hi));
}

void SelectSourceUI::AdjustResource() {
    const Slider* s = slider();
    if (!s) return;
    resourceAmount = AmountAt(s->value(), minAmount, maxAmount);
    Show();
}

void SelectSourceUI::Show() {
    if (Text* label = ResourcesFont.get()) label->text = std::to_string(resourceAmount);
}

int32_t* SelectSourceUI::FieldOf(GameData& gameData) const {
    switch (resourceType) {
        case ResourceType::wood:
            return &gameData.woodAmount;
        case ResourceType::meat:
            return &gameData.meatAmount;
        case ResourceType::gold:
            return &gameData.goldAmount;
        case ResourceType::army:
            return &gameData.armyAmount;
        default:
            return nullptr;
    }
}

void SelectSourceUI::LoadData(GameData gameData) {
    const int32_t* field = FieldOf(gameData);
    if (!field) return;
    resourceAmount = Fit(*field);
    Show();
    // Equal bounds would divide by zero. With a range of 2000 to 10000, an amount of 2050 puts the
    // slider at 50 / 8000 = 0.00625, from which AmountAt gives 2050 again.
    if (Slider* s = slider(); s && maxAmount != minAmount)
        s->SetValue(static_cast<float>(resourceAmount - minAmount) /
                    static_cast<float>(maxAmount - minAmount));
}

void SelectSourceUI::SaveData(GameData& gameData) {
    if (int32_t* field = FieldOf(gameData)) *field = resourceAmount;
}
