// Carries the commander's set-up from the set-up scene into the match: opponents' difficulties,
// every side's start position, the starting amounts, and the spawning of each side's castle and
// starting units at match start. Created once and kept across every scene load.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Actions/MapSO.h"
#include "Manager/SingletonManager.h"
#include "platform/Recipe.h"
#include "platform/Routine.h"
#include "platform/SceneLoader.h"

class ChooseMapUI;
class SelectSourceUI;

enum class EnemyType { None = 0, Easy = 1, Medium = 2, Hard = 3, Player = 4 };
enum class EnemyColor { Red = 0, Yellow = 1, Purple = 2 };
enum class PlayerChoiceType { Quit = 0, Random = 1, Specific = 2 };

// What one slot's position drop-down says; Position only for Specific.
struct PlayerChoice {
    PlayerChoiceType Type;
    std::optional<int> Position;
};

class SettingsManager : public SingletonManager<SettingsManager> {
public:
    static constexpr const char* kClassName = "SettingsManager";

    // The set-up screen's widgets, bound again 0.1 s after every load of the set-up scene (the
    // old ones belonged to the previous copy of that scene).
    std::vector<cf::Ref<SelectSourceUI>> resourceUI;
    cf::SceneObject* playerDropParent() const { return m_playerDropParent.get(); }
    cf::SceneObject* posDropParent() const { return m_posDropParent.get(); }
    cf::Ref<cf::SceneObject> levelUI;
    cf::Ref<cf::SceneObject> errorPanel;
    cf::Ref<ChooseMapUI> chooseUI;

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

    // The set-up screen's enter-game checks (SettingsManagerSetUp.cpp).
    void ConfigEnemyInfo(bool& canEnterBattle);
    void RecordFinalResource();
    void ShowError(const std::string& log);

    template <class T>
    static void ShuffleList(std::vector<T>& list);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnSceneLoaded(cf::Scene scene);
    cf::Routine RefillInfo();
    bool IsAssignmentVaild(const std::vector<PlayerChoice>& playerChoices,
                           const std::vector<std::pair<int, int>>& finalAssignments);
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
    cf::Ref<cf::SceneObject> m_playerDropParent;
    cf::Ref<cf::SceneObject> m_posDropParent;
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
