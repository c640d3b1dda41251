/*
 * Adds a timed yield to the common building behaviour. Each tick credits the match's wood or meat,
 * announces the gain, and sends a pooled pop-up upwards that goes back to the pool when its move
 * ends. The amount is credited before the picture is handled, so the yield never depends on the
 * pop-up.
 */
#include "Unit/BarrackUnit.h"

#include "Manager/AudioManager.h"
#include "Manager/EventCenter.h"
#include "Manager/GameObjectPool.h"
#include "Manager/ResourcePopUp.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "platform/WorldText.h"

using namespace cf;

void BarrackUnit::Start() {
    StructureUnit::Start();
    CheckTimer = Time::time();
    // Counting from now makes the first yield wait a full interval instead of coming at once.
    ProductionTimer = Time::time();
    pool = GameObjectPool::Get();
}

void BarrackUnit::UpdateBehaviour() {
    StructureUnit::UpdateBehaviour();
    if (Time::time() - ProductionTimer < ProductionFrequency) return;
    // Returning before the timer restarts means an interval that ran out during construction pays
    // on the first update after completion.
    if (tag() != "BlueUnit" || !IsCompleted || IsDead) return;
    ProductionTimer = Time::time();
    Produce();
}

void BarrackUnit::Produce() {
    // An amount of 5 with 3 castles yields 15.
    const int amount = ProductionAmount * FindCastleCount();
    GameManager* gm = Manager();
    const bool wood = barrackType == BarrackType::Knight;
    const RecipePtr& prefab = wood ? woodImagePrefab : meatImagePrefab;
    // A template missing from the pool costs only the picture.
    SceneObject* popup = (pool && prefab) ? pool->GetFromPool(prefab->name()) : nullptr;
    if (wood) {
        gm->WoodAmount += amount;
        EventCenter::Instance().EventTrigger("WoodProduction", amount);
    } else {
        gm->MeatAmount += amount;
        EventCenter::Instance().EventTrigger("MeatProduction", amount);
    }
    BounceEffect();
    if (popup) {
        const Vector3 start = transform().position() + Vector3(0, 1, 0);
        popup->transform().SetPosition(start);
        // Clears any rotation left from an earlier use of the pooled object.
        popup->transform().SetEulerAngles({});
        if (auto* label = popup->FindInChildren<WorldText>())
            label->text = ResourcePopUp::Text(amount);
        // The move can outlast both the pop-up and this barrack, so the callback holds references
        // it can test instead of raw pointers.
        Ref<SceneObject> ref(popup);
        Ref<BarrackUnit> self(this);
        MoveTo(popup->transform(), start + Vector3(0, kPopUpRise, 0), kPopUpTime)
            ->WithEase(Ease::Linear)
            ->WhenDone([ref, self] {
                if (!ref) return;
                if (self) {
                    self->OnPopUpImage(ref.get());
                } else {
                    // With the barrack gone, the pop-up still has to go back, or the pool would
                    // lose it.
                    GameObjectPool::Get()->ReturnToPool(GameObjectPool::KeyOf(ref.get()),
                                                        ref.get());
                }
            });
    }
    // Raised after the amounts change, so listeners read the new totals.
    gm->onResourcesChanged.Invoke();
    AudioManager::Get()->PlaySFX(kProductionSound);
}

void BarrackUnit::UnselectedUnit() {
    StructureUnit::UnselectedUnit();
    if (GameManager* gm = GameManager::Get()) gm->CancleTraining();
}

void BarrackUnit::OnPopUpImage(SceneObject* image) {
    if (!image) return;
    GameObjectPool* p = pool ? pool.get() : GameObjectPool::Get();
    p->ReturnToPool(GameObjectPool::KeyOf(image), image);
}
