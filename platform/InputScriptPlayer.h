// Plays an InputScript as the player: at the start of every step it injects that step's events,
// and the window's own pointer events are dropped for as long as it is installed, so what the
// game sees is the script alone, in a window as headless.
//
// Cost: one comparison a step between events.
#pragma once

#include "platform/EngineSystem.h"
#include "platform/InputScript.h"

namespace cf {

class InputScriptPlayer : public EngineSystem {
public:
    // Adds the player to the engine; install it before the first step so that step 1 is the
    // game's first.
    static InputScriptPlayer* Install(InputScript script);

    // Turns the player's own input off for the life of the engine (systems live as long).
    explicit InputScriptPlayer(InputScript script);

    void PollInput() override;

private:
    InputScript m_script;
};

}  // namespace cf
