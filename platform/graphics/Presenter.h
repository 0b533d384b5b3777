#pragma once
// Shows a 16-bit RGB565 image in an SDL window, converting it to the window's own format.
// Without a window it only counts.

#include <cstdint>

struct SDL_Window;
struct SDL_Surface;

namespace platform {

class Presenter {
public:
    Presenter() = default;
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Full screen: the image is a display mode, scaled to fill the window with its aspect kept.
    // Windowed: the top-left window-sized part of the image is shown one to one.
    void Present(SDL_Window* window, const std::uint16_t* pixels, int width, int height,
                 int pitchBytes, bool fullscreen);
    // Puts the window into desktop-sized full screen or back.
    static bool SetFullscreen(SDL_Window* window, bool on);
};

} // namespace platform
