/*
 * Starts and stops SDL's audio and can move it to the dummy driver, which needs no sound device.
 */
#include "platform/AudioDriver.h"

#include "platform/SdlSubsystem.h"

#include <SDL.h>

#include <cstring>

namespace platform {

bool StartAudio() {
    return StartSdlSubsystem(SDL_INIT_AUDIO, SDL_HINT_AUDIODRIVER, "dummy");
}

bool StartDummyAudio() {
    if (std::strcmp(GetAudioDriverName(), "dummy") == 0)
        return false;
    // SDL picks the driver as audio starts, so it must stop first; the override priority outranks
    // the environment's choice.
    StopAudio();
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

void StopAudio() {
    if (SDL_WasInit(SDL_INIT_AUDIO))
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const char* GetAudioDriverName() {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

} // namespace platform
