/*
 * Builds a windowless drawing setup in the constructor and releases it in the destructor.
 * Construction stops at the first failing call and keeps its code in status_, leaving later
 * pointers null, so Status must be DD_OK before Fill is called.
 */
#include "platform/graphics/HeadlessDevice.h"

#include <algorithm>

namespace platform {

HeadlessDevice::HeadlessDevice(std::uint32_t width, std::uint32_t height, bool hardware) {
    const std::uint32_t memory = hardware ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;
    // Keeps the first failure. The call passed in runs before step does, so it is the
    // short-circuiting conditions that hold back later calls.
    auto step = [this](HResult r) {
        if (status_ == DD_OK)
            status_ = r;
        return status_ == DD_OK;
    };
    if (!step(DirectDrawCreate(nullptr, &draw)) ||
        !step(draw->SetCooperativeLevel(nullptr, DDSCL_NORMAL)))
        return;
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.width = width;
    desc.height = height;
    desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | memory;
    if (!step(draw->CreateSurface(&desc, &back)))
        return;
    // Width and height carry over from the back buffer's description, so both surfaces match and
    // Fill can use one row count.
    desc.flags |= DDSD_ZBUFFERBITDEPTH;
    desc.zBufferBitDepth = 16;
    desc.caps.caps = DDSCAPS_ZBUFFER | memory;
    if (!step(draw->CreateSurface(&desc, &zbuffer)) || !step(back->AddAttachedSurface(zbuffer)) ||
        !step(draw->QueryDirect3D(&d3d)) ||
        !step(d3d->CreateDevice(hardware ? GUID_HalDevice : GUID_RgbDevice, back, &device)) ||
        !step(d3d->CreateViewport(&viewport)) || !step(device->AddViewport(viewport)))
        return;
    ViewportDesc vp;
    vp.width = width;
    vp.height = height;
    if (step(viewport->SetViewport2(&vp)))
        step(device->SetCurrentViewport(viewport));
}

HeadlessDevice::~HeadlessDevice() {
    // Releases in reverse order of creation, skipping what an incomplete build left null.
    for (RefCounted* object :
         std::initializer_list<RefCounted*>{viewport, device, d3d, zbuffer, back, draw})
        if (object)
            object->Release();
}

void HeadlessDevice::Fill(std::uint16_t color, std::uint16_t depth) {
    for (std::uint32_t y = 0; y < back->Height(); ++y) {
        std::fill_n(back->Row16(y), back->Width(), color);
        std::fill_n(zbuffer->Row16(y), zbuffer->Width(), depth);
    }
}

} // namespace platform
