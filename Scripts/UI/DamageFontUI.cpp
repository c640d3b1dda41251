#include "UI/DamageFontUI.h"

#include <algorithm>
#include <string>

#include "Manager/GameObjectPool.h"
#include "platform/Random.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "platform/WorldText.h"

using namespace cf;

int DamageFontUI::SortingOrder = 0;
std::deque<Ref<DamageFontUI>> DamageFontUI::s_showing;

SceneObject* DamageFontUI::FadedNumber() {
    // Numbers of an ended match read as gone.
    while (!s_showing.empty() && !s_showing.front()) s_showing.pop_front();
    if (s_showing.empty()) return nullptr;
    DamageFontUI* oldest = s_showing.front().get();
    if (Time::time() - oldest->m_shownAt < kInvisibleAfter) return nullptr;
    return oldest->sceneObject();
}

size_t DamageFontUI::OutCount() {
    return s_showing.size();
}

void DamageFontUI::StopShowing() {
    if (!m_showing) return;
    m_showing = false;
    // Numbers go back in about the order they came: the search ends near the front.
    auto it = std::find_if(s_showing.begin(), s_showing.end(),
                           [this](const Ref<DamageFontUI>& r) { return r.get() == this; });
    if (it != s_showing.end()) s_showing.erase(it);
}

void DamageFontUI::OnDestroy() {
    StopShowing();
}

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
    StopShowing();
    m_showing = true;
    m_shownAt = Time::time();
    s_showing.emplace_back(this);
    float x = startPos.x + Random::Cosmetic().Range(-xOffset, xOffset);
    float y = startPos.y + Random::Cosmetic().Range(1.f, 2.f);
    transform().SetPosition({x, y, 0.f});
    PopupFont();
}

void DamageFontUI::PopupFont() {
    // A copy taken again before its end still carries its last pop-up, the only motion a number
    // is given: end that one directly (a kill by target would search every tween there is).
    if (TweenPtr last = m_popup.lock()) last->Kill();
    Transform& t = transform();
    float scale = Random::Cosmetic().Range(1.2f, 1.4f);
    t.SetLocalScale({0, 0, 0});
    Vector3 risen = t.position() + Vector3(0, 1, 0);
    Ref<DamageFontUI> self(this);
    auto sequence = Tweens::MakeSequence();
    m_popup = sequence;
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
    StopShowing();
    GameObjectPool::Get()->ReturnToPool(GameObjectPool::KeyOf(sceneObject()), sceneObject());
}
