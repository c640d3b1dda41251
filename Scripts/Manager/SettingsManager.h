// Carries the commander's set-up from the set-up scene into the match: opponents' difficulties,
// every side's start position, the starting amounts, and the spawning of each side's castle and
// starting units at match start. Created once and kept across every scene load.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Actions/MapSO.h"
#include "Manager/SingletonManager.h"
#include "platform/Recipe.h"

enum class EnemyType { None = 0, Easy = 1, Medium = 2, Hard = 3, Player = 4 };
enum class EnemyColor { Red = 0, Yellow = 1, Purple = 2 };

class SettingsManager : public SingletonManager<SettingsManager> {
public:
    static constexpr const char* kClassName = "SettingsManager";

    std::vector<EnemyType> enemyTypes{EnemyType::None, EnemyType::None, EnemyType::None};
    // Slot -> start position number, in the order the assignments were made.
    std::vector<std::pair<int, int>> finalAssignments;
    std::vector<cf::RecipePtr> blueArmy;
    std::vector<cf::RecipePtr> redArmy;
    std::vector<cf::RecipePtr> yellowArmy;
    std::vector<cf::RecipePtr> purpleArmy;
    std::vector<int> allPositions{1, 2, 3, 4};
    std::map<std::string, int> chineseToArabic{{"一", 1}, {"二", 2}, {"三", 3}, {"四", 4}};
    std::map<int, std::string> playerColors{{0, "Blue"}, {1, "Red"}, {2, "Yellow"}, {3, "Purple"}};

    int woodAmount() const { return m_woodAmount; }
    int meatAmount() const { return m_meatAmount; }
    int goldAmount() const { return m_goldAmount; }
    int unitAmount() const { return m_unitAmount; }
    // The map chosen on the set-up screen. Kept here as a shared record so that it stays
    // reachable after the set-up scene (and its chooser) is unloaded.
    const MapSOPtr& currentSelectedMap() const { return m_selectedMap; }
    void SetSelectedMap(MapSOPtr map) { m_selectedMap = std::move(map); }
    void SetAmounts(int wood, int meat, int gold, int units);

    void AssignOriginalPositions();
    void ResetEnemyTypes();

    template <class T>
    static void ShuffleList(std::vector<T>& list);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void SwitchEnemyType(int index);
    void SpawnUnitsWithColor(const std::string& color, cf::Vector2 position);
    void SpawnUnitsAroundCastle(cf::Vector2 center, const cf::RecipePtr& itemPrefab,
                                float angleStep, int index, float radius);

    int m_woodAmount = 0;
    int m_meatAmount = 0;
    int m_goldAmount = 0;
    int m_unitAmount = 0;
    MapSOPtr m_selectedMap;
    int m_sceneLoadedId = 0;
};

#include "platform/Random.h"

template <class T>
void SettingsManager::ShuffleList(std::vector<T>& list) {
    int n = static_cast<int>(list.size());
    while (n > 1) {
        int k = cf::Random::Range(0, n);
        --n;
        std::swap(list[static_cast<size_t>(k)], list[static_cast<size_t>(n)]);
    }
}
