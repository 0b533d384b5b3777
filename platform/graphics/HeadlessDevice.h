#pragma once
// A complete device without a window: a 565 back buffer with an attached 16-bit Z-buffer, the
// hardware or software device on it and one viewport over the whole target. For tests,
// benchmarks and tools that draw offscreen.

#include "platform/graphics/Device3D.h"
#include "platform/graphics/DirectDraw.h"

namespace platform {

class HeadlessDevice {
public:
    // Hardware puts the buffers in video memory and uses the hardware device.
    HeadlessDevice(std::uint32_t width, std::uint32_t height, bool hardware);
    ~HeadlessDevice();
    HeadlessDevice(const HeadlessDevice&) = delete;
    HeadlessDevice& operator=(const HeadlessDevice&) = delete;

    // The first failure while building, or DD_OK.
    HResult Status() const { return status_; }

    // Fills the whole back buffer and Z-buffer with raw values.
    void Fill(std::uint16_t color, std::uint16_t depth);

    DirectDraw* draw = nullptr;
    DrawSurface* back = nullptr;
    DrawSurface* zbuffer = nullptr;
    Direct3D* d3d = nullptr;
    Device3D* device = nullptr;
    Viewport3D* viewport = nullptr;

private:
    HResult status_ = DD_OK;
};

} // namespace platform
