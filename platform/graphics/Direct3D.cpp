/*
 * Implements materials, viewports and the factory that enumerates and creates 3D devices.
 * Materials are known to the rest of the layer by number: GetHandle enters one in a process-wide
 * table, SetBackground checks a number against it, and the material's destructor removes it. A
 * viewport must have a device before it accepts a description or a clear. Most calls first ask the
 * environment's fault checker, and a non-zero answer is returned at once, before any object is
 * created or changed.
 */
#include "platform/graphics/Direct3D.h"

#include "platform/graphics/Device3D.h"
#include "platform/graphics/DirectDraw.h"
#include "platform/graphics/GraphicsEnvironment.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace platform {

// Device identifiers are compared by value in CreateDevice. The HAL and RGB devices can be
// created, while the ramp and MMX identifiers are refused there.
const Guid GUID_HalDevice{
    0x6c1e4a90, 0x11d2, 0x4b7a, {0x8e, 0x51, 0x3a, 0x90, 0x0c, 0x61, 0x7f, 0x10}};
const Guid GUID_RgbDevice{
    0x6c1e4a91, 0x11d2, 0x4b7a, {0x8e, 0x51, 0x3a, 0x90, 0x0c, 0x61, 0x7f, 0x11}};
const Guid GUID_RampDevice{
    0x6c1e4a92, 0x11d2, 0x4b7a, {0x8e, 0x51, 0x3a, 0x90, 0x0c, 0x61, 0x7f, 0x12}};
const Guid GUID_MmxDevice{
    0x6c1e4a93, 0x11d2, 0x4b7a, {0x8e, 0x51, 0x3a, 0x90, 0x0c, 0x61, 0x7f, 0x13}};

// Copies the bytes instead of casting the pointer, which would break the aliasing rules. The value
// is not converted: 1.0f becomes 0x3F800000, not 1.
std::uint32_t FloatBits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// The inverse of FloatBits: 0x3F800000 comes back as 1.0f.
float BitsFloat(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

namespace {

// The table holds plain pointers and takes no reference, so it does not keep a material alive. It
// is built on first use, which avoids any dependence on the order of static initialisation.
std::unordered_map<MaterialHandle, Material3D*>& MaterialHandles() {
    static std::unordered_map<MaterialHandle, Material3D*> handles;
    return handles;
}
// Starts at 1 because 0 means "no handle" in Material3D and "no background" in Viewport3D. The
// counter does not step back when a material dies, so an old number is not soon given to another
// one.
MaterialHandle nextMaterialHandle = 1;

// Builds the caps in two steps: a base that both devices share, then the extras. The software
// device also gets the extras when limitSoftwareDevice is off, so the two then report the same
// primitive caps.
PrimCaps CommonPrimCaps(bool hardware) {
    PrimCaps caps;
    caps.zCmpCaps = 0xFF; // every compare function
    caps.srcBlendCaps = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE;
    caps.destBlendCaps = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE;
    caps.shadeCaps = D3DPSHADECAPS_COLORFLATRGB | D3DPSHADECAPS_COLORGOURAUDRGB |
                     D3DPSHADECAPS_SPECULARGOURAUDRGB | D3DPSHADECAPS_FOGGOURAUD;
    caps.textureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_TRANSPARENCY;
    caps.textureFilterCaps = D3DPTFILTERCAPS_NEAREST | D3DPTFILTERCAPS_LINEAR;
    caps.textureBlendCaps = 0xFF;
    if (hardware || !Graphics().config.limitSoftwareDevice) {
        caps.srcBlendCaps |= D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_INVSRCALPHA |
                             D3DPBLENDCAPS_DESTCOLOR | D3DPBLENDCAPS_SRCALPHASAT |
                             D3DPBLENDCAPS_BOTHSRCALPHA | D3DPBLENDCAPS_BOTHINVSRCALPHA;
        caps.destBlendCaps |= D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_INVSRCALPHA |
                              D3DPBLENDCAPS_SRCCOLOR | D3DPBLENDCAPS_INVSRCCOLOR;
        caps.shadeCaps |= D3DPSHADECAPS_ALPHAGOURAUDBLEND;
        caps.textureCaps |= D3DPTEXTURECAPS_ALPHA;
        caps.textureFilterCaps |= D3DPTFILTERCAPS_MIPNEAREST | D3DPTFILTERCAPS_MIPLINEAR |
                                  D3DPTFILTERCAPS_LINEARMIPNEAREST |
                                  D3DPTFILTERCAPS_LINEARMIPLINEAR;
    } else {
        // This bit is a restriction, not a feature: it tells callers that texture sizes must be
        // powers of two.
        caps.textureCaps |= D3DPTEXTURECAPS_POW2;
    }
    return caps;
}

// Triangles and lines report the same caps. The texture limit is read from the configuration on
// each call, so a changed setting shows in the next description.
DeviceDesc MakeDesc(bool hardware) {
    DeviceDesc d;
    d.flags = 0xFFFFFFFF;
    d.colorModel = D3DCOLOR_RGB;
    d.triCaps = CommonPrimCaps(hardware);
    d.lineCaps = d.triCaps;
    d.deviceRenderBitDepth = DDBD_16;
    d.deviceZBufferBitDepth = DDBD_16;
    d.maxVertexCount = 65535;
    d.minTextureWidth = d.minTextureHeight = 1;
    d.maxTextureWidth = d.maxTextureHeight = Graphics().config.maxTextureSize;
    return d;
}

} // namespace

// ---- Material3D --------------------------------------------------------------------------------

Material3D::Material3D() {
    CountGraphicsObject(1);
}

Material3D::~Material3D() {
    // Without this the table would keep a dangling pointer that FromHandle could return. A
    // material whose handle was never requested has no entry.
    if (handle_)
        MaterialHandles().erase(handle_);
    CountGraphicsObject(-1);
}

// Returns null for 0 and for the handle of a destroyed material, so callers must test the result.
Material3D* Material3D::FromHandle(MaterialHandle handle) {
    auto it = MaterialHandles().find(handle);
    return it == MaterialHandles().end() ? nullptr : it->second;
}

HResult Material3D::SetMaterial(const MaterialDesc* desc) {
    if (HResult r = Graphics().faults.Check(GraphicsOp::SetMaterial))
        return r;
    if (!desc)
        return DDERR_INVALIDPARAMS;
    desc_ = *desc;
    return D3D_OK;
}

HResult Material3D::GetMaterial(MaterialDesc* out) const {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = desc_;
    return D3D_OK;
}

// The handle is created on the first successful call and the same number is returned afterwards.
// The device is only tested for null and is not stored, so one handle serves any device. On
// failure the output is 0, provided the pointer itself was valid.
HResult Material3D::GetHandle(Device3D* device, MaterialHandle* out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = 0;
    if (HResult r = Graphics().faults.Check(GraphicsOp::GetMaterialHandle))
        return r;
    if (!device)
        return DDERR_INVALIDPARAMS;
    if (!handle_) {
        handle_ = nextMaterialHandle++;
        MaterialHandles()[handle_] = this;
    }
    *out = handle_;
    return D3D_OK;
}

// ---- Viewport3D --------------------------------------------------------------------------------

Viewport3D::Viewport3D() {
    CountGraphicsObject(1);
}

Viewport3D::~Viewport3D() {
    // The device must drop its pointer before this object's memory goes away.
    if (device_)
        device_->DeleteViewport(this);
    CountGraphicsObject(-1);
}

// Refuses a description with a zero size or zero clip extent, and any description while no device
// is attached. On failure the earlier description stays in force.
HResult Viewport3D::SetViewport2(const ViewportDesc* desc) {
    if (HResult r = Graphics().faults.Check(GraphicsOp::SetViewport))
        return r;
    if (!desc || desc->width == 0 || desc->height == 0 || desc->clipWidth == 0 ||
        desc->clipHeight == 0)
        return DDERR_INVALIDPARAMS;
    if (!device_)
        return D3DERR_VIEWPORTHASNODEVICE;
    desc_ = *desc;
    descSet_ = true;
    return D3D_OK;
}

HResult Viewport3D::GetViewport2(ViewportDesc* out) const {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = desc_;
    return D3D_OK;
}

HResult Viewport3D::SetBackground(MaterialHandle material) {
    if (HResult r = Graphics().faults.Check(GraphicsOp::SetBackground))
        return r;
    // Zero is accepted and removes the background. Any other number must belong to a living
    // material at this moment.
    if (material && !Material3D::FromHandle(material))
        return DDERR_INVALIDPARAMS;
    // Stores the number, not the material, and takes no reference. The material may die later, so
    // the handle must be looked up again at use.
    background_ = material;
    return D3D_OK;
}

HResult Viewport3D::GetBackground(MaterialHandle* out) const {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = background_;
    return D3D_OK;
}

HResult Viewport3D::Clear(std::uint32_t count, const ClearRect* rects, std::uint32_t flags) {
    if (!device_)
        return D3DERR_VIEWPORTHASNODEVICE;
    return device_->ClearRects(*this, count, rects, flags);
}

// ---- Direct3D ----------------------------------------------------------------------------------

Direct3D::Direct3D(DirectDraw* owner) : owner_(owner) {
    // The reference keeps the driver alive for as long as this object exists, even if the caller
    // releases the driver first.
    owner_->AddRef();
    CountGraphicsObject(1);
}

Direct3D::~Direct3D() {
    owner_->Release();
    CountGraphicsObject(-1);
}

DeviceDesc Direct3D::HardwareDesc() {
    return MakeDesc(true);
}
DeviceDesc Direct3D::SoftwareDesc() {
    return MakeDesc(false);
}

// Offers the hardware device first, then the RGB one, each only if configured. A callback that
// returns false ends the listing, which still counts as success.
HResult Direct3D::EnumDevices(DeviceEnumFn callback, void* context) const {
    if (HResult r = Graphics().faults.Check(GraphicsOp::EnumDevices))
        return r;
    if (!callback)
        return DDERR_INVALIDPARAMS;
    const GraphicsConfig& config = Graphics().config;
    // Fills the half that does not apply: zero flags let the callback tell which of its two
    // descriptions is real.
    DeviceDesc none;
    none.flags = 0;
    if (config.offerHardwareDevice) {
        const DeviceDesc hw = HardwareDesc();
        if (!callback(&GUID_HalDevice, "Quorvane hardware rasteriser", "HAL", &hw, &none, context))
            return D3D_OK;
    }
    if (config.offerRgbDevice) {
        const DeviceDesc sw = SoftwareDesc();
        callback(&GUID_RgbDevice, "Quorvane RGB software rasteriser", "RGB Emulation", &none, &sw,
                 context);
    }
    return D3D_OK;
}

HResult Direct3D::CreateDevice(const Guid& guid, DrawSurface* target, Device3D** out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (HResult r = Graphics().faults.Check(GraphicsOp::CreateDevice))
        return r;
    const GraphicsConfig& config = Graphics().config;
    // Any identifier other than the HAL one is treated as software and must then match the RGB
    // device exactly. A device that the configuration does not offer cannot be created, even by a
    // caller that knows its identifier.
    const bool hardware = guid == GUID_HalDevice;
    if ((hardware && !config.offerHardwareDevice) ||
        (!hardware && !(guid == GUID_RgbDevice && config.offerRgbDevice)))
        return DDERR_INVALIDPARAMS;
    // The target must be RGB565 and must have been created with DDSCAPS_3DDEVICE.
    if (!target || target->Kind() != PixelKind::Rgb565 || !(target->Caps() & DDSCAPS_3DDEVICE))
        return DDERR_INVALIDCAPS;
    if (hardware && !(target->Caps() & DDSCAPS_VIDEOMEMORY))
        return DDERR_INVALIDCAPS; // a hardware device renders only into video memory
    *out = new Device3D(hardware, target);
    // Attached before the caller sees the device, so its first call can already be recorded.
    if (Graphics().recorder)
        (*out)->SetRecorder(Graphics().recorder);
    return D3D_OK;
}

HResult Direct3D::CreateViewport(Viewport3D** out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (HResult r = Graphics().faults.Check(GraphicsOp::CreateViewport))
        return r;
    *out = new Viewport3D();
    return D3D_OK;
}

HResult Direct3D::CreateMaterial(Material3D** out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (HResult r = Graphics().faults.Check(GraphicsOp::CreateMaterial))
        return r;
    *out = new Material3D();
    return D3D_OK;
}

} // namespace platform
