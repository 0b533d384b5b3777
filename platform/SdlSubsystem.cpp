#include "platform/SdlSubsystem.h"

#include <SDL.h>

namespace platform {

bool StartSdlSubsystem(uint32_t subsystem, const char* driverHint, const char* fallbackDriver) {
    if (SDL_WasInit(subsystem))
        return true;
    // SIGINT and SIGTERM are ours (QuitSignals); SDL must not take them over.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(subsystem) == 0)
        return true;
    SDL_SetHintWithPriority(driverHint, fallbackDriver, SDL_HINT_OVERRIDE);
    return SDL_InitSubSystem(subsystem) == 0;
}

} // namespace platform
