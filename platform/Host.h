// The host libraries as a whole. Their parts start with the services that use them (the render
// system opens video, Audio the sound device, fonts the text engine) and stop with them;
// Shutdown releases whatever is left, once the program is done with the engine.
#pragma once

namespace cf {

class Host {
public:
    // Call last, after Engine::Reset().
    static void Shutdown();
};

}  // namespace cf
