// Every test program runs without a display or a sound card, however it is started (ctest, by
// hand, under a debugger): SDL gets its offscreen video and dummy audio drivers unless the
// environment already names others.
// A window's surface is the driver's own memory: otherwise SDL opens the system's OpenGL each
// time video starts, only to find it is a software one, and a program that starts video for
// many tests leaks what every closed OpenGL left behind.
#include <cstdlib>

namespace {

const bool kHeadlessDrivers = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    return true;
}();

} // namespace
