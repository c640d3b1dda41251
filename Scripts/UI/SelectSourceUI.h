// One starting-amount selector of the set-up screen (wood, meat, gold or the number of starting
// units): a slider between minAmount and maxAmount whose label shows the amount, snapped to
// round figures. Amounts of 10 or less stay exact; larger ones snap down to multiples of 50.
#pragma once

#include "Serializable/ISaveData.h"
#include "Unit/ResourceType.h"
#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

class SelectSourceUI : public cf::Component, public ISaveData {
public:
    cf::Ref<cf::Text> ResourcesFont;
    int minAmount = 2000;
    int maxAmount = 10000;
    ResourceType resourceType = ResourceType::wood;
    int resourceAmount = 0;

    // The first slider among the component's descendants.
    cf::Slider* slider() const;

    // Runs on every change of the slider's value.
    void AdjustResource();

    // A loaded amount is first fitted to this selector (Fit), so the label never shows an amount
    // the slider cannot stand for, and the slider is moved to it.
    void LoadData(GameData gameData) override;
    void SaveData(GameData& gameData) override;

    // The amount a slider value v (0 to 1) stands for: computed in single precision, rounded
    // half to even, then above 10 snapped down to a multiple of 50.
    static int AmountAt(float v, int minAmount, int maxAmount);
    // The amount the selector can show nearest below or at `amount`: clamped to the range and
    // snapped by the same rule.
    int Fit(int amount) const;

private:
    void Show();
    int32_t* FieldOf(GameData& gameData) const;
};
