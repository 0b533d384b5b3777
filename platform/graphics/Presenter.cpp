#include "platform/graphics/Presenter.h"

#include "platform/graphics/GraphicsEnvironment.h"
#include "platform/window/Window.h"

#include <SDL.h>
#include <algorithm>

namespace platform {

Presenter::~Presenter() = default;

namespace {
// The window surface should be plain memory: our pixels are already final, and a GL-backed
// framebuffer would only add a driver. An environment setting still wins.
void PreferPlainFramebuffer() {
    static const bool once = SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    (void)once;
}
} // namespace

void Presenter::Present(SDL_Window* window, const std::uint16_t* pixels, int width, int height,
                        int pitchBytes, bool fullscreen) {
    ++Graphics().presentCount;
    if (!window || !pixels || width <= 0 || height <= 0)
        return;
    PreferPlainFramebuffer();
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target)
        return;
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint16_t*>(pixels), width, height, 16, pitchBytes, SDL_PIXELFORMAT_RGB565);
    if (!image)
        return;
    if (fullscreen) {
        // Keep the mode's aspect inside the desktop-sized window.
        const double scale = std::min(static_cast<double>(target->w) / width,
                                      static_cast<double>(target->h) / height);
        SDL_Rect dst;
        dst.w = static_cast<int>(width * scale);
        dst.h = static_cast<int>(height * scale);
        dst.x = (target->w - dst.w) / 2;
        dst.y = (target->h - dst.h) / 2;
        SDL_FillRect(target, nullptr, 0);
        SDL_BlitScaled(image, nullptr, target, &dst);
        // The mouse follows the picture, not the desktop.
        SetPresentedPictureArea(window, {dst.x, dst.y, dst.w, dst.h, width, height});
    } else {
        SDL_Rect src{0, 0, std::min(width, target->w), std::min(height, target->h)};
        SDL_BlitSurface(image, &src, target, nullptr);
        SetPresentedPictureArea(window, {});
    }
    SDL_FreeSurface(image);
    SDL_UpdateWindowSurface(window);
}

bool Presenter::SetFullscreen(SDL_Window* window, bool on) {
    if (!window)
        return true;
    return SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

} // namespace platform
