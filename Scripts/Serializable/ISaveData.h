// A set-up screen component that takes part in the saved set-up: SaveManager hands it the record
// loaded at scene start and collects its state into the record before the scene changes.
// Implementers are components as well; SaveManager finds them among the scene's active components.
#pragma once

#include "Serializable/GameData.h"

class ISaveData {
public:
    virtual ~ISaveData() = default;

    // Copies the record's values into the component's widgets.
    virtual void LoadData(GameData gameData) = 0;
    // Copies the widgets' state into the record; the callee may replace the record or its arrays.
    virtual void SaveData(GameData& gameData) = 0;
};
