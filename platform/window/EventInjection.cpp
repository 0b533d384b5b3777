/*
 * Builds SDL events by hand and pushes them onto SDL's queue, to be translated when the program
 * next empties it, so a call here has no effect at once. Each event starts zeroed, which leaves
 * unset fields at 0, and each one but the quit event names the main window as its target.
 */
#include "platform/window/EventInjection.h"

#include "platform/window/KeyTable.h"
#include "platform/window/Window.h"

#include <SDL.h>
#include <cstring>

namespace platform {
namespace {

// SDL numbers windows from 1, so 0 stands for no window at all.
uint32_t MainWindowId() {
    Window* window = GetMainWindow();
    return window ? window->GetSdlWindowId() : 0;
}

void PushWindowEvent(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = MainWindowId();
    event.window.event = static_cast<Uint8>(id);
    SDL_PushEvent(&event);
}

} // namespace

bool InjectKey(uint8_t scanCode, bool extended, bool down, uint16_t modifiers, bool repeat) {
    const KeyInfo* key = FindKeyByScanCode(scanCode, extended);
    if (!key)
        return false;
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = MainWindowId();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(key->sdlScancode);
    event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
    // The event has to carry its own modifiers, because pushing a key event leaves SDL's modifier
    // state as it was. The left-hand bits are enough, as the translation tests masks that cover
    // both sides: 0x5 becomes KMOD_LSHIFT | KMOD_LALT.
    Uint16 mod = 0;
    if (modifiers & kInjectShift)
        mod |= KMOD_LSHIFT;
    if (modifiers & kInjectControl)
        mod |= KMOD_LCTRL;
    if (modifiers & kInjectAlt)
        mod |= KMOD_LALT;
    event.key.keysym.mod = mod;
    // SDL_PushEvent returns 1 only when the event was queued; 0 means an event filter dropped it
    // and a negative value is an error.
    return SDL_PushEvent(&event) == 1;
}

void InjectText(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = MainWindowId();
    // Copies at most the buffer's size less one, so the last byte of the zeroed event stays as the
    // terminator. Null sends an empty text.
    std::strncpy(event.text.text, utf8 ? utf8 : "", sizeof event.text.text - 1);
    SDL_PushEvent(&event);
}

void InjectMouseButton(uint8_t button, bool down, int x, int y, uint8_t clicks) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = MainWindowId();
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = clicks;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

void InjectMouseMove(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = MainWindowId();
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

void InjectWindowClose() {
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
}

void InjectFocus(bool gained) {
    PushWindowEvent(gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

void InjectQuit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

} // namespace platform
