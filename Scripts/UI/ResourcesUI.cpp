#include "UI/ResourcesUI.h"

#include <cmath>
#include <memory>
#include <optional>

#include "Manager/GameManager.h"
#include "UI/AmountText.h"
#include "platform/Debug.h"
#include "platform/Tween.h"
#include "platform/ui/Text.h"

using namespace cf;

void ResourcesUI::Start() {
    m_GameManager = GameManager::Get();
    InitializeResourcesValue();
    if (m_GameManager)
        m_GameManager->onResourcesChanged.AddListener(this, [this] { ResourcesChange(); });
}

void ResourcesUI::InitializeResourcesValue() {
    GameManager* gm = m_GameManager.get();
    if (!gm) return;
    auto show = [](const Ref<Text>& text, int amount) {
        if (text) text->text = AmountText::Format(amount);
    };
    show(WoodAmount, gm->WoodAmount);
    show(GoldAmount, gm->GoldAmount);
    show(MeatAmount, gm->MeatAmount);
    show(CrystalAmount, gm->CrystalAmount);
}

void ResourcesUI::ResourcesChange() {
    GameManager* gm = m_GameManager.get();
    if (!gm) return;
    CountTo(WoodAmount.get(), gm->WoodAmount);
    CountTo(GoldAmount.get(), gm->GoldAmount);
    CountTo(MeatAmount.get(), gm->MeatAmount);
    CountTo(CrystalAmount.get(), gm->CrystalAmount);
}

void ResourcesUI::CountTo(Text* text, int amount) {
    if (!text) return;
    std::optional<int> shown = AmountText::Parse(text->text);
    if (!shown) {
        // Only this bar writes these texts; anything else there is a fault of the scene.
        Debug::LogError("ResourcesUI: " + text->sceneObject()->name() +
                        " does not show an amount: \"" + text->text + "\"");
        shown = 0;
    }
    // The start is the number shown when the count starts, as the player reads it.
    const float start = static_cast<float>(*shown);
    Ref<Text> target(text);
    auto value = std::make_shared<float>(start);
    Tweens::To([value] { return *value; },
               [value, target](float v) {
                   *value = v;
                   if (target) target->text = AmountText::Format(static_cast<int>(std::lround(v)));
               },
               static_cast<float>(amount), kCountDuration)
        ->WithEase(Ease::InQuad)
        ->SetTarget(text)
        // Floats above 2^24 are not whole numbers any more: the last step writes the amount itself.
        ->WhenDone([target, amount] {
            if (target) target->text = AmountText::Format(amount);
        });
}
