// The map chooser of the set-up screen: a scrolling list with one entry per map, a preview of
// the clicked map, and confirm, which rebuilds the set-up screen's columns for it. It also
// carries the screen's share of the saved set-up: the map and both drop-down columns.
//
// currentSelectedMap follows clicks; the confirmed map (Maps[levelUI.MapIndex]) is the one the
// match loads, is saved and gives the start positions. Closing the chooser without confirming
// returns currentSelectedMap to it, so the two never name different maps outside the chooser.
#pragma once

#include <string>
#include <vector>

#include "Actions/MapSO.h"
#include "Serializable/GameData.h"
#include "Serializable/ISaveData.h"
#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Recipe.h"
#include "platform/Routine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class LevelUI;
class PlayerPositionUI;

class ChooseMapUI : public cf::Component, public ISaveData {
public:
    std::vector<MapSOPtr> Maps;
    cf::Ref<cf::Image> MapPreview;
    cf::Ref<cf::Text> MapName;
    cf::Ref<cf::Text> Description;
    cf::Ref<cf::SceneObject> MapScrollParent;
    cf::RecipePtr MapScroll;
    cf::Ref<LevelUI> levelUI;
    cf::Ref<PlayerPositionUI> positionUI;

    const MapSOPtr& currentSelectedMap() const { return m_currentSelectedMap; }

    void ConfirmChoice();
    void ApplyPositionUIUpdate();

    void LoadData(GameData gameData) override;
    void SaveData(GameData& gameData) override;

    // The map the set-up screen shows and the match loads.
    MapSOPtr ConfirmedMap() const;
    // Back to the confirmed map after the chooser was closed without confirming.
    void ReturnToConfirmedMap();
    // The text of a map's entry in the list: its name, three spaces, then "(2)" or "(2-P)".
    static std::string EntryText(const MapSO& map);

protected:
    void Start() override;

private:
    void GenerateMapScroll();
    void AssignMapInfo(cf::SpritePtr picture, const std::string& name,
                       const std::string& description, MapSOPtr map);
    void InitializeMapUI();
    void ApplyLevelUIUpdate();
    cf::Routine RefillGameConfigWithDelay(GameData gameData);
    int IndexOf(const MapSOPtr& map) const;

    void MarkEntries();

    MapSOPtr m_currentSelectedMap;
    // The list's buttons, one per entry of Maps (null where a map has none).
    std::vector<cf::Ref<cf::Button>> m_entries;
    // Set while rebuilt position drop-downs wait to be collected and initialised.
    bool m_awaitingPositions = false;
};
