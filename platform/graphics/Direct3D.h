#pragma once
// The three-dimensional half: device enumeration and creation, viewports and materials.
// Every device draws through the layer's own rasteriser; the "hardware" one differs by its caps
// (alpha blending, any texture size, mip-maps, video memory) so that both branches of callers run.

#include "platform/graphics/D3DTypes.h"
#include "platform/graphics/DrawSurface.h"

namespace platform {

class DirectDraw;
class Device3D;
class Viewport3D;

using DeviceEnumFn = bool (*)(const Guid* guid, const char* description, const char* name,
                              const DeviceDesc* hardware, const DeviceDesc* software,
                              void* context);
using TextureFormatEnumFn = bool (*)(const SurfaceDesc* format, void* context);

class Material3D : public RefCounted {
public:
    HResult SetMaterial(const MaterialDesc* desc);
    HResult GetMaterial(MaterialDesc* out) const;
    // The handle belongs to the material, so it outlives device rebuilds.
    HResult GetHandle(Device3D* device, MaterialHandle* out);

    static Material3D* FromHandle(MaterialHandle handle);
    const MaterialDesc& Desc() const { return desc_; }

private:
    friend class Direct3D;
    Material3D();
    ~Material3D() override;
    MaterialDesc desc_;
    MaterialHandle handle_ = 0;
};

class Viewport3D : public RefCounted {
public:
    HResult SetViewport2(const ViewportDesc* desc);
    HResult GetViewport2(ViewportDesc* out) const;
    HResult SetBackground(MaterialHandle material);
    HResult GetBackground(MaterialHandle* out) const;
    // Fills the rectangles (screen pixels, clipped to the viewport) with the background
    // material's diffuse colour and/or the Z-buffer with the far value.
    HResult Clear(std::uint32_t count, const ClearRect* rects, std::uint32_t flags);

    const ViewportDesc& Desc() const { return desc_; }
    Device3D* Device() const { return device_; }

private:
    friend class Direct3D;
    friend class Device3D;
    Viewport3D();
    ~Viewport3D() override;
    ViewportDesc desc_;
    bool descSet_ = false;
    MaterialHandle background_ = 0;
    Device3D* device_ = nullptr;
};

class Direct3D : public RefCounted {
public:
    HResult EnumDevices(DeviceEnumFn callback, void* context) const;
    HResult CreateDevice(const Guid& guid, DrawSurface* target, Device3D** out);
    HResult CreateViewport(Viewport3D** out);
    HResult CreateMaterial(Material3D** out);

    // The descriptions the layer reports for its two devices.
    static DeviceDesc HardwareDesc();
    static DeviceDesc SoftwareDesc();

private:
    friend class DirectDraw;
    explicit Direct3D(DirectDraw* owner);
    ~Direct3D() override;
    DirectDraw* owner_;
};

} // namespace platform
