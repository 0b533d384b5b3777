/*
 * Keeps one shared tally of live graphics objects and implements the palette's block transfers and
 * the clipper's window link. Constructors here add one to the tally and destructors take one off;
 * the counter is atomic, so the balance holds across threads. Block transfers check their range
 * before the first entry moves.
 */
#include "platform/graphics/DrawObjects.h"

#include "platform/graphics/GraphicsEnvironment.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<std::int64_t> liveObjects{0};
}

std::int64_t LiveGraphicsObjects() {
    return liveObjects.load();
}
void CountGraphicsObject(int delta) {
    liveObjects += delta;
}

DrawPalette::DrawPalette(std::uint32_t caps) : caps_(caps) {
    CountGraphicsObject(1);
}
DrawPalette::~DrawPalette() {
    CountGraphicsObject(-1);
}

HResult DrawPalette::GetEntries(std::uint32_t, std::uint32_t base, std::uint32_t count,
                                PaletteEntry* out) const {
    // The range is measured against the palette's own size, not the 256-entry store: on a 16-entry
    // palette, base 10 with count 6 passes and count 7 does not.
    if (!out || base + count > Size())
        return DDERR_INVALIDPARAMS;
    for (std::uint32_t i = 0; i < count; ++i)
        out[i] = entries_[base + i];
    return DD_OK;
}

HResult DrawPalette::SetEntries(std::uint32_t, std::uint32_t base, std::uint32_t count,
                                const PaletteEntry* entries) {
    if (!entries || base + count > Size())
        return DDERR_INVALIDPARAMS;
    for (std::uint32_t i = 0; i < count; ++i)
        entries_[base + i] = entries[i];
    return DD_OK;
}

DrawClipper::DrawClipper() {
    CountGraphicsObject(1);
}
DrawClipper::~DrawClipper() {
    CountGraphicsObject(-1);
}

HResult DrawClipper::SetHWnd(std::uint32_t, SDL_Window* window) {
    if (HResult r = Graphics().faults.Check(GraphicsOp::SetHWnd))
        return r;
    window_ = window;
    return DD_OK;
}

HResult DrawClipper::GetHWnd(SDL_Window** window) const {
    if (!window)
        return DDERR_INVALIDPARAMS;
    *window = window_;
    return DD_OK;
}

} // namespace platform
