#include "platform/AudioDriver.h"

#include "platform/SdlSubsystem.h"

#include <SDL.h>

namespace platform {

bool StartAudio() {
    return StartSdlSubsystem(SDL_INIT_AUDIO, SDL_HINT_AUDIODRIVER, "dummy");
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
