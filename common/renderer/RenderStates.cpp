/*
 * Holds a stored copy of the device's states and forwards changes to it. A setter for an
 * enumerated state has Store compare and record the value, InRange turn away the reset value, and
 * then sends Direct3D's number for it through SendRenderState or SendLightState. Recording comes
 * first, so a value is remembered even when nothing can be sent. Push copies current values onto
 * one stack per state and the mask onto its own; Pop reads that mask and plays the saved values
 * back through the same setters. Bind and Reset themselves send nothing.
 */
#include "common/renderer/RenderStates.h"

#include "foundation/Debugger.h"
#include "platform/graphics/Device3D.h"

using namespace platform;

namespace {

// Stores the value; false when it was already stored, so the device need not hear of it.
template <typename E>
bool Store(E& stored, E value) {
    if (stored == value)
        return false;
    stored = value;
    return true;
}

// The on/off states whose first value means on.
constexpr uint32_t TrueWhenZero(int32_t value) {
    // For enumerations that list On first: DitheringOn is 0 and gives 1, DitheringOff is 1 and
    // gives 0.
    return value == 0 ? 1u : 0u;
}

// Called with the enumeration's reset value as count, so the reset value itself and anything
// outside the real values is refused. This also keeps the table lookups below within bounds.
constexpr bool InRange(int32_t value, int32_t count) {
    return value >= 0 && value < count;
}

// Indexed by RenderStateAlphaBlendSourceMode, so the entries must keep that enumeration's order.
// Direct3D numbers its blend factors differently, so adding one would not do here.
constexpr uint32_t kSourceBlend[] = {
    D3DBLEND_ZERO,      D3DBLEND_ONE,          D3DBLEND_SRCALPHA,        D3DBLEND_INVSRCALPHA,
    D3DBLEND_DESTCOLOR, D3DBLEND_BOTHSRCALPHA, D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_SRCALPHASAT};
// Indexed by RenderStateAlphaBlendDestinationMode. It has six entries and parts from the source
// table at index 4, so the two cannot be shared.
constexpr uint32_t kDestinationBlend[] = {D3DBLEND_ZERO,     D3DBLEND_ONE,
                                          D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
                                          D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR};
// Direct3D counts its cull modes in another order than RenderStateCull, hence a table:
// CullCounterClockwise, 0, picks D3DCULL_CCW.
constexpr uint32_t kCull[] = {D3DCULL_CCW, D3DCULL_CW, D3DCULL_NONE};
// Index 0 is AntiAliasingOn, so the enabling mode stands first.
constexpr uint32_t kAntiAlias[] = {D3DANTIALIAS_SORTINDEPENDENT, D3DANTIALIAS_NONE};

// Prepends, while PopValue takes from the head, so nested saves come back last in, first out.
template <typename T>
void PushValue(SinglyLinkedList<T>& stack, uint32_t mask, uint32_t bit, T value) {
    if (mask & bit)
        stack.Prepend(value);
}

// Takes the saved value off the stack and hands it to the setter; a stack the mask names but
// that holds nothing is the caller's imbalance and is logged instead of read.
template <typename T, typename Set>
void PopValue(SinglyLinkedList<T>& stack, uint32_t mask, uint32_t bit, Set set) {
    if (!(mask & bit))
        return;
    T* head = stack.GetHead();
    if (!head) {
        LogLine("RenderStates::Pop() found no saved value for a state of its mask");
        return;
    }
    // The value is copied out first because head points into the list entry that RemoveHead takes
    // away.
    const T value = *head;
    stack.RemoveHead();
    set(value);
}

} // namespace

// The enumerated members have no initialisers in the class, so Reset gives them their first
// values; without it the first Store would compare against garbage.
RenderStates::RenderStates() {
    Reset();
}

RenderStates::~RenderStates() = default;

// Swaps the device without sending or clearing anything. The stored values still describe the
// previous device, so setters skip values equal to them until Reset is called.
void RenderStates::Bind(Device3D* device, bool deviceHasZBuffer) {
    mDevice = device;
    mDeviceHasZBuffer = deviceHasZBuffer;
}

// Marks each enumerated state as unknown without touching the device. After it, SetFog(FogOff)
// finds FogReset stored, sees a difference and sends 0. The fog colour, start and end keep their
// values, and the Push stacks are left as they are.
void RenderStates::Reset() {
    mZBuffer = ZBufferReset;
    mZBufferWriteEnable = ZWriteReset;
    mZBufferCompare = ZCompareReset;
    mPerspectiveCorrect = PerspectiveReset;
    mShadeMode = ShadeReset;
    mTextureFilter = FilterReset;
    mTextureBlend = BlendReset;
    mFillMode = FillReset;
    mDithering = DitheringReset;
    mSpecular = SpecularReset;
    mAntiAliasing = AntiAliasingReset;
    mFog = FogReset;
    mFogMode = FogModeReset;
    mCull = CullReset;
    mTextureWrapU = WrapUReset;
    mTextureWrapV = WrapVReset;
    mAlphaBlend = AlphaBlendReset;
    mAlphaBlendSourceMode = SourceReset;
    mAlphaBlendDestinationMode = DestinationReset;
    mColorKey = ColorKeyReset;
    mStipple = StippleReset;
}

void RenderStates::SendRenderState(uint32_t state, uint32_t value) {
    // With no device bound the value is dropped here, although the setter has already stored it; a
    // later Bind does not send it.
    if (mDevice)
        mDevice->SetRenderState(static_cast<RenderState>(state), value); // result ignored
}

// Fog mode, start and end travel this way, since Direct3D takes them as light states, while fog
// enable and colour are render states.
void RenderStates::SendLightState(uint32_t state, uint32_t value) {
    if (mDevice)
        mDevice->SetLightState(static_cast<LightState>(state), value); // result ignored
}

// Switches Z testing and Z writes together. From ZBufferOff, SetZBuffer(ZBufferOn) stores ZWriteOn
// as well and sends 1 for both. Repeating the stored value returns before the write state is
// touched, so ZBufferOn, then ZWriteOff, then ZBufferOn again leaves writes off.
void RenderStates::SetZBuffer(RenderStateZBuffer value) {
    if (!Store(mZBuffer, value) || !InRange(value, ZBufferReset))
        return;
    // This state also switches Z writes, so the stored write state follows it; otherwise a later
    // SetZBufferWriteEnable would be skipped as unchanged while the device writes Z.
    mZBufferWriteEnable = value == ZBufferOn ? ZWriteOn : ZWriteOff;
    // Tested after both members are updated, so the stored pair stays consistent on a device
    // without a Z-buffer.
    if (!ZStatesReachDevice())
        return;
    SendRenderState(D3DRENDERSTATE_ZENABLE, value == ZBufferOn ? 1u : 0u);
    SendRenderState(D3DRENDERSTATE_ZWRITEENABLE, value == ZBufferOn ? 1u : 0u);
}

void RenderStates::SetZBufferWriteEnable(RenderStateZBufferWriteEnable value) {
    // Store must stand first in this chain: the later tests only decide whether the value is sent,
    // not whether it is remembered.
    if (!Store(mZBufferWriteEnable, value) || !ZStatesReachDevice() || !InRange(value, ZWriteReset))
        return;
    SendRenderState(D3DRENDERSTATE_ZWRITEENABLE, value == ZWriteOn ? 1u : 0u);
}

void RenderStates::SetZBufferCompare(RenderStateZBufferCompare value) {
    if (!Store(mZBufferCompare, value) || !ZStatesReachDevice() || !InRange(value, ZCompareReset))
        return;
    // Direct3D's compare functions run in the same order but start at 1, so ZCompareLessEqual, 3,
    // is sent as 4, D3DCMP_LESSEQUAL.
    SendRenderState(D3DRENDERSTATE_ZFUNC, uint32_t(value) + 1);
}

void RenderStates::SetPerspectiveCorrect(RenderStatePerspectiveCorrect value) {
    if (!Store(mPerspectiveCorrect, value) || !InRange(value, PerspectiveReset))
        return;
    // On is 1 in this enumeration, so it is compared with PerspectiveOn; TrueWhenZero would invert
    // it.
    SendRenderState(D3DRENDERSTATE_TEXTUREPERSPECTIVE, value == PerspectiveOn ? 1u : 0u);
}

void RenderStates::SetShadeMode(RenderStateShadeMode value) {
    if (!Store(mShadeMode, value) || !InRange(value, ShadeReset))
        return;
    // ShadeGouraud, 1, is sent as 2, D3DSHADE_GOURAUD.
    SendRenderState(D3DRENDERSTATE_SHADEMODE, uint32_t(value) + 1);
}

void RenderStates::SetTextureFilter(RenderStateTextureFilter value) {
    if (!Store(mTextureFilter, value) || !InRange(value, FilterReset))
        return;
    // One stored filter drives both magnification and minification, so the two cannot be set apart
    // through this class.
    SendRenderState(D3DRENDERSTATE_TEXTUREMAG, uint32_t(value) + 1);
    SendRenderState(D3DRENDERSTATE_TEXTUREMIN, uint32_t(value) + 1);
}

void RenderStates::SetTextureBlend(RenderStateTextureBlend value) {
    if (!Store(mTextureBlend, value) || !InRange(value, BlendReset))
        return;
    // The enumeration starts at 0 and Direct3D's at 1: BlendModulate, 1, goes out as 2,
    // D3DTBLEND_MODULATE.
    SendRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, uint32_t(value) + 1);
}

void RenderStates::SetFillMode(RenderStateFillMode value) {
    if (!Store(mFillMode, value) || !InRange(value, FillReset))
        return;
    // FillSolid, 2, is sent as 3, D3DFILL_SOLID.
    SendRenderState(D3DRENDERSTATE_FILLMODE, uint32_t(value) + 1);
}

void RenderStates::SetDithering(RenderStateDithering value) {
    if (!Store(mDithering, value) || !InRange(value, DitheringReset))
        return;
    SendRenderState(D3DRENDERSTATE_DITHERENABLE, TrueWhenZero(value));
}

void RenderStates::SetSpecular(RenderStateSpecular value) {
    if (!Store(mSpecular, value) || !InRange(value, SpecularReset))
        return;
    SendRenderState(D3DRENDERSTATE_SPECULARENABLE, TrueWhenZero(value));
}

void RenderStates::SetAntiAliasing(RenderStateAntiAliasing value) {
    if (!Store(mAntiAliasing, value) || !InRange(value, AntiAliasingReset))
        return;
    // The lookup comes after InRange; AntiAliasingReset, 2, would read past the two entries.
    SendRenderState(D3DRENDERSTATE_ANTIALIAS, kAntiAlias[value]);
}

void RenderStates::SetFog(RenderStateFog value) {
    if (!Store(mFog, value) || !InRange(value, FogReset))
        return;
    SendRenderState(D3DRENDERSTATE_FOGENABLE, TrueWhenZero(value));
}

// Sent without the added one used for shade, fill and filter modes, because Direct3D's fog modes
// start at zero too: FogModeLinear goes out as 3.
void RenderStates::SetFogMode(RenderStateFogMode value) {
    if (!Store(mFogMode, value) || !InRange(value, FogModeReset))
        return;
    SendLightState(D3DLIGHTSTATE_FOGMODE, uint32_t(value)); // NONE, EXP, EXP2, LINEAR
}

void RenderStates::SetCull(RenderStateCull value) {
    if (!Store(mCull, value) || !InRange(value, CullReset))
        return;
    // InRange has already refused CullReset, 3, which would index past the table.
    SendRenderState(D3DRENDERSTATE_CULLMODE, kCull[value]);
}

void RenderStates::SetTextureWrapU(RenderStateTextureWrapU value) {
    if (!Store(mTextureWrapU, value) || !InRange(value, WrapUReset))
        return;
    SendRenderState(D3DRENDERSTATE_WRAPU, TrueWhenZero(value));
}

void RenderStates::SetTextureWrapV(RenderStateTextureWrapV value) {
    if (!Store(mTextureWrapV, value) || !InRange(value, WrapVReset))
        return;
    SendRenderState(D3DRENDERSTATE_WRAPV, TrueWhenZero(value));
}

// Switches blending only; the source and destination factors are separate states and keep their
// stored values while it is off.
void RenderStates::SetAlphaBlend(RenderStateAlphaBlend value) {
    if (!Store(mAlphaBlend, value) || !InRange(value, AlphaBlendReset))
        return;
    SendRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TrueWhenZero(value));
}

void RenderStates::SetAlphaBlendSourceMode(RenderStateAlphaBlendSourceMode value) {
    if (!Store(mAlphaBlendSourceMode, value) || !InRange(value, SourceReset))
        return;
    // SourceDestColor, 4, picks D3DBLEND_DESTCOLOR.
    SendRenderState(D3DRENDERSTATE_SRCBLEND, kSourceBlend[value]);
}

void RenderStates::SetAlphaBlendDestinationMode(RenderStateAlphaBlendDestinationMode value) {
    if (!Store(mAlphaBlendDestinationMode, value) || !InRange(value, DestinationReset))
        return;
    // The same index 4 means DestinationSrcColor here and picks D3DBLEND_SRCCOLOR.
    SendRenderState(D3DRENDERSTATE_DESTBLEND, kDestinationBlend[value]);
}

void RenderStates::SetColorKey(RenderStateColorKey value) {
    if (!Store(mColorKey, value) || !InRange(value, ColorKeyReset))
        return;
    SendRenderState(D3DRENDERSTATE_COLORKEYENABLE, TrueWhenZero(value));
}

void RenderStates::SetStipple(RenderStateStipple value) {
    if (!Store(mStipple, value) || !InRange(value, StippleReset))
        return;
    SendRenderState(D3DRENDERSTATE_STIPPLEENABLE, TrueWhenZero(value));
}

// Unlike the enumerated states, this has no reset value to mark it unknown, so it skips the
// comparison and goes to a bound device on each call.
void RenderStates::SetFogColor(uint32_t color) {
    mFogColor = color;
    SendRenderState(D3DRENDERSTATE_FOGCOLOR, color);
}

void RenderStates::SetFogStart(float start) {
    mFogStart = start;
    // The device call takes a 32-bit integer, so the float goes through FloatBits instead of a
    // numeric conversion that would lose its fraction.
    SendLightState(D3DLIGHTSTATE_FOGSTART, FloatBits(start));
}

void RenderStates::SetFogEnd(float end) {
    mFogEnd = end;
    SendLightState(D3DLIGHTSTATE_FOGEND, FloatBits(end));
}

// Saves the stored values without reading or changing the device. Push(kMaskFog | kMaskCull) has
// the mask 0x008200 and adds one entry each to the mask, fog and cull stacks.
void RenderStates::Push(uint32_t mask) {
    // Pushed even for a mask of 0, so each Push has exactly one entry for its Pop to take.
    mMaskStack.Prepend(mask);
    // Restoring this state can overwrite the stored write state, so a caller that needs the write
    // state back must put kMaskZBufferWriteEnable in the mask too.
    PushValue(mZBufferStack, mask, kMaskZBuffer, mZBuffer);
    PushValue(mPerspectiveCorrectStack, mask, kMaskPerspectiveCorrect, mPerspectiveCorrect);
    PushValue(mShadeModeStack, mask, kMaskShadeMode, mShadeMode);
    PushValue(mTextureFilterStack, mask, kMaskTextureFilter, mTextureFilter);
    PushValue(mTextureBlendStack, mask, kMaskTextureBlend, mTextureBlend);
    PushValue(mFillModeStack, mask, kMaskFillMode, mFillMode);
    PushValue(mDitheringStack, mask, kMaskDithering, mDithering);
    PushValue(mSpecularStack, mask, kMaskSpecular, mSpecular);
    PushValue(mAntiAliasingStack, mask, kMaskAntiAliasing, mAntiAliasing);
    PushValue(mFogStack, mask, kMaskFog, mFog);
    PushValue(mFogModeStack, mask, kMaskFogMode, mFogMode);
    PushValue(mFogStartStack, mask, kMaskFogStart, mFogStart);
    PushValue(mFogEndStack, mask, kMaskFogEnd, mFogEnd);
    PushValue(mFogColorStack, mask, kMaskFogColor, mFogColor);
    PushValue(mZBufferCompareStack, mask, kMaskZBufferCompare, mZBufferCompare);
    PushValue(mCullStack, mask, kMaskCull, mCull);
    PushValue(mTextureWrapUStack, mask, kMaskTextureWrapU, mTextureWrapU);
    PushValue(mTextureWrapVStack, mask, kMaskTextureWrapV, mTextureWrapV);
    PushValue(mAlphaBlendStack, mask, kMaskAlphaBlend, mAlphaBlend);
    PushValue(mColorKeyStack, mask, kMaskColorKey, mColorKey);
    PushValue(mStippleStack, mask, kMaskStipple, mStipple);
    PushValue(mAlphaBlendSourceModeStack, mask, kMaskAlphaBlendSourceMode, mAlphaBlendSourceMode);
    PushValue(mAlphaBlendDestinationModeStack, mask, kMaskAlphaBlendDestinationMode,
              mAlphaBlendDestinationMode);
    PushValue(mZBufferWriteEnableStack, mask, kMaskZBufferWriteEnable, mZBufferWriteEnable);
}

// Undoes the latest Push by calling the setters, so a state that has not changed since costs no
// device call. A saved reset value is stored again but not sent, which leaves that state unknown
// and lets the next real value through.
void RenderStates::Pop() {
    const uint32_t* top = mMaskStack.GetHead();
    if (!top) {
        LogLine("RenderStates::Pop() without a matching Push()");
        return;
    }
    // Copied before RemoveHead, since top points into the entry being removed.
    const uint32_t mask = *top;
    mMaskStack.RemoveHead();
    // ZBuffer also sets the stored write state; the write state's own saved value comes last
    // so that it wins.
    PopValue(mZBufferStack, mask, kMaskZBuffer, [this](auto v) { SetZBuffer(v); });
    PopValue(mPerspectiveCorrectStack, mask, kMaskPerspectiveCorrect,
             [this](auto v) { SetPerspectiveCorrect(v); });
    PopValue(mShadeModeStack, mask, kMaskShadeMode, [this](auto v) { SetShadeMode(v); });
    PopValue(mTextureFilterStack, mask, kMaskTextureFilter,
             [this](auto v) { SetTextureFilter(v); });
    PopValue(mTextureBlendStack, mask, kMaskTextureBlend, [this](auto v) { SetTextureBlend(v); });
    PopValue(mFillModeStack, mask, kMaskFillMode, [this](auto v) { SetFillMode(v); });
    PopValue(mDitheringStack, mask, kMaskDithering, [this](auto v) { SetDithering(v); });
    PopValue(mSpecularStack, mask, kMaskSpecular, [this](auto v) { SetSpecular(v); });
    PopValue(mAntiAliasingStack, mask, kMaskAntiAliasing, [this](auto v) { SetAntiAliasing(v); });
    PopValue(mFogStack, mask, kMaskFog, [this](auto v) { SetFog(v); });
    PopValue(mFogModeStack, mask, kMaskFogMode, [this](auto v) { SetFogMode(v); });
    // The fog start, end and colour setters do not compare, so these three are sent again even
    // when unchanged.
    PopValue(mFogStartStack, mask, kMaskFogStart, [this](auto v) { SetFogStart(v); });
    PopValue(mFogEndStack, mask, kMaskFogEnd, [this](auto v) { SetFogEnd(v); });
    PopValue(mFogColorStack, mask, kMaskFogColor, [this](auto v) { SetFogColor(v); });
    PopValue(mZBufferCompareStack, mask, kMaskZBufferCompare,
             [this](auto v) { SetZBufferCompare(v); });
    PopValue(mCullStack, mask, kMaskCull, [this](auto v) { SetCull(v); });
    PopValue(mTextureWrapUStack, mask, kMaskTextureWrapU, [this](auto v) { SetTextureWrapU(v); });
    PopValue(mTextureWrapVStack, mask, kMaskTextureWrapV, [this](auto v) { SetTextureWrapV(v); });
    PopValue(mAlphaBlendStack, mask, kMaskAlphaBlend, [this](auto v) { SetAlphaBlend(v); });
    PopValue(mColorKeyStack, mask, kMaskColorKey, [this](auto v) { SetColorKey(v); });
    PopValue(mStippleStack, mask, kMaskStipple, [this](auto v) { SetStipple(v); });
    PopValue(mAlphaBlendSourceModeStack, mask, kMaskAlphaBlendSourceMode,
             [this](auto v) { SetAlphaBlendSourceMode(v); });
    PopValue(mAlphaBlendDestinationModeStack, mask, kMaskAlphaBlendDestinationMode,
             [this](auto v) { SetAlphaBlendDestinationMode(v); });
    // Say ZBufferOn and ZWriteOff were saved and the Z-buffer was since turned off.
    // SetZBuffer(ZBufferOn) stores ZWriteOn, and this call then brings back ZWriteOff; the other
    // way round, writes would stay on.
    PopValue(mZBufferWriteEnableStack, mask, kMaskZBufferWriteEnable,
             [this](auto v) { SetZBufferWriteEnable(v); });
}
