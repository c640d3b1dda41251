/*
 * Shuts down whatever SDL subsystems are still initialised, in one call.
 */
#include "platform/Host.h"

#include <SDL.h>

namespace cf {

void Host::Shutdown() {
    SDL_Quit();
}

}  // namespace cf
