#include "Serializable/SaveManager.h"

#include "Serializable/ISaveData.h"
#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/Files.h"

using namespace cf;

SavedDataRef::SavedDataRef(ISaveData* data)
    : m_owner(dynamic_cast<Component*>(data)), m_data(data) {}

ISaveData* SavedDataRef::get() const {
    return m_owner ? m_data : nullptr;
}

void SaveManager::Update() {
    if (!m_Started) StartSavedData();
}

void SaveManager::StartSavedData() {
    m_Started = true;
    dataHandler = DataHandler(Application::persistentDataPath(), "GameData");
    savedData = FindAllSavedData();
    LoadGame();
}

std::vector<SavedDataRef> SaveManager::FindAllSavedData() {
    std::vector<SavedDataRef> found;
    // Only components of this scene's objects take part; a participant that is not a component
    // could not be checked on use.
    for (ISaveData* data : Engine::Get().FindAllOfType<ISaveData>())
        if (dynamic_cast<Component*>(data)) found.emplace_back(data);
    return found;
}

void SaveManager::NewGame() {
    gameData = GameData{};
}

void SaveManager::LoadGame() {
    if (std::optional<GameData> loaded = dataHandler.Load())
        gameData = std::move(*loaded);
    else
        NewGame();
    for (const SavedDataRef& entry : savedData)
        if (ISaveData* data = entry.get()) data->LoadData(gameData);
}

void SaveManager::SaveGame() {
    // A press on the very first frame comes before the first frame step; loading first keeps
    // the widgets' untouched state from overwriting the saved choices.
    if (!m_Started) StartSavedData();
    for (const SavedDataRef& entry : savedData)
        if (ISaveData* data = entry.get()) data->SaveData(gameData);
    dataHandler.Save(gameData);
}
