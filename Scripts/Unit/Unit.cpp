#include "Unit/Unit.h"

#include <algorithm>

#include "Manager/AudioManager.h"
#include "Unit/UnitKind.h"
#include "Unit/UnitStats.h"
#include "Unit/VFX.h"
#include "platform/SceneObject.h"
#include "platform/Resources.h"
#include "platform/SpriteRenderer.h"

using namespace cf;

SpriteRenderer* Unit::sr() const {
    return sceneObject()->FindInChildren<SpriteRenderer>(true);
}

UnitStats* Unit::stats() const {
    return GetComponent<UnitStats>();
}

VFX* Unit::fx() const {
    return GetComponent<VFX>();
}

GameManager* Unit::Manager() {
    if (!m_GameManager) m_GameManager = GameManager::Get();
    return m_GameManager.get();
}

void Unit::OnEnable() {
    // Trees and sheep are resources, not combatants: they never join the registry. A unit that
    // is enabled again (a worker leaving a gold mine) is appended again.
    if (UnitKind::IsResourceTag(tag())) return;
    GameManager::Get()->RegisterUnit(this);
}

void Unit::Start() {
    m_GameManager = GameManager::Get();
    if (SpriteRenderer* r = sr()) originMaterial = r->material;
}

void Unit::Update() {
    UpdateBehaviour();
}

void Unit::SelectedUnit() {
    PlaySelectedSound();
    ShowHealthBar();
    if (SpriteRenderer* r = sr()) r->material = Resources::LoadMaterial(kOutlineMaterial);
}

void Unit::UnselectedUnit() {
    HideHealthBar();
    if (SpriteRenderer* r = sr()) r->material = originMaterial;
}

void Unit::Death() {
    IsDead = true;
    PlayDeathSound();
    GameManager* gm = Manager();
    gm->RemoveUnit(this);
    Ref<Unit> self(this);
    auto it = std::find(gm->SelectedUnits.begin(), gm->SelectedUnits.end(), self);
    if (it != gm->SelectedUnits.end()) gm->SelectedUnits.erase(it);
    if (HealthBar) HideHealthBar();
    // A unit that dies without a killing blow (water, a special attack) must not leave its level
    // floating over the corpse either.
    if (UnitStats* s = stats(); s && s->LevelUI) s->LevelUI->SetActive(false);
}

void Unit::PlayDeathSound() {
    if (DeathSound >= 0) AudioManager::Get()->PlaySFX(DeathSound);
}

void Unit::PlaySelectedSound() {
    if (SelectedSound >= 0) AudioManager::Get()->PlaySFX(SelectedSound);
}

void Unit::ShowHealthBar() {
    if (HealthBar) HealthBar->SetActive(true);
}

void Unit::HideHealthBar() {
    if (HealthBar) HealthBar->SetActive(false);
}

void Unit::DestroyUnit() {
    cf::Destroy(sceneObject());
}
