// The set-up scene's keeper of the saved set-up. On its first frame step (after every component
// of the scene has run its start step, so the screens have built their widgets) it finds the
// scene's active ISaveData components, loads the record and hands it to each of them; SaveGame
// collects the record from them and writes it, before the screen changes scene.
//
// Lives in the set-up scene only: it is not kept across scene loads.
#pragma once

#include <vector>

#include "Manager/SingletonManager.h"
#include "Serializable/DataHandler.h"
#include "Serializable/GameData.h"
#include "platform/Object.h"

class ISaveData;

// One participant: its component, checked on use, and the component's ISaveData face.
class SavedDataRef {
public:
    explicit SavedDataRef(ISaveData* data);
    // Null once the component is gone.
    ISaveData* get() const;

private:
    cf::Ref<cf::Component> m_owner;
    ISaveData* m_data = nullptr;
};

class SaveManager : public SingletonManager<SaveManager> {
public:
    static constexpr const char* kClassName = "SaveManager";

    GameData gameData;
    std::vector<SavedDataRef> savedData;
    DataHandler dataHandler;

    // Loads the record (the defaults when there is none) and hands it to every participant.
    void LoadGame();
    // Collects the record from every participant, in list order, and writes it. Called before
    // the screen changes scene; before the first frame step it first loads as that step would.
    void SaveGame();

protected:
    void Update() override;

private:
    void StartSavedData();
    void NewGame();
    std::vector<SavedDataRef> FindAllSavedData();

    bool m_Started = false;
};
