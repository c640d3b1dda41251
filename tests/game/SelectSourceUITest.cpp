// A starting-amount selector: the slider's value to an amount (single precision, halves to
// even, multiples of 50 above 10), loading a saved amount (fitted to the selector first) and
// saving it back to the field of its type.
#include <gtest/gtest.h>

#include <string>

#include "Serializable/GameData.h"
#include "UI/SelectSourceUI.h"
#include "platform/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "support/EngineFixture.h"

using namespace cf;

namespace {

// AmountAt runs linearly from min to max, rounds, and cuts a result above 10 down to a multiple of
// 50. Slider 0.375 over 2000..30000 gives 2000 + 10500 = 12500. A minimum of 10 stays 10, while 11
// drops to 0.
TEST(SelectSourceAmount, SnapsToRoundAmounts) {
    struct Case {
        float v;
        int min, max;
        int amount;
    };
    // The rows over 0..10 pin the rounding: 2.5 goes to 2 and 7.5 to 8. 0.35f lies slightly below
    // 0.35, yet its single-precision product with 10 is exactly 3.5 and gives 4; in double
    // precision it would stay under 3.5 and give 3.
    const Case cases[] = {
        {0.5f, 2000, 10000, 6000}, {0.f, 2000, 10000, 2000},
        {1.f, 2000, 10000, 10000}, {0.f, 2075, 10000, 2050},
        {0.f, 2049, 10000, 2000},  {0.f, 2099, 9000, 2050},
        {0.25f, 0, 10, 2},         {0.75f, 0, 10, 8},
        {0.35f, 0, 10, 4},         {0.45f, 0, 10, 4},
        {0.f, 10, 100, 10},        {0.f, 11, 100, 0},
        {0.f, 60, 100, 50},        {0.375f, 2000, 30000, 12500},
        {0.6f, 0, 10, 6},          {0.5f, 0, 1, 0},
        {1.f, 0, 10, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectSourceUI::AmountAt(c.v, c.min, c.max), c.amount)
            << c.v << " over " << c.min << ".." << c.max;
}

class SelectSourceUITest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Canvas* canvas = Canvas::Create("Canvas");
        LayoutRect* row = LayoutRect::Create("Wood", canvas->rectTransform());
        slider = Slider::Create(row, "Slider");
        label = Text::Create(row, "Amount", "");
        selector = row->sceneObject()->AddComponent<SelectSourceUI>();
        selector->ResourcesFont = label;
        selector->minAmount = 2000;
        selector->maxAmount = 30000;
        // AdjustResource takes no value, so the float of the event is dropped. Without this
        // listener SetValue would move the slider and leave the amount and label as they were.
        slider->onValueChanged.AddPersistentListener([this](float) { selector->AdjustResource(); });
    }

    Slider* slider = nullptr;
    Text* label = nullptr;
    SelectSourceUI* selector = nullptr;
};

TEST_F(SelectSourceUITest, TheSliderSetsTheAmountAndItsLabel) {
    slider->SetValue(0.5f);
    EXPECT_EQ(selector->resourceAmount, 16000);
    EXPECT_EQ(label->text, "16000");
    slider->SetValue(0.001f);  // 2028: down to 2000
    EXPECT_EQ(label->text, "2000");
}

TEST_F(SelectSourceUITest, ALoadedAmountIsFittedBeforeItIsShown) {
    struct Case {
        int saved;
        int shown;
    };
    // Fitting limits the amount to 2000..30000 and snaps it: 99999 becomes 30000, -5 becomes 2000,
    // 29999 becomes 29950.
    const Case cases[] = {{12500, 12500}, {2075, 2050}, {99999, 30000}, {-5, 2000},
                          {30000, 30000}, {2000, 2000}, {29999, 29950}};
    for (const Case& c : cases) {
        GameData data;
        data.woodAmount = c.saved;
        selector->LoadData(data);
        EXPECT_EQ(selector->resourceAmount, c.shown) << c.saved;
        EXPECT_EQ(label->text, std::to_string(c.shown)) << c.saved;
        // The slider has to agree with the fitted amount, not the saved one: 12500 puts it at
        // 10500 / 28000 = 0.375.
        EXPECT_NEAR(slider->value(), (c.shown - 2000) / 28000.f, 1e-6f) << c.saved;
    }
}

TEST_F(SelectSourceUITest, LoadingWithTheSliderAlreadyThereStillShowsTheAmount) {
    // 50000 is fitted to 30000, which is slider position 1 again. The slider does not move, so the
    // label must be written without relying on a change of its value.
    slider->SetValue(1.f);
    label->text = "stale";
    GameData data;
    data.woodAmount = 50000;
    selector->LoadData(data);
    EXPECT_EQ(label->text, "30000");
}

TEST_F(SelectSourceUITest, SavesIntoTheFieldOfItsTypeOnly) {
    const ResourceType types[] = {ResourceType::wood, ResourceType::meat, ResourceType::gold,
                                  ResourceType::army, ResourceType::crystal};
    for (ResourceType type : types) {
        selector->resourceType = type;
        // 4242 is no multiple of 50 and equals no default of GameData, so it shows that saving
        // writes the amount unchanged and into one field.
        selector->resourceAmount = 4242;
        GameData data;
        selector->SaveData(data);
        EXPECT_EQ(data.woodAmount, type == ResourceType::wood ? 4242 : 12500);
        EXPECT_EQ(data.meatAmount, type == ResourceType::meat ? 4242 : 12500);
        EXPECT_EQ(data.goldAmount, type == ResourceType::gold ? 4242 : 12500);
        EXPECT_EQ(data.armyAmount, type == ResourceType::army ? 4242 : 6);
    }
    // A type without a field loads nothing either.
    selector->resourceType = ResourceType::crystal;
    // 7 lies outside the selector's range, so any fitting during the load would show up as well.
    selector->resourceAmount = 7;
    selector->LoadData(GameData{});
    EXPECT_EQ(selector->resourceAmount, 7);
}

}  // namespace
