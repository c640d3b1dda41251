/*
 * Fills the map list, tracks the clicked map apart from the confirmed one, and passes the choice
 * on to LevelUI and PlayerPositionUI. A confirm or a load goes through ApplyLevelUIUpdate, where
 * LevelUI rebuilds its drop-down rows; a frame later LevelUI calls ApplyPositionUIUpdate, which
 * collects the new rows. m_awaitingPositions is set across that gap, and a load waits on it before
 * writing saved values into the rows. SaveData reads the same rows back.
 */
#include "UI/ChooseMapUI.h"

#include <algorithm>

#include "UI/LevelUI.h"
#include "UI/PlayerPositionUI.h"
#include "UI/SetUpWidgets.h"
#include "platform/Debug.h"
#include "platform/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"

using namespace cf;

namespace {

// The positions are applied only after the drop-downs were collected and initialised.
constexpr float kRefillDelay = 0.05f;

// An index the saved array does not hold counts as 0, and so does a negative one.
template <class Values>
int SavedAt(const Values& values, size_t k) {
    // With saved values {0, 3, -1}, k = 1 gives 3, while k = 2 and k = 5 both give 0.
    if (k >= values.size()) return 0;
    return std::max(0, static_cast<int>(values[k]));
}

}  // namespace

std::string ChooseMapUI::EntryText(const MapSO& map) {
    // A map for 4 players ends in "(2-4)"; one for 2 or fewer ends in "(2)".
    const int players = map.PlayerCount();
    return map.MapName + "   " + (players > 2 ? "(2-" + std::to_string(players) + ")" : "(2)");
}

void ChooseMapUI::Start() {
    GenerateMapScroll();
}

void ChooseMapUI::GenerateMapScroll() {
    SceneObject* parent = MapScrollParent.get();
    if (!parent) return;
    for (SceneObject* child : SetUpWidgets::LiveChildren(parent)) Destroy(child);
    // The click handlers hold this Ref instead of a bare pointer, so a click that comes after the
    // chooser is gone finds it null and does nothing.
    Ref<ChooseMapUI> self(this);
    m_entries.clear();
    for (const MapSOPtr& map : Maps) {
        // The slot is added before anything can skip the map, so m_entries[i] always belongs to
        // Maps[i]. MarkEntries pairs the two by index and would colour the wrong button if a null
        // map left no slot.
        m_entries.emplace_back(nullptr);
        if (!map) continue;
        SceneObject* entry = Clone(MapScroll, &parent->transform());
        if (!entry) continue;
        if (Text* label = entry->FindInChildren<Text>(true)) label->text = EntryText(*map);
        // The entry's small picture, when the template has one besides its button.
        for (Image* image : entry->FindAllInChildren<Image>(true))
            if (image->sceneObject() != entry) image->sprite = map->MapImage;
        auto* button = entry->FindInChildren<Button>(true);
        m_entries.back() = button;
        if (button)
            button->onClick.AddListener([self, map] {
                if (self) self->AssignMapInfo(map->MapImage, map->MapName, map->Description, map);
            });
    }
    MarkEntries();
}

// Puts a map on preview and re-marks the list. MapIndex is not touched, so the confirmed map
// stands until ConfirmChoice.
void ChooseMapUI::AssignMapInfo(SpritePtr picture, const std::string& name,
                                const std::string& description, MapSOPtr map) {
    if (Image* preview = MapPreview.get()) preview->sprite = std::move(picture);
    if (Text* text = MapName.get()) text->text = name;
    if (Text* text = Description.get()) text->text = description;
    m_currentSelectedMap = std::move(map);
    MarkEntries();
}

// The entry of the map on preview stands out; the others are dimmed.
void ChooseMapUI::MarkEntries() {
    constexpr Color kChosen{1.f, 1.f, 1.f, 1.f};
    constexpr Color kOther{0.72f, 0.72f, 0.72f, 1.f};
    for (size_t i = 0; i < m_entries.size() && i < Maps.size(); ++i)
        if (Button* button = m_entries[i].get())
            button->color = Maps[i] == m_currentSelectedMap ? kChosen : kOther;
}

// A selection that is not in Maps gives -1 from IndexOf, which becomes index 0. With no selection
// at all the rebuild is skipped, but the chooser still closes.
void ChooseMapUI::ConfirmChoice() {
    // MapIndex first: closing the chooser returns it to the confirmed map.
    if (LevelUI* level = levelUI.get())
        level->MapIndex = std::max(0, IndexOf(m_currentSelectedMap));
    ApplyLevelUIUpdate();
    if (LevelUI* level = levelUI.get()) level->CloseMapChooseUI();
}

void ChooseMapUI::ApplyLevelUIUpdate() {
    LevelUI* level = levelUI.get();
    if (!level || !m_currentSelectedMap) return;
    level->UpdateMapPreview(m_currentSelectedMap->MapImage, m_currentSelectedMap->MapName);
    // Raised before the rebuild is started, so a refill never sees old rows as ready;
    // ApplyPositionUIUpdate lowers it.
    m_awaitingPositions = true;
    level->UpdateDropDownScroll(m_currentSelectedMap->PlayerCount());
}

void ChooseMapUI::InitializeMapUI() {
    if (!m_currentSelectedMap) return;
    AssignMapInfo(m_currentSelectedMap->MapImage, m_currentSelectedMap->MapName,
                  m_currentSelectedMap->Description, m_currentSelectedMap);
    ApplyLevelUIUpdate();
}

void ChooseMapUI::ApplyPositionUIUpdate() {
    PlayerPositionUI* positions = positionUI.get();
    LevelUI* level = levelUI.get();
    if (!positions || !level || !m_currentSelectedMap) return;
    // The stored drop-downs belong to rows the rebuild destroyed, so they are dropped before the
    // new ones are collected in row order.
    positions->PositionDrops.clear();
    for (SceneObject* row : SetUpWidgets::LiveChildren(level->PositionDropParent.get()))
        if (auto* drop = row->FindInChildren<Dropdown>(true))
            positions->PositionDrops.emplace_back(drop);
    positions->InitializeDropdown(m_currentSelectedMap->PlayerCount());
    // Lowered last: it releases RefillGameConfigWithDelay, whose values must land after the
    // initialisation above.
    m_awaitingPositions = false;
}

// Returns -1 for a map that is not in Maps; both callers raise that to 0 before storing it as
// MapIndex.
int ChooseMapUI::IndexOf(const MapSOPtr& map) const {
    auto it = std::find(Maps.begin(), Maps.end(), map);
    return it == Maps.end() ? -1 : static_cast<int>(it - Maps.begin());
}

// Without a LevelUI index 0 counts as confirmed. An index outside Maps, such as 3 with three maps,
// falls back to the map on preview.
MapSOPtr ChooseMapUI::ConfirmedMap() const {
    const LevelUI* level = levelUI.get();
    const int index = level ? level->MapIndex : 0;
    if (index >= 0 && index < static_cast<int>(Maps.size()))
        return Maps[static_cast<size_t>(index)];
    return m_currentSelectedMap;
}

void ChooseMapUI::ReturnToConfirmedMap() {
    MapSOPtr confirmed = ConfirmedMap();
    if (!confirmed || confirmed == m_currentSelectedMap) return;
    AssignMapInfo(confirmed->MapImage, confirmed->MapName, confirmed->Description, confirmed);
}

// No saved ID selects the first map. An ID that matches no map keeps the current selection and
// takes the first map just when there is none. With no maps at all, nothing is restored.
void ChooseMapUI::LoadData(GameData gameData) {
    if (Maps.empty()) return;
    if (gameData.selectedMapID.empty()) {
        m_currentSelectedMap = Maps.front();
    } else {
        auto match = std::find_if(Maps.begin(), Maps.end(), [&](const MapSOPtr& m) {
            return m && m->MapID == gameData.selectedMapID;
        });
        if (match != Maps.end())
            m_currentSelectedMap = *match;
        else if (!m_currentSelectedMap)
            m_currentSelectedMap = Maps.front();
    }
    if (LevelUI* level = levelUI.get())
        level->MapIndex = std::max(0, IndexOf(m_currentSelectedMap));
    // Comes before the refill is started, because it begins the row rebuild and raises the flag
    // the refill waits on.
    InitializeMapUI();
    // The routine takes the data by value, as it goes on running after LoadData has returned.
    StartRoutine(RefillGameConfigWithDelay(std::move(gameData)));
}

Routine ChooseMapUI::RefillGameConfigWithDelay(GameData gameData) {
    co_await WaitSeconds(kRefillDelay);
    // A slow first frame can let the delay run out before the rebuilt drop-downs were
    // initialised, which would reset them after this: wait for that as well.
    co_await WaitUntil([this] { return !m_awaitingPositions; });
    if (LevelUI* level = levelUI.get()) {
        // Row 0 is passed over here, in SaveData and in LevelUI's rebuild alike, so slot k of the
        // save always matches row k.
        const auto rows = SetUpWidgets::LiveChildren(level->PlayerDropParent.get());
        for (size_t k = 1; k < rows.size(); ++k)
            if (auto* drop = rows[k]->FindInChildren<Dropdown>(true))
                drop->SetValue(SavedAt(gameData.playerDropValues, k));
        std::vector<int> positions;
        const auto positionRows = SetUpWidgets::LiveChildren(level->PositionDropParent.get());
        for (size_t i = 0; i < positionRows.size(); ++i)
            positions.push_back(SavedAt(gameData.positionDropValues, i));
        if (PlayerPositionUI* ui = positionUI.get()) ui->RestoreSelections(positions);
    }
    sceneObject()->SetActive(false);
}

// Saves the confirmed map, not one that is merely on preview, and ten slots per column. Slots
// without a row or drop-down stay 0, and rows past the tenth are not stored. For three players,
// player slots 1 and 2 and position slots 0 to 2 are filled.
void ChooseMapUI::SaveData(GameData& gameData) {
    Debug::Log("Save map info");
    const MapSOPtr map = ConfirmedMap();
    gameData.selectedMapID = map ? map->MapID : std::string();
    constexpr size_t kStored = 10;
    gameData.playerDropValues.assign(kStored, 0);
    gameData.positionDropValues.assign(kStored, 0);
    LevelUI* level = levelUI.get();
    if (!level) return;
    const auto rows = SetUpWidgets::LiveChildren(level->PlayerDropParent.get());
    for (size_t k = 1; k < rows.size() && k < kStored; ++k)
        if (auto* drop = rows[k]->FindInChildren<Dropdown>(true))
            gameData.playerDropValues[k] = drop->value();
    const auto positionRows = SetUpWidgets::LiveChildren(level->PositionDropParent.get());
    for (size_t i = 0; i < positionRows.size() && i < kStored; ++i)
        if (auto* drop = positionRows[i]->FindInChildren<Dropdown>(true))
            gameData.positionDropValues[i] = drop->value();
}
