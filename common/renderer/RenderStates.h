/*
 * Defines the state enumerations, the mask bits and the class that caches and forwards the states.
 * The numeric order of the enumerators matters: depending on the state, a setter adds one, passes
 * the number on unchanged, tests it for on, or uses it as a table index. Adding a state takes an
 * enumeration ending in a reset value, a mask bit, a member, a stack, a setter, and a line each in
 * Reset, Push and Pop.
 */
#pragma once
// The renderer's copy of every render and light state the program changes. A setter reaches the
// device only when the value differs from the stored one; Push and Pop save and restore any
// subset of the states, chosen by a 24-bit mask. All drawing code changes device state here.

#include "foundation/SinglyLinkedList.h"

#include <cstdint>

namespace platform {
// A forward declaration is enough, since the class only holds and passes a pointer to the device.
class Device3D;
}

// Each enumeration's last value is its reset value: one past the real ones, so that the first
// set after a reset always reaches the device. Note the polarity: ZBuffer, ZBufferWriteEnable
// and PerspectiveCorrect use 1 for on; the other on/off states use 0 for on.
enum RenderStateZBuffer : int32_t { ZBufferOff, ZBufferOn, ZBufferReset };
// SetZBuffer changes this state as well, so it is not independent of RenderStateZBuffer.
enum RenderStateZBufferWriteEnable : int32_t { ZWriteOff, ZWriteOn, ZWriteReset };
// Kept in the order of Direct3D's compare functions, one lower; a value inserted in the middle
// would shift what each later one sends.
enum RenderStateZBufferCompare : int32_t {
    ZCompareNever,
    ZCompareLess,
    ZCompareEqual,
    ZCompareLessEqual,
    ZCompareGreater,
    ZCompareNotEqual,
    ZCompareGreaterEqual,
    ZCompareAlways,
    ZCompareReset
};
enum RenderStatePerspectiveCorrect : int32_t { PerspectiveOff, PerspectiveOn, PerspectiveReset };
enum RenderStateShadeMode : int32_t { ShadeFlat, ShadeGouraud, ShadePhong, ShadeReset };
// The number plus one is sent for both the magnifying and the minifying filter.
enum RenderStateTextureFilter : int32_t {
    FilterNearest,
    FilterLinear,
    FilterMipNearest,
    FilterMipLinear,
    FilterLinearMipNearest,
    FilterLinearMipLinear,
    FilterReset
};
// Sent as the number plus one, so the order must stay that of Direct3D's texture blend modes.
enum RenderStateTextureBlend : int32_t {
    BlendDecal,
    BlendModulate,
    BlendDecalAlpha,
    BlendModulateAlpha,
    BlendDecalMask,
    BlendModulateMask,
    BlendCopy,
    BlendAdd,
    BlendReset
};
enum RenderStateFillMode : int32_t { FillPoint, FillWireframe, FillSolid, FillReset };
// With 0 for on, a C++ true converted to this type would be 1, DitheringOff; name the enumerator
// instead.
enum RenderStateDithering : int32_t { DitheringOn, DitheringOff, DitheringReset };
enum RenderStateSpecular : int32_t { SpecularOn, SpecularOff, SpecularReset };
enum RenderStateAntiAliasing : int32_t { AntiAliasingOn, AntiAliasingOff, AntiAliasingReset };
enum RenderStateFog : int32_t { FogOn, FogOff, FogReset };
// Sent as it stands, with no offset, so FogModeNone must stay 0.
enum RenderStateFogMode : int32_t {
    FogModeNone,
    FogModeExp,
    FogModeExp2,
    FogModeLinear,
    FogModeReset
};
// An index into kCull; a new mode needs a table entry at the same position, before CullReset.
enum RenderStateCull : int32_t { CullCounterClockwise, CullClockwise, CullNone, CullReset };
enum RenderStateTextureWrapU : int32_t { WrapUOn, WrapUOff, WrapUReset };
enum RenderStateTextureWrapV : int32_t { WrapVOn, WrapVOff, WrapVReset };
enum RenderStateAlphaBlend : int32_t { AlphaBlendOn, AlphaBlendOff, AlphaBlendReset };
// An index into kSourceBlend, whose eight entries match the values 0 to 7; SourceReset is 8.
enum RenderStateAlphaBlendSourceMode : int32_t {
    SourceZero,
    SourceOne,
    SourceSrcAlpha,
    SourceInvSrcAlpha,
    SourceDestColor,
    SourceBothSrcAlpha,
    SourceBothInvSrcAlpha,
    SourceSrcAlphaSat,
    SourceReset
};
// Not interchangeable with the source modes: the first four agree, but 4 is SourceDestColor there
// and DestinationSrcColor here.
enum RenderStateAlphaBlendDestinationMode : int32_t {
    DestinationZero,
    DestinationOne,
    DestinationSrcAlpha,
    DestinationInvSrcAlpha,
    DestinationSrcColor,
    DestinationInvSrcColor,
    DestinationReset
};
enum RenderStateColorKey : int32_t { ColorKeyOn, ColorKeyOff, ColorKeyReset };
enum RenderStateStipple : int32_t { StippleOn, StippleOff, StippleReset };

// Push/Pop mask bits, one per state.
enum RenderStateMask : uint32_t {
    // The bits choose what is saved and do not set the order of restoring, which is fixed in Pop.
    kMaskZBuffer = 0x000001,
    kMaskPerspectiveCorrect = 0x000002,
    kMaskShadeMode = 0x000004,
    kMaskTextureFilter = 0x000008,
    kMaskTextureBlend = 0x000010,
    kMaskFillMode = 0x000020,
    kMaskDithering = 0x000040,
    kMaskSpecular = 0x000080,
    kMaskAntiAliasing = 0x000100,
    kMaskFog = 0x000200,
    kMaskFogMode = 0x000400,
    kMaskFogStart = 0x000800,
    kMaskFogEnd = 0x001000,
    kMaskFogColor = 0x002000,
    kMaskZBufferCompare = 0x004000,
    kMaskCull = 0x008000,
    kMaskTextureWrapU = 0x010000,
    kMaskTextureWrapV = 0x020000,
    kMaskAlphaBlend = 0x040000,
    kMaskColorKey = 0x080000,
    kMaskStipple = 0x100000,
    kMaskAlphaBlendSourceMode = 0x200000,
    kMaskAlphaBlendDestinationMode = 0x400000,
    kMaskZBufferWriteEnable = 0x800000,
    // The 24 bits above combined. A further state would take 0x1000000 and need this value
    // widened, or a full Push would miss it.
    kMaskAllStates = 0xFFFFFF,
};

// Caches device states so that repeated settings cost no device call. That holds only while
// changes go through the setters: a state changed on the device directly leaves the stored value
// stale, and the next setter may wrongly skip its call.
class RenderStates {
public:
    RenderStates();
    ~RenderStates();
    // Two copies would each track the same device and miss the other's changes, so copying is
    // ruled out.
    RenderStates(const RenderStates&) = delete;
    RenderStates& operator=(const RenderStates&) = delete;

    // The device the setters talk to, and whether it has a Z-buffer (without one the Z states
    // are stored but never sent). The renderer binds each new device and unbinds on release.
    void Bind(platform::Device3D* device, bool deviceHasZBuffer);

    // Makes the next real value of each enumerated state count as new; needed when the device's
    // actual states are no longer those stored here.
    void Reset();

    // Also overwrites the stored write state when the value changes, so call SetZBufferWriteEnable
    // after it, not before.
    void SetZBuffer(RenderStateZBuffer value);
    void SetZBufferWriteEnable(RenderStateZBufferWriteEnable value);
    void SetZBufferCompare(RenderStateZBufferCompare value);
    void SetPerspectiveCorrect(RenderStatePerspectiveCorrect value);
    void SetShadeMode(RenderStateShadeMode value);
    void SetTextureFilter(RenderStateTextureFilter value);
    void SetTextureBlend(RenderStateTextureBlend value);
    void SetFillMode(RenderStateFillMode value);
    void SetDithering(RenderStateDithering value);
    void SetSpecular(RenderStateSpecular value);
    void SetAntiAliasing(RenderStateAntiAliasing value);
    void SetFog(RenderStateFog value);
    void SetFogMode(RenderStateFogMode value);
    void SetCull(RenderStateCull value);
    void SetTextureWrapU(RenderStateTextureWrapU value);
    void SetTextureWrapV(RenderStateTextureWrapV value);
    void SetAlphaBlend(RenderStateAlphaBlend value);
    void SetAlphaBlendSourceMode(RenderStateAlphaBlendSourceMode value);
    void SetAlphaBlendDestinationMode(RenderStateAlphaBlendDestinationMode value);
    void SetColorKey(RenderStateColorKey value);
    void SetStipple(RenderStateStipple value);
    // The three fog values below are sent on each call while a device is bound, equal or not.
    void SetFogColor(uint32_t color);
    void SetFogStart(float start);
    void SetFogEnd(float end);

    // Calls must pair up and nest. Pop takes no mask because it uses the one saved by the matching
    // Push.
    void Push(uint32_t mask);
    void Pop();

    // Current stored values, in the block's order.
    RenderStateZBuffer mZBuffer;
    // Follows mZBuffer on each real change of it, and can then be set apart.
    RenderStateZBufferWriteEnable mZBufferWriteEnable;
    RenderStateZBufferCompare mZBufferCompare;
    RenderStatePerspectiveCorrect mPerspectiveCorrect;
    RenderStateShadeMode mShadeMode;
    RenderStateTextureFilter mTextureFilter;
    RenderStateTextureBlend mTextureBlend;
    RenderStateFillMode mFillMode;
    RenderStateDithering mDithering;
    RenderStateSpecular mSpecular;
    RenderStateAntiAliasing mAntiAliasing;
    RenderStateFog mFog;
    RenderStateFogMode mFogMode;
    RenderStateCull mCull;
    RenderStateTextureWrapU mTextureWrapU;
    RenderStateTextureWrapV mTextureWrapV;
    RenderStateAlphaBlend mAlphaBlend;
    RenderStateAlphaBlendSourceMode mAlphaBlendSourceMode;
    RenderStateAlphaBlendDestinationMode mAlphaBlendDestinationMode;
    RenderStateColorKey mColorKey;
    RenderStateStipple mStipple;
    // These three start at zero without being sent, and Reset leaves them alone; the device learns
    // of them only through their setters.
    uint32_t mFogColor = 0;
    float mFogStart = 0.0f;
    float mFogEnd = 0.0f;

private:
    // Takes plain integers so that this header needs no Direct3D types; the cast happens in the
    // source file.
    void SendRenderState(uint32_t state, uint32_t value);
    void SendLightState(uint32_t state, uint32_t value);
    // Tells only whether a Z-buffer exists; a missing device is caught later, in SendRenderState.
    bool ZStatesReachDevice() const { return mDeviceHasZBuffer; }

    // Not owned: the destructor does not release it, and null means that values are stored but not
    // sent.
    platform::Device3D* mDevice = nullptr;
    bool mDeviceHasZBuffer = false;

    // One entry per Push, telling Pop which of the stacks below to take from.
    SinglyLinkedList<uint32_t> mMaskStack;
    // Each state has its own stack, and their depths differ because a Push adds only to those its
    // mask names.
    SinglyLinkedList<RenderStateZBuffer> mZBufferStack;
    SinglyLinkedList<RenderStateZBufferWriteEnable> mZBufferWriteEnableStack;
    SinglyLinkedList<RenderStateZBufferCompare> mZBufferCompareStack;
    SinglyLinkedList<RenderStatePerspectiveCorrect> mPerspectiveCorrectStack;
    SinglyLinkedList<RenderStateShadeMode> mShadeModeStack;
    SinglyLinkedList<RenderStateTextureFilter> mTextureFilterStack;
    SinglyLinkedList<RenderStateTextureBlend> mTextureBlendStack;
    SinglyLinkedList<RenderStateFillMode> mFillModeStack;
    SinglyLinkedList<RenderStateDithering> mDitheringStack;
    SinglyLinkedList<RenderStateSpecular> mSpecularStack;
    SinglyLinkedList<RenderStateAntiAliasing> mAntiAliasingStack;
    SinglyLinkedList<RenderStateFog> mFogStack;
    SinglyLinkedList<RenderStateFogMode> mFogModeStack;
    SinglyLinkedList<RenderStateCull> mCullStack;
    SinglyLinkedList<RenderStateTextureWrapU> mTextureWrapUStack;
    SinglyLinkedList<RenderStateTextureWrapV> mTextureWrapVStack;
    SinglyLinkedList<RenderStateAlphaBlend> mAlphaBlendStack;
    SinglyLinkedList<RenderStateAlphaBlendSourceMode> mAlphaBlendSourceModeStack;
    SinglyLinkedList<RenderStateAlphaBlendDestinationMode> mAlphaBlendDestinationModeStack;
    SinglyLinkedList<RenderStateColorKey> mColorKeyStack;
    SinglyLinkedList<RenderStateStipple> mStippleStack;
    SinglyLinkedList<uint32_t> mFogColorStack;
    SinglyLinkedList<float> mFogStartStack;
    SinglyLinkedList<float> mFogEndStack;
};
