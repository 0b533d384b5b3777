#include "platform/MessageBox.h"

#include "platform/window/VideoDriver.h"

#include <SDL.h>
#include <cstdio>

namespace platform {
namespace {
MessageBoxSink gSink = nullptr;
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
    const Uint32 flags =
        icon == MessageBoxIcon::Exclamation ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
    SDL_ShowSimpleMessageBox(flags, title, text, nullptr);
}

void SetMessageBoxSink(MessageBoxSink sink) {
    gSink = sink;
}

} // namespace platform
