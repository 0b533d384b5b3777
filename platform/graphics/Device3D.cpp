/*
 * Implements a rendering device on a surface with 16-bit pixels: it keeps transform, render and
 * light states, checks calls against them and turns primitives into rasterizer work. The setters
 * merely store values; nothing is derived from them until a draw, when PrepareRaster hands the
 * stored state to the rasterizer and the vertex pipeline. A successful draw needs an open scene, a
 * current viewport and a target that is not lost. The calls that change state, clear or draw first
 * consult the shared fault table, and a failure there or in validation is still logged to an
 * attached recorder before being returned.
 */
#include "platform/graphics/Device3D.h"

#include "platform/graphics/CallRecorder.h"
#include "platform/graphics/GraphicsEnvironment.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
// Upper bound for one draw. It also bounds the recorder's copy: 65535 vertices of 32 bytes are
// 2,097,120 bytes.
constexpr std::uint32_t kMaxVertices = 65535;
} // namespace

// Takes its own reference on the target, which must not be null, and loads the starting states.
// Depth testing starts enabled only if a z-buffer is attached at this moment; attaching one later
// does not change the stored state, so the caller then has to set ZENABLE.
Device3D::Device3D(bool hardware, DrawSurface* target) : hardware_(hardware), target_(target) {
    target_->AddRef();
    renderStates_[D3DRENDERSTATE_ZENABLE] = target->AttachedZBuffer() ? 1 : 0;
    renderStates_[D3DRENDERSTATE_ZWRITEENABLE] = 1;
    renderStates_[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
    renderStates_[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
    renderStates_[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
    renderStates_[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = 1;
    renderStates_[D3DRENDERSTATE_TEXTUREMAG] = D3DFILTER_NEAREST;
    renderStates_[D3DRENDERSTATE_TEXTUREMIN] = D3DFILTER_NEAREST;
    renderStates_[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    renderStates_[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    renderStates_[D3DRENDERSTATE_TEXTUREMAPBLEND] = D3DTBLEND_MODULATE;
    renderStates_[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    renderStates_[D3DRENDERSTATE_DITHERENABLE] = 0;
    // Light states are stored as 32-bit integers, so the float ones go in as raw bits.
    // PrepareRaster turns them back with BitsFloat; a plain integer conversion here would be read
    // back as a wrong number.
    lightStates_[D3DLIGHTSTATE_FOGMODE] = D3DFOG_NONE;
    lightStates_[D3DLIGHTSTATE_FOGSTART] = FloatBits(0.0f);
    lightStates_[D3DLIGHTSTATE_FOGEND] = FloatBits(1.0f);
    lightStates_[D3DLIGHTSTATE_FOGDENSITY] = FloatBits(1.0f);
    lightStates_[D3DLIGHTSTATE_COLORMODEL] = D3DCOLOR_RGB;
    CountGraphicsObject(1);
}

Device3D::~Device3D() {
    // The back pointer is cleared before the reference is dropped, because Release may destroy the
    // viewport, and a viewport that others still hold must not point at a dead device.
    for (Viewport3D* v : viewports_) {
        v->device_ = nullptr;
        v->Release();
    }
    target_->Release();
    CountGraphicsObject(-1);
}

// Logs a call whose arguments fit in two integers, whether it succeeded or not. SetTransform, Draw
// and ClearRects build their own entries because they carry a matrix, vertex data or no matching
// pair.
void Device3D::Record(DeviceCallKind kind, std::uint32_t state, std::uint32_t value,
                      HResult result) {
    if (!recorder_)
        return;
    DeviceCall call;
    call.kind = kind;
    call.state = state;
    call.value = value;
    call.result = result;
    recorder_->Record(std::move(call));
}

// Fills in one real description and one blank one: a hardware device blanks the software side, and
// the other way round. The blank keeps its default size and has colour model 0, which tells a
// caller which side applies. Either pointer may be null.
HResult Device3D::GetCaps(DeviceDesc* hardware, DeviceDesc* software) const {
    DeviceDesc none;
    none.flags = 0;
    const DeviceDesc mine = hardware_ ? Direct3D::HardwareDesc() : Direct3D::SoftwareDesc();
    if (hardware)
        *hardware = hardware_ ? mine : none;
    if (software)
        *software = hardware_ ? none : mine;
    return D3D_OK;
}

// Attaches a viewport and holds a reference until DeleteViewport or the destructor. A viewport
// that already has a device is refused, even if it is this one, so the list gets no duplicates.
// Attaching does not make it current; a draw still needs SetCurrentViewport.
HResult Device3D::AddViewport(Viewport3D* viewport) {
    HResult r = Graphics().faults.Check(GraphicsOp::AddViewport);
    if (r == D3D_OK) {
        if (!viewport)
            r = DDERR_INVALIDPARAMS;
        else if (viewport->device_)
            r = DDERR_INVALIDPARAMS; // already on a device
    }
    if (r == D3D_OK) {
        viewport->AddRef();
        viewport->device_ = this;
        viewports_.push_back(viewport);
    }
    Record(DeviceCallKind::AddViewport, 0, 0, r);
    return r;
}

HResult Device3D::DeleteViewport(Viewport3D* viewport) {
    HResult r = Graphics().faults.Check(GraphicsOp::DeleteViewport);
    // A null or foreign pointer is simply not found in the list, and the call fails without
    // dereferencing it.
    auto it = std::find(viewports_.begin(), viewports_.end(), viewport);
    if (r == D3D_OK && it == viewports_.end())
        r = DDERR_INVALIDPARAMS;
    if (r == D3D_OK) {
        viewports_.erase(it);
        // current_ holds no reference of its own, so it must be dropped here before the list's
        // reference goes; otherwise the next draw could read a destroyed viewport.
        if (current_ == viewport)
            current_ = nullptr;
        viewport->device_ = nullptr;
        Record(DeviceCallKind::DeleteViewport, 0, 0, r);
        // This comes last, since it may be the final reference and the viewport must not be
        // touched afterwards.
        viewport->Release();
        return r;
    }
    Record(DeviceCallKind::DeleteViewport, 0, 0, r);
    return r;
}

HResult Device3D::SetCurrentViewport(Viewport3D* viewport) {
    HResult r = Graphics().faults.Check(GraphicsOp::SetCurrentViewport);
    // Only a viewport attached to this device can become current. That lets current_ be an
    // uncounted pointer: the list's reference keeps the object alive.
    if (r == D3D_OK && (!viewport || viewport->device_ != this))
        r = DDERR_INVALIDPARAMS;
    if (r == D3D_OK)
        current_ = viewport;
    Record(DeviceCallKind::SetCurrentViewport, 0, 0, r);
    return r;
}

// On success the caller receives a new reference and must release it. With no current viewport the
// output is set to null and an error is returned.
HResult Device3D::GetCurrentViewport(Viewport3D** out) const {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = current_;
    if (!current_)
        return D3DERR_VIEWPORTHASNODEVICE;
    current_->AddRef();
    return D3D_OK;
}

// Opens a scene; scenes do not nest, and a second call before EndScene fails and leaves the first
// scene open.
HResult Device3D::BeginScene() {
    HResult r = Graphics().faults.Check(GraphicsOp::BeginScene);
    if (r == D3D_OK && inScene_)
        r = D3DERR_SCENE_IN_SCENE;
    if (r == D3D_OK && target_->IsLost() != DD_OK)
        r = DDERR_SURFACELOST;
    if (r == D3D_OK)
        inScene_ = true;
    Record(DeviceCallKind::BeginScene, 0, 0, r);
    return r;
}

// Does not look at the target, so a scene can still be closed after the surface was lost in the
// middle of it.
HResult Device3D::EndScene() {
    HResult r = Graphics().faults.Check(GraphicsOp::EndScene);
    if (r == D3D_OK && !inScene_)
        r = D3DERR_SCENE_NOT_IN_SCENE;
    if (r == D3D_OK)
        inScene_ = false;
    Record(DeviceCallKind::EndScene, 0, 0, r);
    return r;
}

HResult Device3D::SetTransform(TransformState state, const Matrix4* matrix) {
    HResult r = Graphics().faults.Check(GraphicsOp::SetTransform);
    if (r == D3D_OK && !matrix)
        r = DDERR_INVALIDPARAMS;
    if (r == D3D_OK) {
        switch (state) {
        case D3DTRANSFORMSTATE_WORLD:
            world_ = *matrix;
            break;
        case D3DTRANSFORMSTATE_VIEW:
            view_ = *matrix;
            break;
        case D3DTRANSFORMSTATE_PROJECTION:
            projection_ = *matrix;
            break;
        default:
            r = DDERR_INVALIDPARAMS;
        }
    }
    // Logged after the switch so that the entry carries the final result, including a rejected
    // state. With a null matrix the entry keeps the identity that DeviceCall starts with.
    if (recorder_) {
        DeviceCall call;
        call.kind = DeviceCallKind::SetTransform;
        call.state = state;
        if (matrix)
            call.matrix = *matrix;
        call.result = r;
        recorder_->Record(std::move(call));
    }
    return r;
}

HResult Device3D::GetTransform(TransformState state, Matrix4* out) const {
    if (!out)
        return DDERR_INVALIDPARAMS;
    switch (state) {
    case D3DTRANSFORMSTATE_WORLD:
        *out = world_;
        return D3D_OK;
    case D3DTRANSFORMSTATE_VIEW:
        *out = view_;
        return D3D_OK;
    case D3DTRANSFORMSTATE_PROJECTION:
        *out = projection_;
        return D3D_OK;
    default:
        return DDERR_INVALIDPARAMS;
    }
}

HResult Device3D::SetRenderState(RenderState state, std::uint32_t value) {
    HResult r = Graphics().faults.Check(GraphicsOp::SetRenderState);
    // The state is used directly as an array index, so this range check guards the write. Values 1
    // to 49 pass, including numbers without an enumerator such as 42; the value itself is not
    // checked.
    if (r == D3D_OK && (state == 0 || state >= D3DRENDERSTATE_COUNT))
        r = DDERR_INVALIDPARAMS;
    if (r == D3D_OK)
        renderStates_[state] = value;
    Record(DeviceCallKind::SetRenderState, state, value, r);
    return r;
}

HResult Device3D::GetRenderState(RenderState state, std::uint32_t* out) const {
    if (!out || state == 0 || state >= D3DRENDERSTATE_COUNT)
        return DDERR_INVALIDPARAMS;
    *out = renderStates_[state];
    return D3D_OK;
}

HResult Device3D::SetLightState(LightState state, std::uint32_t value) {
    HResult r = Graphics().faults.Check(GraphicsOp::SetLightState);
    if (r == D3D_OK && (state == 0 || state >= D3DLIGHTSTATE_COUNT))
        r = DDERR_INVALIDPARAMS;
    // A material handle must name an existing material when it is set; 0 is accepted and means no
    // material.
    if (r == D3D_OK && state == D3DLIGHTSTATE_MATERIAL && value && !Material3D::FromHandle(value))
        r = DDERR_INVALIDPARAMS;
    if (r == D3D_OK)
        lightStates_[state] = value;
    Record(DeviceCallKind::SetLightState, state, value, r);
    return r;
}

HResult Device3D::GetLightState(LightState state, std::uint32_t* out) const {
    if (!out || state == 0 || state >= D3DLIGHTSTATE_COUNT)
        return DDERR_INVALIDPARAMS;
    *out = lightStates_[state];
    return D3D_OK;
}

// Offers four 16-bit formats in a fixed order. A callback returning false ends the listing early,
// which still counts as success.
HResult Device3D::EnumTextureFormats(TextureFormatEnumFn callback, void* context) const {
    if (HResult r = Graphics().faults.Check(GraphicsOp::EnumTextureFormats))
        return r;
    if (!callback)
        return DDERR_INVALIDPARAMS;
    const PixelFormat formats[] = {MakeRgb565Format(), MakeRgb555Format(), MakeArgb4444Format(),
                                   MakeArgb1555Format()};
    for (const PixelFormat& f : formats) {
        // Built anew for each format, so changes a callback makes do not leak into the next one.
        // It lives on the stack: the callback must copy what it wants to keep.
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS | DDSD_PIXELFORMAT;
        desc.caps.caps = DDSCAPS_TEXTURE;
        desc.pixelFormat = f;
        if (!callback(&desc, context))
            break;
    }
    return D3D_OK;
}

HResult Device3D::GetRenderTarget(DrawSurface** out) const {
    if (!out)
        return DDERR_INVALIDPARAMS;
    // The added reference belongs to the caller, who has to release it.
    target_->AddRef();
    *out = target_;
    return D3D_OK;
}

// Translates the stored state into rasterizer and pipeline input for one draw. It runs again for
// each rasterized draw, so state changes between draws need no dirty tracking. Draw must already
// have checked that current_ is set and the target is not lost, as neither is tested here.
void Device3D::PrepareRaster() {
    const ViewportDesc& vp = current_->Desc();
    raster::RenderTarget target;
    target.color = target_->Row16(0);
    // Pitch counts bytes while the row pointer steps in 16-bit pixels, hence the halving: 1280
    // bytes become 640 pixels. The depth and texture pitches below follow the same rule.
    target.colorPitch = target_->Pitch() / 2;
    target.width = static_cast<std::int32_t>(target_->Width());
    target.height = static_cast<std::int32_t>(target_->Height());
    // Left, top, right and bottom, from the viewport's origin and size: x 10 with width 100 gives
    // 10 and 110.
    target.scissor = {static_cast<std::int32_t>(vp.x), static_cast<std::int32_t>(vp.y),
                      static_cast<std::int32_t>(vp.x + vp.width),
                      static_cast<std::int32_t>(vp.y + vp.height)};
    // The depth buffer is passed on only if it is not lost and at least as large as the target in
    // both directions, since pixels are addressed in it by target coordinates.
    DrawSurface* z = target_->AttachedZBuffer();
    if (z && z->IsLost() == DD_OK && z->Width() >= target_->Width() &&
        z->Height() >= target_->Height()) {
        target.depth = z->Row16(0);
        target.depthPitch = z->Pitch() / 2;
    }

    raster::RasterState s;
    const auto& rs = renderStates_;
    s.zEnable = rs[D3DRENDERSTATE_ZENABLE] != 0;
    s.zWrite = rs[D3DRENDERSTATE_ZWRITEENABLE] != 0;
    s.zFunc = static_cast<CmpFunc>(rs[D3DRENDERSTATE_ZFUNC]);
    // Anything but flat is drawn as Gouraud, so a request for Phong shading falls back to it.
    s.shade = rs[D3DRENDERSTATE_SHADEMODE] == D3DSHADE_FLAT ? D3DSHADE_FLAT : D3DSHADE_GOURAUD;
    s.fill = static_cast<FillMode>(rs[D3DRENDERSTATE_FILLMODE]);
    s.cull = static_cast<CullMode>(rs[D3DRENDERSTATE_CULLMODE]);
    s.magFilter = static_cast<TextureFilter>(rs[D3DRENDERSTATE_TEXTUREMAG]);
    s.minFilter = static_cast<TextureFilter>(rs[D3DRENDERSTATE_TEXTUREMIN]);
    s.textureBlend = static_cast<TextureBlend>(rs[D3DRENDERSTATE_TEXTUREMAPBLEND]);
    s.colorKey = rs[D3DRENDERSTATE_COLORKEYENABLE] != 0;
    s.alphaBlend = rs[D3DRENDERSTATE_ALPHABLENDENABLE] != 0;
    s.srcBlend = static_cast<BlendFactor>(rs[D3DRENDERSTATE_SRCBLEND]);
    s.destBlend = static_cast<BlendFactor>(rs[D3DRENDERSTATE_DESTBLEND]);
    s.specular = rs[D3DRENDERSTATE_SPECULARENABLE] != 0;
    s.fog = rs[D3DRENDERSTATE_FOGENABLE] != 0;
    s.fogColor = rs[D3DRENDERSTATE_FOGCOLOR];
    s.vectorKernels = Graphics().vectorKernels;

    // Reset first so no levels from the previous draw remain. texture_ is a member, not a local,
    // because the state given to the rasterizer points at it and the triangles are sent after this
    // function has returned.
    texture_ = raster::RasterTexture{};
    // The handle is resolved at draw time, as SetRenderState does not check it. If it names no
    // surface, or one that is lost, not 16 bits a pixel or a depth buffer, s.texture is left at
    // its default and the draw goes on without failing.
    if (DrawSurface* tex = DrawSurface::FromHandle(rs[D3DRENDERSTATE_TEXTUREHANDLE]);
        tex && tex->IsLost() == DD_OK && BytesPerPixel(tex->Kind()) == 2 &&
        tex->Kind() != PixelKind::Z16) {
        texture_.kind = tex->Kind();
        // Walks the mip chain from the largest level down and stops at its end or when the level
        // array is full.
        for (DrawSurface* level = tex; level && texture_.levelCount < raster::kMaxMipLevels;
             level = level->NextMipLevel()) {
            texture_.levels[texture_.levelCount++].SetUp(
                level->Row16(0), level->Width(), level->Height(),
                static_cast<std::uint32_t>(level->Pitch() / 2));
        }
        texture_.hasKey = tex->HasSourceKey();
        texture_.key = static_cast<std::uint16_t>(tex->SourceKey());
        s.texture = &texture_;
    }
    rasterizer_.Begin(target, s);

    // Fog is switched on by a render state, but its mode and distances come from the light states.
    FogSetup fog;
    fog.enabled = s.fog;
    fog.mode = static_cast<FogMode>(lightStates_[D3DLIGHTSTATE_FOGMODE]);
    fog.start = BitsFloat(lightStates_[D3DLIGHTSTATE_FOGSTART]);
    fog.end = BitsFloat(lightStates_[D3DLIGHTSTATE_FOGEND]);
    fog.density = BitsFloat(lightStates_[D3DLIGHTSTATE_FOGDENSITY]);
    pipeline_.Setup(world_, view_, projection_, vp, fog);
}

HResult Device3D::DrawPrimitive(PrimitiveType type, VertexType vertexType, const void* vertices,
                                std::uint32_t count, std::uint32_t flags) {
    return Draw(type, vertexType, vertices, count, nullptr, 0, flags, false);
}

HResult Device3D::DrawIndexedPrimitive(PrimitiveType type, VertexType vertexType,
                                       const void* vertices, std::uint32_t vertexCount,
                                       const std::uint16_t* indices, std::uint32_t indexCount,
                                       std::uint32_t flags) {
    return Draw(type, vertexType, vertices, vertexCount, indices, indexCount, flags, true);
}

// Shared body of both draw calls: validate, log, then rasterize. The checks run in order and the
// first failure is the one reported, since later ones are skipped once r is set. The flags
// argument goes to the log and has no effect on drawing.
HResult Device3D::Draw(PrimitiveType type, VertexType vertexType, const void* vertices,
                       std::uint32_t vertexCount, const std::uint16_t* indices,
                       std::uint32_t indexCount, std::uint32_t flags, bool indexed) {
    HResult r = Graphics().faults.Check(indexed ? GraphicsOp::DrawIndexedPrimitive
                                                : GraphicsOp::DrawPrimitive);
    if (r == D3D_OK && !inScene_)
        r = D3DERR_SCENE_NOT_IN_SCENE;
    if (r == D3D_OK && (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN))
        r = D3DERR_INVALIDPRIMITIVETYPE;
    if (r == D3D_OK && vertexType != D3DVT_LVERTEX && vertexType != D3DVT_TLVERTEX)
        r = D3DERR_INVALIDVERTEXTYPE;
    // Null indices are tolerated when the index count is 0; such a draw succeeds and produces
    // nothing.
    if (r == D3D_OK &&
        (!vertices || vertexCount > kMaxVertices || (indexed && !indices && indexCount)))
        r = DDERR_INVALIDPARAMS;
    if (r == D3D_OK && indexed && indexCount) {
        // The highest index, without a branch per index (the loop vectorises).
        std::uint16_t highest = 0;
        for (std::uint32_t i = 0; i < indexCount; ++i)
            highest = std::max(highest, indices[i]);
        // With 4 vertices, a highest index of 3 passes and 4 fails. Checking before the draw lets
        // the loops below use indices without testing them, and one bad index rejects the whole
        // call.
        if (highest >= vertexCount)
            r = DDERR_INVALIDPARAMS;
    }
    if (r == D3D_OK && !current_)
        r = D3DERR_VIEWPORTHASNODEVICE;
    if (r == D3D_OK && target_->IsLost() != DD_OK)
        r = DDERR_SURFACELOST;

    if (recorder_) {
        DeviceCall call;
        call.kind = indexed ? DeviceCallKind::DrawIndexedPrimitive : DeviceCallKind::DrawPrimitive;
        call.state = type;
        call.value = vertexType;
        call.vertexCount = vertexCount;
        call.flags = flags;
        call.result = r;
        // Rejected draws are logged too, so the size limit is tested again here: an oversized
        // count must not drive the copy. Both accepted vertex layouts are 32 bytes.
        if (vertices && vertexCount <= kMaxVertices) {
            const auto* bytes = static_cast<const std::uint8_t*>(vertices);
            call.vertices.assign(bytes, bytes + static_cast<std::size_t>(vertexCount) * 32);
        }
        if (indexed && indices)
            call.indices.assign(indices, indices + indexCount);
        recorder_->Record(std::move(call));
    }
    // With rasterizing turned off, a valid draw has still been checked and logged, and returns
    // success without touching pixels.
    if (r != D3D_OK || !Graphics().rasterize)
        return r;

    PrepareRaster();
    if (vertexType == D3DVT_LVERTEX)
        pipeline_.LoadLit(static_cast<const LVertex*>(vertices), vertexCount);
    else
        pipeline_.LoadTransformed(static_cast<const TLVertex*>(vertices), vertexCount);

    // From here on indexed and plain draws look the same: n counts positions, and at() maps a
    // position to a vertex number.
    const std::uint32_t n = indexed ? indexCount : vertexCount;
    auto at = [&](std::uint32_t i) -> std::uint32_t { return indexed ? indices[i] : i; };
    switch (type) {
    case D3DPT_TRIANGLELIST:
        // Bounds are written as i + 2 < n because n is unsigned and n - 2 would wrap for short
        // input. Leftover vertices are ignored: 7 vertices give triangles 0-1-2 and 3-4-5. The
        // last argument picks the vertex for the flat colour.
        for (std::uint32_t i = 0; i + 2 < n; i += 3)
            pipeline_.Triangle(rasterizer_, at(i), at(i + 1), at(i + 2), at(i));
        break;
    case D3DPT_TRIANGLESTRIP:
        // Odd triangles swap their last two vertices to keep the winding; the flat colour stays
        // with the first vertex of each triangle.
        for (std::uint32_t i = 0; i + 2 < n; ++i) {
            // Four vertices give 0-1-2 and then 1-3-2; without the swap the second would face the
            // other way and be culled differently.
            if (i & 1)
                pipeline_.Triangle(rasterizer_, at(i), at(i + 2), at(i + 1), at(i));
            else
                pipeline_.Triangle(rasterizer_, at(i), at(i + 1), at(i + 2), at(i));
        }
        break;
    case D3DPT_TRIANGLEFAN:
        // Five vertices give 0-1-2, 0-2-3 and 0-3-4. The flat colour comes from the middle vertex
        // i, not the shared hub, so neighbouring triangles can differ in colour.
        for (std::uint32_t i = 1; i + 1 < n; ++i)
            pipeline_.Triangle(rasterizer_, at(0), at(i), at(i + 1), at(i));
        break;
    case D3DPT_LINELIST:
        // Pairs are separate, so an odd last vertex is dropped; the strip below joins neighbours
        // instead, and 5 vertices make 4 lines.
        for (std::uint32_t i = 0; i + 1 < n; i += 2)
            pipeline_.Line(rasterizer_, at(i), at(i + 1));
        break;
    case D3DPT_LINESTRIP:
        for (std::uint32_t i = 0; i + 1 < n; ++i)
            pipeline_.Line(rasterizer_, at(i), at(i + 1));
        break;
    case D3DPT_POINTLIST:
        for (std::uint32_t i = 0; i < n; ++i)
            pipeline_.Point(rasterizer_, at(i));
        break;
    }
    return D3D_OK;
}

// Clears rectangles for the given viewport, which need not be the current one, and needs no open
// scene. A count of 0 succeeds and clears nothing.
HResult Device3D::ClearRects(const Viewport3D& viewport, std::uint32_t count,
                             const ClearRect* rects, std::uint32_t flags) {
    HResult r = Graphics().faults.Check(GraphicsOp::Clear);
    if (r == D3D_OK && (count && !rects))
        r = DDERR_INVALIDPARAMS;
    if (r == D3D_OK && target_->IsLost() != DD_OK)
        r = DDERR_SURFACELOST;
    if (recorder_) {
        DeviceCall call;
        call.kind = DeviceCallKind::Clear;
        call.state = flags;
        call.value = count;
        call.result = r;
        recorder_->Record(std::move(call));
    }
    if (r != D3D_OK)
        return r;

    const ViewportDesc& vp = viewport.Desc();
    // Stays black when the viewport's background handle names no material.
    std::uint16_t color = 0;
    if (Material3D* m = Material3D::FromHandle(viewport.background_)) {
        const ColorValue& c = m->Desc().diffuse;
        // Clamps before scaling so out-of-range colours cannot spill into other bits, then rounds
        // to nearest: 0.5 becomes 127.5, plus 0.5 is 128.
        auto channel = [](float v) {
            return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
        };
        color = PackRgb565(channel(c.r), channel(c.g), channel(c.b));
    }
    DrawSurface* z = target_->AttachedZBuffer();
    for (std::uint32_t i = 0; i < count; ++i) {
        // Clipped to the viewport and to the surfaces.
        const std::int32_t x1 = std::max({rects[i].x1, static_cast<std::int32_t>(vp.x), 0});
        const std::int32_t y1 = std::max({rects[i].y1, static_cast<std::int32_t>(vp.y), 0});
        const std::int32_t x2 = std::min({rects[i].x2, static_cast<std::int32_t>(vp.x + vp.width),
                                          static_cast<std::int32_t>(target_->Width())});
        const std::int32_t y2 = std::min({rects[i].y2, static_cast<std::int32_t>(vp.y + vp.height),
                                          static_cast<std::int32_t>(target_->Height())});
        // Right and bottom edges are exclusive. On a 640 by 480 viewport and target, a rectangle
        // from (10, 10) to (700, 500) is cut to (10, 10)-(640, 480); one lying wholly outside ends
        // up empty or inverted and is skipped.
        if (x1 >= x2 || y1 >= y2)
            continue;
        for (std::int32_t y = y1; y < y2; ++y) {
            if (flags & D3DCLEAR_TARGET)
                std::fill_n(target_->Row16(static_cast<std::uint32_t>(y)) + x1, x2 - x1, color);
            // The z-buffer may be smaller than the target here, so rows and columns are limited to
            // its own size. 0xFFFF is the farthest 16-bit depth.
            if ((flags & D3DCLEAR_ZBUFFER) && z && static_cast<std::uint32_t>(y) < z->Height())
                std::fill_n(z->Row16(static_cast<std::uint32_t>(y)) + x1,
                            std::min<std::int32_t>(x2, static_cast<std::int32_t>(z->Width())) - x1,
                            std::uint16_t{0xFFFF});
        }
    }
    return D3D_OK;
}

} // namespace platform
