/*
 * Keeps one device's drawing state between calls: attached viewports and the current one, a scene
 * flag, two tables of 32-bit state words, three matrices and its own rasteriser.
 * Direct3D::CreateDevice builds it, through a private constructor that Direct3D reaches as a
 * friend. Device and viewport call each other: Viewport3D::Clear passes itself to ClearRects, and
 * a dying viewport that still has a device calls DeleteViewport.
 */
#pragma once
// The three-dimensional device: scenes, render and light states, transforms, viewports and the
// draw calls, all drawn by the layer's rasteriser into the device's render target.

#include "platform/graphics/CallRecorder.h"
#include "platform/graphics/Direct3D.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Rasterizer.h"

#include <array>
#include <vector>

namespace platform {

class CallRecorder;

class Device3D : public RefCounted {
public:
    HResult GetCaps(DeviceDesc* hardware, DeviceDesc* software) const;

    // Pairs with DeleteViewport. SetViewport2 and Clear return D3DERR_VIEWPORTHASNODEVICE while a
    // viewport has no device.
    HResult AddViewport(Viewport3D* viewport);
    HResult DeleteViewport(Viewport3D* viewport);
    HResult SetCurrentViewport(Viewport3D* viewport);
    HResult GetCurrentViewport(Viewport3D** out) const;

    HResult BeginScene();
    HResult EndScene();

    HResult SetTransform(TransformState state, const Matrix4* matrix);
    HResult GetTransform(TransformState state, Matrix4* out) const;
    HResult SetRenderState(RenderState state, std::uint32_t value);
    HResult GetRenderState(RenderState state, std::uint32_t* out) const;
    HResult SetLightState(LightState state, std::uint32_t value);
    HResult GetLightState(LightState state, std::uint32_t* out) const;

    // Offers RGB565 (first), RGB555, ARGB4444 and ARGB1555.
    HResult EnumTextureFormats(TextureFormatEnumFn callback, void* context) const;

    HResult DrawPrimitive(PrimitiveType type, VertexType vertexType, const void* vertices,
                          std::uint32_t count, std::uint32_t flags);
    HResult DrawIndexedPrimitive(PrimitiveType type, VertexType vertexType, const void* vertices,
                                 std::uint32_t vertexCount, const std::uint16_t* indices,
                                 std::uint32_t indexCount, std::uint32_t flags);

    HResult GetRenderTarget(DrawSurface** out) const;
    bool IsHardware() const { return hardware_; }
    // Holds a plain pointer, so the recorder must outlive its use here. CreateDevice calls this
    // when the graphics environment has a recorder; otherwise the pointer stays null.
    void SetRecorder(CallRecorder* recorder) { recorder_ = recorder; }
    // Returns a reference into this device's rasteriser, so it is valid no longer than the device.
    raster::RasterStats& Stats() { return rasterizer_.Stats(); }

    // Clears for a viewport of this device (the viewport object forwards here).
    HResult ClearRects(const Viewport3D& viewport, std::uint32_t count, const ClearRect* rects,
                       std::uint32_t flags);

private:
    friend class Direct3D;
    Device3D(bool hardware, DrawSurface* target);
    ~Device3D() override;

    // Takes the parameters of both public draw calls, with a flag to tell the indexed form from
    // the plain one.
    HResult Draw(PrimitiveType type, VertexType vertexType, const void* vertices,
                 std::uint32_t vertexCount, const std::uint16_t* indices, std::uint32_t indexCount,
                 std::uint32_t flags, bool indexed);
    void PrepareRaster();
    void Record(DeviceCallKind kind, std::uint32_t state, std::uint32_t value, HResult result);

    bool hardware_;
    DrawSurface* target_;
    std::vector<Viewport3D*> viewports_;
    Viewport3D* current_ = nullptr;
    bool inScene_ = false;
    // Indexed by state number, so a state must be below the table's count.
    std::array<std::uint32_t, D3DRENDERSTATE_COUNT> renderStates_{};
    std::array<std::uint32_t, D3DLIGHTSTATE_COUNT> lightStates_{};
    Matrix4 world_, view_, projection_;
    CallRecorder* recorder_ = nullptr;
    raster::RasterTexture texture_;
    raster::Rasterizer rasterizer_;
    VertexPipeline pipeline_;
};

} // namespace platform
