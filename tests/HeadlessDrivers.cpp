// Every test program runs without a display or a sound card, however it is started (ctest, by
// hand, under a debugger): SDL gets its offscreen video and dummy audio drivers unless the
// environment already names others.
#include <cstdlib>

namespace {

const bool kHeadlessDrivers = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

} // namespace
