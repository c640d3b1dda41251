/*
 * Carries the chosen match settings across scene loads and turns them into armies on the selected
 * map. Slots are paired with position numbers and colours; each valid pair spawns its colour's
 * army, the first entry on the position and the others in a ring around it. One instance is kept
 * and listens for scene loads until it is destroyed.
 */
#include "Manager/SettingsManager.h"

#include <cmath>

#include "platform/Camera.h"
#include "platform/SceneLoader.h"

using namespace cf;

void SettingsManager::OnCreate() {
    SingletonManager<SettingsManager>::OnCreate();
    // A duplicate is on its way out: it must not be kept, nor hear any scene load.
    if (sceneObject()->IsPendingDestroy()) return;
    KeepAcrossScenes(sceneObject());
    Ref<SettingsManager> self(this);
    m_sceneLoadedId = SceneLoader::AddSceneLoaded([self](Scene scene) {
        if (self) self->OnSceneLoaded(scene);
    });
}

void SettingsManager::OnDestroy() {
    // An id of 0 means no listener was added, as for a duplicate that left OnCreate early.
    if (m_sceneLoadedId != 0) SceneLoader::RemoveSceneLoaded(m_sceneLoadedId);
    m_sceneLoadedId = 0;
}

void SettingsManager::SetAmounts(int wood, int meat, int gold, int units) {
    m_woodAmount = wood;
    m_meatAmount = meat;
    m_goldAmount = gold;
    m_unitAmount = units;
}

void SettingsManager::ResetEnemyTypes() {
    enemyTypes = {EnemyType::None, EnemyType::None, EnemyType::None};
}

void SettingsManager::SwitchEnemyType(int index) {
    if (index >= 0 && index <= 3) enemyTypes.push_back(static_cast<EnemyType>(index));
}

// Slots count from 0 but position numbers from 1. With four positions, slot 0 paired with 3 spawns
// at positions[2], while a number of 0 or 5, or a slot of 4, is skipped. A slot without a colour
// is skipped too.
void SettingsManager::AssignOriginalPositions() {
    if (!m_selectedMap) return;
    const auto& positions = m_selectedMap->PlayerPositions;
    const int count = static_cast<int>(positions.size());
    for (auto [slot, p] : finalAssignments) {
        if (p < 1 || p > count || slot < 0 || slot >= count) continue;
        auto colour = playerColors.find(slot);
        if (colour == playerColors.end()) continue;
        SpawnUnitsWithColor(colour->second, positions[static_cast<size_t>(p - 1)]);
    }
}

void SettingsManager::SpawnUnitsWithColor(const std::string& color, Vector2 position) {
    const std::vector<RecipePtr>* army = nullptr;
    if (color == "Blue") army = &blueArmy;
    if (color == "Red") army = &redArmy;
    if (color == "Yellow") army = &yellowArmy;
    if (color == "Purple") army = &purpleArmy;
    // An unknown colour or an empty army spawns nothing, which also makes entry 0 below valid to
    // read.
    if (!army || army->empty()) return;
    Clone((*army)[0], Vector3(position.x, position.y, 0));
    // The extra 1 is for entry 0, already placed at the centre. With 6 entries and a unit amount
    // of 4, take is 5 and m is 4, so entries 1 to 4 stand 90 degrees apart. When m is 0 the loop
    // never runs, and neither does the division by m.
    int take = std::min(static_cast<int>(army->size()), m_unitAmount + 1);
    int m = take - 1;
    for (int k = 1; k <= m; ++k)
        SpawnUnitsAroundCastle(position, (*army)[static_cast<size_t>(k)],
                               360.f / static_cast<float>(m), k - 1, 4.f);
    if (color == "Blue")
        if (Camera* cam = Camera::main())
            cam->transform().SetPosition(Vector3(position.x, position.y, -10.f));
}

void SettingsManager::SpawnUnitsAroundCastle(Vector2 center, const RecipePtr& itemPrefab,
                                             float angleStep, int index, float radius) {
    // Index 0 lies straight to the right of the centre and later ones follow counter-clockwise:
    // index 1 with a step of 90 and radius 4 lands 4 units above it.
    float angle = static_cast<float>(index) * angleStep * MathUtil::Deg2Rad;
    Clone(itemPrefab,
          Vector3(center.x + radius * std::cos(angle), center.y + radius * std::sin(angle), 0));
}
