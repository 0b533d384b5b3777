#include "platform/window/MessageQueue.h"

#include "platform/QuitSignals.h"
#include "platform/window/EventTranslation.h"
#include "platform/window/KeyboardState.h"
#include "platform/window/Window.h"

#include <SDL.h>
#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

namespace platform {
namespace {

std::mutex gQueueMutex;
std::deque<WindowMessage> gQueue;

KeyboardHookProcedure gKeyboardHook = nullptr;
bool gHookingKey = false;
KeyModifiers gHookedKeyModifiers;

bool CallKeyboardHook(WParam virtualKey, LParam lParam, const KeyModifiers& modifiers) {
    gHookingKey = true;
    gHookedKeyModifiers = modifiers;
    const bool swallowed = gKeyboardHook(0, virtualKey, lParam) != 0;
    gHookingKey = false;
    return swallowed;
}

// Moves whatever SDL holds into the queue, translated, and turns a quit signal into a close.
void TranslatePendingEvents() {
    std::vector<WindowMessage> translated;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_PumpEvents();
        SDL_Event events[64];
        int count;
        while ((count = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) >
               0)
            for (int i = 0; i < count; ++i)
                TranslateEvent(events[i], gKeyboardHook ? CallKeyboardHook : nullptr, translated);
    }
    // A signal waits for the main window, which turns it into the close it stands for.
    if (Window* window = GetMainWindow())
        if (TakeQuitSignal())
            translated.push_back({window, WM_CLOSE, 0, 0});
    if (translated.empty())
        return;
    std::lock_guard lock(gQueueMutex);
    gQueue.insert(gQueue.end(), translated.begin(), translated.end());
}

// A dropped key message still counts as taken: the keyboard state follows it, or a key whose
// release was dropped would stay down.
template <typename Predicate>
void EraseQueued(Predicate predicate) {
    std::lock_guard lock(gQueueMutex);
    gQueue.erase(std::remove_if(gQueue.begin(), gQueue.end(),
                                [&](const WindowMessage& m) {
                                    if (!predicate(m))
                                        return false;
                                    ApplyKeyMessage(m);
                                    return true;
                                }),
                 gQueue.end());
}

} // namespace

namespace {

// Takes the queue's first message; the keyboard state follows each key message as it is taken.
bool TakeFront(WindowMessage& message) {
    std::lock_guard lock(gQueueMutex);
    if (gQueue.empty())
        return false;
    message = gQueue.front();
    gQueue.pop_front();
    ApplyKeyMessage(message);
    return true;
}

} // namespace

bool PeekMessage(WindowMessage& message) {
    if (TakeFront(message))
        return true;
    TranslatePendingEvents();
    return TakeFront(message);
}

LResult DispatchMessage(const WindowMessage& message) {
    if (!message.window || !message.window->GetProcedure())
        return 0;
    return message.window->GetProcedure()(message.window, message.message, message.wParam,
                                          message.lParam);
}

LResult SendMessage(Window* window, uint32_t message, WParam wParam, LParam lParam) {
    return DispatchMessage({window, message, wParam, lParam});
}

void PostMessage(Window* window, uint32_t message, WParam wParam, LParam lParam) {
    std::lock_guard lock(gQueueMutex);
    gQueue.push_back({window, message, wParam, lParam});
}

void PostQuitMessage(int exitCode) {
    PostMessage(nullptr, WM_QUIT, static_cast<WParam>(exitCode), 0);
}

void RemoveMessages(uint32_t first, uint32_t last) {
    TranslatePendingEvents();
    EraseQueued([&](const WindowMessage& m) { return m.message >= first && m.message <= last; });
}

void RemoveMessagesFor(Window* window) {
    EraseQueued([&](const WindowMessage& m) { return m.window == window; });
}

bool SetKeyboardHook(KeyboardHookProcedure hook) {
    if (!hook || gKeyboardHook)
        return false;
    gKeyboardHook = hook;
    return true;
}

bool RemoveKeyboardHook() {
    if (!gKeyboardHook)
        return false;
    gKeyboardHook = nullptr;
    return true;
}

LResult CallNextHook(int, WParam, LParam) {
    return 0; // there is no further hook: the key goes on to the queue
}

bool IsControlDown() {
    if (gHookingKey)
        return gHookedKeyModifiers.control;
    return SDL_WasInit(SDL_INIT_VIDEO) && (SDL_GetModState() & KMOD_CTRL) != 0;
}

} // namespace platform
