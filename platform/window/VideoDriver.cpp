/*
 * Starts and ends SDL's video and tells whether its output can be seen. Once video runs, the
 * driver in use gives the answer; before that, HasDisplay judges by the environment.
 */
#include "platform/window/VideoDriver.h"

#include "platform/SdlSubsystem.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// Null counts as not headless, which lets HasDisplay pass an unset variable straight in.
bool IsHeadlessName(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

} // namespace

bool StartVideo() {
    if (!StartSdlSubsystem(SDL_INIT_VIDEO, SDL_HINT_VIDEODRIVER, "offscreen"))
        return false;
    // A game is played without touching the input for long stretches: no screen saver.
    SDL_DisableScreenSaver();
    return true;
}

void StopVideo() {
    SDL_Quit();
}

const char* GetVideoDriverName() {
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

bool IsHeadless() {
    return SDL_WasInit(SDL_INIT_VIDEO) && IsHeadlessName(SDL_GetCurrentVideoDriver());
}

bool HasDisplay() {
    // The running driver outranks the environment, since the start may have fallen back to
    // offscreen although a display was named.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return !IsHeadlessName(SDL_GetCurrentVideoDriver());
    if (IsHeadlessName(std::getenv("SDL_VIDEODRIVER")))
        return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty names no display.
    return (x11 && *x11) || (wayland && *wayland);
}

} // namespace platform
