#include "UI/DamageFontUI.h"

#include <string>

#include "Manager/GameObjectPool.h"
#include "platform/SceneObject.h"
#include "platform/Random.h"
#include "platform/Tween.h"
#include "platform/WorldText.h"

using namespace cf;

int DamageFontUI::SortingOrder = 0;

WorldText* DamageFontUI::DamageFont() const {
    return GetComponent<WorldText>();
}

void DamageFontUI::SetFontValue(int value, int fontSize, Vector2 startPos, Color color,
                                float xOffset) {
    if (WorldText* text = DamageFont()) {
        text->text = std::to_string(value);
        text->fontSize = static_cast<float>(fontSize);
        text->color = color;
        text->sortingOrder = SortingOrder;
    }
    SortingOrder = SortingOrder >= 1000 ? 0 : SortingOrder + 1;
    float x = startPos.x + Random::Cosmetic().Range(-xOffset, xOffset);
    float y = startPos.y + Random::Cosmetic().Range(1.f, 2.f);
    transform().SetPosition({x, y, 0.f});
    PopupFont();
}

void DamageFontUI::PopupFont() {
    // A copy back from the pool may still carry last time's motion.
    Tweens::Kill(sceneObject());
    Transform& t = transform();
    float scale = Random::Cosmetic().Range(1.2f, 1.4f);
    t.SetLocalScale({0, 0, 0});
    Vector3 risen = t.position() + Vector3(0, 1, 0);
    Ref<DamageFontUI> self(this);
    auto sequence = Tweens::MakeSequence();
    sequence->Append(ScaleTo(t, scale, 1.f));
    sequence->Append(MoveTo(t, risen, 1.f)->WithEase(Ease::InQuad));
    if (WorldText* text = DamageFont()) sequence->Join(FadeTo(text, 0.f, 2.f));
    sequence->WithEase(Ease::OutBack);
    sequence->SetTarget(sceneObject());
    sequence->WhenDone([self] {
        if (self) self->ReturnToPool();
    });
}

void DamageFontUI::ReturnToPool() {
    GameObjectPool::Get()->ReturnToPool(GameObjectPool::KeyOf(sceneObject()), sceneObject());
}
