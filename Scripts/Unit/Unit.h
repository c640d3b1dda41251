// Base of everything that can be selected, attacked or killed in a match: soldiers, workers,
// sheep, buildings, trees, gold mines. Registers with the match controller when enabled.
#pragma once

#include "platform/Component.h"

class GameManager;

class Unit : public cf::Component {
public:
    bool IsDead = false;

    virtual void SelectedUnit() {}
    virtual void UnselectedUnit() {}
    virtual void Death() { IsDead = true; }

protected:
    void OnEnable() override;
};
