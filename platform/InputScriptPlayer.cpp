#include "platform/InputScriptPlayer.h"

#include <memory>
#include <utility>

#include "platform/Engine.h"
#include "platform/Time.h"

namespace cf {

InputScriptPlayer* InputScriptPlayer::Install(InputScript script) {
    return Engine::Get().AddSystem(std::make_unique<InputScriptPlayer>(std::move(script)));
}

InputScriptPlayer::InputScriptPlayer(InputScript script) : m_script(std::move(script)) {
    Engine::Get().input().playerInput = false;
}

void InputScriptPlayer::PollInput() {
    // The engine counts the step before polling, so this is the step about to run.
    m_script.InjectUpTo(Time::frameCount());
}

}  // namespace cf
