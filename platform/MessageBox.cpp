#include "platform/MessageBox.h"

#include "platform/BoxProcess.h"
#include "platform/QuitSignals.h"
#include "platform/window/VideoDriver.h"

#include <SDL.h>
#include <cstdio>

namespace platform {
namespace {
MessageBoxSink gSink = nullptr;

void ShowSdlBox(const char* text, const char* title, MessageBoxIcon icon) {
    const Uint32 flags =
        icon == MessageBoxIcon::Exclamation ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
    SDL_ShowSimpleMessageBox(flags, title, text, nullptr);
}

// A close of the main window waits in SDL's queue; it is only looked at, so the event pump
// still finds it and quits the normal way.
bool CloseQueued() {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    SDL_PumpEvents();
    if (SDL_HasEvent(SDL_QUIT))
        return true;
    SDL_Event events[128];
    const int count = SDL_PeepEvents(events, 128, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < count; ++i)
        if (events[i].window.event == SDL_WINDOWEVENT_CLOSE)
            return true;
    return false;
}

bool QuitRequestedDuringBox() {
    return QuitSignalPending() || CloseQueued();
}

} // namespace

void ShowMessageBox(const char* text, const char* title, MessageBoxIcon icon) {
    text = text ? text : "";
    title = title ? title : "";
    std::fprintf(stderr, "%s: %s\n", title, text);
    std::fflush(stderr);
    if (gSink) {
        gSink(text, title);
        return;
    }
    if (!HasDisplay())
        return;
    // In a child, so a quit while the box shows ends the box instead of waiting for a click.
    if (RunBoxInChild(ShowSdlBox, text, title, icon, QuitRequestedDuringBox) == BoxEnd::NoChild)
        ShowSdlBox(text, title, icon);
}

void SetMessageBoxSink(MessageBoxSink sink) {
    gSink = sink;
}

} // namespace platform
