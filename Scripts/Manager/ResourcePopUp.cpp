/*
 * Shows a short rising text from a pooled copy and builds the templates those copies are made
 * from. The two halves meet in the template's name, which is the pool key, and in the world text
 * under the copy's root, which Show fills in. A template therefore has to be registered with the
 * pool under its own name before Show can use it. The caller supplies the hand-back, so the copy
 * returns to the pool only if that callback puts it there.
 */
#include "Manager/ResourcePopUp.h"

#include <map>

#include "Manager/GameObjectPool.h"
#include "platform/SceneObject.h"
#include "platform/Resources.h"
#include "platform/SpriteRenderer.h"
#include "platform/Tween.h"
#include "platform/WorldText.h"

using namespace cf;

SceneObject* ResourcePopUp::Show(const RecipePtr& popupTemplate, const std::string& text,
                                Vector3 start, std::function<void(SceneObject*)> handBack) {
    if (!popupTemplate) return nullptr;
    SceneObject* popup = GameObjectPool::Get()->GetFromPool(popupTemplate->name());
    if (!popup) return nullptr;
    popup->transform().SetPosition(start);
    // A reused copy may still carry the rotation of its last use.
    popup->transform().SetEulerAngles({});
    if (auto* label = popup->FindInChildren<WorldText>()) label->text = text;
    Ref<SceneObject> ref(popup);
    // The target is worked out from the start point: a pop-up placed at y = 5 ends at y = 7 one
    // second later.
    MoveTo(popup->transform(), start + Vector3(0, kRise, 0), kDuration)
        ->WithEase(Ease::Linear)
        ->WhenDone([ref, handBack = std::move(handBack)] {
            if (ref && handBack) handBack(ref.get());
        });
    return popup;
}

std::string ResourcePopUp::Text(int amount) {
    return "+ " + std::to_string(amount);
}

RecipePtr ResourcePopUp::Template(ResourceType type) {
    struct Look {
        const char* name;
        const char* icon;
        Color color;
    };
    // Built once, on the first call. A type without an entry here gets no template, and Show then
    // skips the pop-up.
    static const std::map<ResourceType, Look> looks = {
        {ResourceType::wood, {"WoodCollection", "ui/icon_wood", {0.93f, 0.72f, 0.42f, 1}}},
        {ResourceType::meat, {"MeatCollection", "ui/icon_meat", {1.f, 0.56f, 0.52f, 1}}},
        {ResourceType::gold, {"GoldCollection", "ui/icon_gold", {1.f, 0.86f, 0.25f, 1}}},
        {ResourceType::crystal, {"CrystalCollection", "ui/icon_crystal", {0.6f, 0.88f, 1.f, 1}}},
    };
    auto look = looks.find(type);
    if (look == looks.end()) return nullptr;
    // The look is copied into the lambda, so the recipe does not depend on the iterator, which
    // ends with this call.
    return std::make_shared<Recipe>(look->second.name, [look = look->second](SceneObject& g) {
        // The icon sits left of the point, the amount reads on from it.
        SceneObject* icon = SceneObject::Create("Icon");
        icon->transform().SetParent(&g.transform(), false);
        icon->transform().SetLocalPosition({-0.3f, 0.f, 0.f});
        icon->transform().SetLocalScale({0.5f, 0.5f, 1.f});
        auto* sprite = icon->AddComponent<SpriteRenderer>();
        sprite->sprite = Resources::LoadSprite(look.icon);
        sprite->sortingLayerName = "Effects";
        SceneObject* label = SceneObject::Create("Amount");
        label->transform().SetParent(&g.transform(), false);
        // The amount is left unset here; Show finds this component through the root's children and
        // writes it for each use.
        auto* text = label->AddComponent<WorldText>();
        text->fontSize = 4.f;
        text->color = look.color;
        text->anchor = TextAlign::MiddleLeft;
        text->sortingOrder = 1;
    });
}
