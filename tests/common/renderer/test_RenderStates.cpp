/*
 * Checks a block of render states that stores each value, sends it to the device in Direct3D
 * terms, skips repeats, and restores saved values through Push and Pop. The fixture builds a
 * device on a small offscreen surface, binds the block to it and records the device calls. Tests
 * compare up to three views of a state: the member stored in the block, the calls recorded, and
 * the value read back from the device. Debug text is diverted to gLog, so that a logged complaint
 * can be checked as well.
 */
#include "common/renderer/RenderStates.h"

#include "platform/DebugOutput.h"
#include "platform/graphics/CallRecorder.h"
#include "platform/graphics/Device3D.h"
#include "platform/graphics/Direct3D.h"
#include "platform/graphics/DirectDraw.h"
#include "platform/graphics/GraphicsEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Kept outside the fixture because Capture receives nothing but the text and so has no test object
// to write to. SetUp empties it, so one test's messages do not reach the next.
std::vector<std::string> gLog;
void Capture(const char* text) {
    gLog.emplace_back(text);
}

// A bare device on an offscreen target, its calls recorded; the block under test talks to it.
class RenderStatesTest : public testing::Test {
protected:
    void SetUp() override {
        ResetGraphicsEnvironment();
        Graphics().recorder = &mRecorder;
        gLog.clear();
        SetDebugOutputSink(Capture);
        ASSERT_EQ(DirectDrawCreate(nullptr, &mDraw), DD_OK);
        ASSERT_EQ(mDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.width = 32;
        desc.height = 32;
        desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY;
        ASSERT_EQ(mDraw->CreateSurface(&desc, &mTarget), DD_OK);
        ASSERT_EQ(mDraw->QueryDirect3D(&mDirect3D), DD_OK);
        ASSERT_EQ(mDirect3D->CreateDevice(GUID_RgbDevice, mTarget, &mDevice), DD_OK);
        // The flag says whether the block may send Z states. The caller decides this: one test
        // binds the same device again with false.
        mStates.Bind(mDevice, true);
        // Start-up calls are dropped here, so the tests count from zero.
        mRecorder.Clear();
    }
    void TearDown() override {
        // Unbinding comes first, so that the block does not keep a pointer to a released device.
        // The objects are then released in the reverse of the order they were created.
        mStates.Bind(nullptr, false);
        mDevice->Release();
        mDirect3D->Release();
        mTarget->Release();
        mDraw->Release();
        SetDebugOutputSink(nullptr);
        ResetGraphicsEnvironment();
    }

    // Setters reach the device through two different calls, one for render states and one for
    // light states. Adding both counts makes a result of 0 mean that nothing at all was sent.
    int DeviceCalls() const {
        return mRecorder.Count(DeviceCallKind::SetRenderState) +
               mRecorder.Count(DeviceCallKind::SetLightState);
    }
    // Asks the device itself, so it shows the value in force after a series of calls even where
    // the block's stored value differs.
    uint32_t DeviceRenderState(RenderState state) const {
        uint32_t value = 0;
        mDevice->GetRenderState(state, &value);
        return value;
    }

    CallRecorder mRecorder;
    DirectDraw* mDraw = nullptr;
    DrawSurface* mTarget = nullptr;
    Direct3D* mDirect3D = nullptr;
    Device3D* mDevice = nullptr;
    RenderStates mStates;
};

// One row of the table: a setter call and the exact device calls it must cause, in order.
struct Translation {
    const char* name;
    std::function<void(RenderStates&)> set;
    std::vector<std::pair<uint32_t, uint32_t>> expected; // render state, value
};

TEST_F(RenderStatesTest, EachSetterSendsItsDirect3DValue) {
    // A row with two pairs covers a setter that drives two device states: the Z-buffer also
    // switches writes, and the texture filter sets both magnification and minification. The
    // enumerators are not the device's values, as the rows for dithering and culling show, where 0
    // stands for on and for counter-clockwise.
    const std::vector<Translation> cases = {
        {"ZBuffer on",
         [](RenderStates& s) { s.SetZBuffer(ZBufferOn); },
         {{D3DRENDERSTATE_ZENABLE, 1}, {D3DRENDERSTATE_ZWRITEENABLE, 1}}},
        {"ZBuffer off",
         [](RenderStates& s) { s.SetZBuffer(ZBufferOff); },
         {{D3DRENDERSTATE_ZENABLE, 0}, {D3DRENDERSTATE_ZWRITEENABLE, 0}}},
        {"ZCompare less-equal",
         [](RenderStates& s) { s.SetZBufferCompare(ZCompareLessEqual); },
         {{D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL}}},
        {"ZCompare always",
         [](RenderStates& s) { s.SetZBufferCompare(ZCompareAlways); },
         {{D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS}}},
        {"shade Gouraud",
         [](RenderStates& s) { s.SetShadeMode(ShadeGouraud); },
         {{D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD}}},
        {"filter linear",
         [](RenderStates& s) { s.SetTextureFilter(FilterLinear); },
         {{D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR},
          {D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_LINEAR}}},
        {"blend modulate-alpha",
         [](RenderStates& s) { s.SetTextureBlend(BlendModulateAlpha); },
         {{D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATEALPHA}}},
        {"fill wireframe",
         [](RenderStates& s) { s.SetFillMode(FillWireframe); },
         {{D3DRENDERSTATE_FILLMODE, D3DFILL_WIREFRAME}}},
        {"dithering value 0 is on",
         [](RenderStates& s) { s.SetDithering(DitheringOn); },
         {{D3DRENDERSTATE_DITHERENABLE, 1}}},
        {"specular off",
         [](RenderStates& s) { s.SetSpecular(SpecularOff); },
         {{D3DRENDERSTATE_SPECULARENABLE, 0}}},
        {"antialias on",
         [](RenderStates& s) { s.SetAntiAliasing(AntiAliasingOn); },
         {{D3DRENDERSTATE_ANTIALIAS, D3DANTIALIAS_SORTINDEPENDENT}}},
        {"fog on", [](RenderStates& s) { s.SetFog(FogOn); }, {{D3DRENDERSTATE_FOGENABLE, 1}}},
        {"cull value 0 is counter-clockwise",
         [](RenderStates& s) { s.SetCull(CullCounterClockwise); },
         {{D3DRENDERSTATE_CULLMODE, D3DCULL_CCW}}},
        {"cull none",
         [](RenderStates& s) { s.SetCull(CullNone); },
         {{D3DRENDERSTATE_CULLMODE, D3DCULL_NONE}}},
        {"wrap u off",
         [](RenderStates& s) { s.SetTextureWrapU(WrapUOff); },
         {{D3DRENDERSTATE_WRAPU, 0}}},
        {"wrap v on",
         [](RenderStates& s) { s.SetTextureWrapV(WrapVOn); },
         {{D3DRENDERSTATE_WRAPV, 1}}},
        {"alpha blend on",
         [](RenderStates& s) { s.SetAlphaBlend(AlphaBlendOn); },
         {{D3DRENDERSTATE_ALPHABLENDENABLE, 1}}},
        {"source inverse-source-alpha",
         [](RenderStates& s) { s.SetAlphaBlendSourceMode(SourceInvSrcAlpha); },
         {{D3DRENDERSTATE_SRCBLEND, D3DBLEND_INVSRCALPHA}}},
        {"source dest-colour",
         [](RenderStates& s) { s.SetAlphaBlendSourceMode(SourceDestColor); },
         {{D3DRENDERSTATE_SRCBLEND, D3DBLEND_DESTCOLOR}}},
        {"source alpha-saturate",
         [](RenderStates& s) { s.SetAlphaBlendSourceMode(SourceSrcAlphaSat); },
         {{D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHASAT}}},
        {"destination source-colour",
         [](RenderStates& s) { s.SetAlphaBlendDestinationMode(DestinationSrcColor); },
         {{D3DRENDERSTATE_DESTBLEND, D3DBLEND_SRCCOLOR}}},
        {"destination inverse-source-alpha",
         [](RenderStates& s) { s.SetAlphaBlendDestinationMode(DestinationInvSrcAlpha); },
         {{D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA}}},
        {"colour key on",
         [](RenderStates& s) { s.SetColorKey(ColorKeyOn); },
         {{D3DRENDERSTATE_COLORKEYENABLE, 1}}},
        {"stipple off",
         [](RenderStates& s) { s.SetStipple(StippleOff); },
         {{D3DRENDERSTATE_STIPPLEENABLE, 0}}},
        {"perspective on",
         [](RenderStates& s) { s.SetPerspectiveCorrect(PerspectiveOn); },
         {{D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1}}},
    };
    for (const Translation& c : cases) {
        SCOPED_TRACE(c.name);
        // Without Reset, a setter given the value already stored would make no call and its row
        // would fail. The recorder is cleared after it, so that only the setter's own calls are
        // compared.
        mStates.Reset();
        mRecorder.Clear();
        c.set(mStates);
        const auto& calls = mRecorder.Calls();
        // Fatal on purpose: a surplus call would make the loop read past the end of the expected
        // list.
        ASSERT_EQ(calls.size(), c.expected.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].kind, DeviceCallKind::SetRenderState);
            EXPECT_EQ(calls[i].state, c.expected[i].first) << calls[i].Describe();
            EXPECT_EQ(calls[i].value, c.expected[i].second) << calls[i].Describe();
        }
    }
}

TEST_F(RenderStatesTest, FogModeIsALightState) {
    mStates.SetFogMode(FogModeLinear);
    ASSERT_EQ(mRecorder.Calls().size(), 1u);
    EXPECT_EQ(mRecorder.Calls()[0].kind, DeviceCallKind::SetLightState);
    EXPECT_EQ(mRecorder.Calls()[0].state, D3DLIGHTSTATE_FOGMODE);
    EXPECT_EQ(mRecorder.Calls()[0].value, uint32_t(D3DFOG_LINEAR));
}

TEST_F(RenderStatesTest, AnUnchangedValueMakesNoCallUntilReset) {
    mStates.SetCull(CullClockwise);
    // Equal to the stored value, so the device is not called and the count stays at 1.
    mStates.SetCull(CullClockwise);
    EXPECT_EQ(DeviceCalls(), 1);
    // After Reset the block no longer relies on what it sent before, so even the same value goes
    // out again and the count becomes 2.
    mStates.Reset();
    mStates.SetCull(CullClockwise);
    EXPECT_EQ(DeviceCalls(), 2);
}

TEST_F(RenderStatesTest, FogColourStartAndEndReachTheDeviceEveryTime) {
    mStates.SetFogColor(0x00336699);
    mStates.SetFogColor(0x00336699);
    mStates.SetFogStart(10.0f);
    mStates.SetFogStart(10.0f);
    mStates.SetFogEnd(200.0f);
    mStates.SetFogEnd(200.0f);
    // These three setters do not skip repeats. The two colour calls are render states, while the
    // two starts and two ends are light states, which makes four.
    EXPECT_EQ(mRecorder.Count(DeviceCallKind::SetRenderState), 2);
    EXPECT_EQ(mRecorder.Count(DeviceCallKind::SetLightState), 4);
    // The device takes an unsigned integer, so a float travels as its raw bits and not as the
    // rounded number 200.
    EXPECT_EQ(mRecorder.Calls().back().value, FloatBits(200.0f));
}

TEST_F(RenderStatesTest, ZStatesAreStoredButNeverSentToADeviceWithoutZBuffer) {
    // Binding again with false is enough to hold back all three Z setters, while the members must
    // still follow each change.
    mStates.Bind(mDevice, false);
    mStates.SetZBuffer(ZBufferOn);
    mStates.SetZBuffer(ZBufferOn);
    mStates.SetZBufferCompare(ZCompareLess);
    mStates.SetZBufferWriteEnable(ZWriteOff);
    EXPECT_EQ(mStates.mZBuffer, ZBufferOn);
    EXPECT_EQ(mStates.mZBufferCompare, ZCompareLess);
    EXPECT_EQ(mStates.mZBufferWriteEnable, ZWriteOff);
    EXPECT_EQ(DeviceCalls(), 0);
}

TEST_F(RenderStatesTest, AValueOutsideItsEnumerationIsStoredAndSendsNothing) {
    // The cast forces in a value that has no Direct3D counterpart. The member takes it, and the
    // device stays in the mode it had.
    mStates.SetShadeMode(static_cast<RenderStateShadeMode>(7));
    EXPECT_EQ(mStates.mShadeMode, 7);
    EXPECT_EQ(DeviceCalls(), 0);
}

// Z writes switched off on their own, then the Z-buffer switched on (which turns writes on at the
// device): switching writes off again must reach the device.
TEST_F(RenderStatesTest, ZBufferKeepsTheStoredWriteStateInStepWithTheDevice) {
    mStates.SetZBuffer(ZBufferOff);
    mStates.SetZBufferWriteEnable(ZWriteOff);
    mStates.SetZBuffer(ZBufferOn);
    EXPECT_EQ(DeviceRenderState(D3DRENDERSTATE_ZWRITEENABLE), 1u);
    // If the stored value had stayed at ZWriteOff, the next call would count as unchanged and be
    // skipped, and the device would go on writing Z.
    EXPECT_EQ(mStates.mZBufferWriteEnable, ZWriteOn);
    mStates.SetZBufferWriteEnable(ZWriteOff);
    EXPECT_EQ(DeviceRenderState(D3DRENDERSTATE_ZWRITEENABLE), 0u);
}

TEST_F(RenderStatesTest, PushAndPopOfTheColourKeyMakeTwoCalls) {
    mStates.SetColorKey(ColorKeyOff);
    mRecorder.Clear();
    // Push makes no device call. The two counted below are the change to on and the return to off
    // made by Pop.
    mStates.Push(kMaskColorKey);
    mStates.SetColorKey(ColorKeyOn);
    mStates.Pop();
    EXPECT_EQ(mStates.mColorKey, ColorKeyOff);
    EXPECT_EQ(DeviceRenderState(D3DRENDERSTATE_COLORKEYENABLE), 0u);
    EXPECT_EQ(DeviceCalls(), 2);
}

TEST_F(RenderStatesTest, EachBlendModeBitRestoresOnlyItsOwnMode) {
    struct Case {
        uint32_t mask;
        bool sourceRestored, destinationRestored;
    };
    // The three rows identify the bits: 0x200000 covers the source mode, 0x400000 the destination
    // mode, and 0x600000 both. A mode left out of the mask keeps what was set between Push and
    // Pop.
    for (const Case& c :
         {Case{0x600000, true, true}, Case{0x200000, true, false}, Case{0x400000, false, true}}) {
        SCOPED_TRACE(c.mask);
        // Both modes go back to zero at the start of each round, because the round before may have
        // left either of them changed.
        mStates.SetAlphaBlendSourceMode(SourceZero);
        mStates.SetAlphaBlendDestinationMode(DestinationZero);
        mStates.Push(c.mask);
        mStates.SetAlphaBlendSourceMode(SourceSrcAlpha);
        mStates.SetAlphaBlendDestinationMode(DestinationInvSrcAlpha);
        mStates.Pop();
        EXPECT_EQ(mStates.mAlphaBlendSourceMode, c.sourceRestored ? SourceZero : SourceSrcAlpha);
        EXPECT_EQ(mStates.mAlphaBlendDestinationMode,
                  c.destinationRestored ? DestinationZero : DestinationInvSrcAlpha);
        EXPECT_EQ(DeviceRenderState(D3DRENDERSTATE_SRCBLEND),
                  c.sourceRestored ? uint32_t(D3DBLEND_ZERO) : uint32_t(D3DBLEND_SRCALPHA));
    }
}

// Every state changed under a full push comes back, stored and at the device, and nested
// pushes unwind in order.
TEST_F(RenderStatesTest, NestedPushesRestoreExactlyTheMaskedStates) {
    mStates.SetCull(CullNone);
    mStates.SetFog(FogOff);
    mStates.SetFogStart(5.0f);
    mStates.SetTextureFilter(FilterNearest);
    // This outer level saves cull none and fog start 5; the inner one saves only the nearest
    // filter.
    mStates.Push(kMaskCull | kMaskFogStart);
    mStates.SetCull(CullClockwise);
    mStates.SetFogStart(50.0f);
    mStates.SetFog(FogOn); // not masked: stays
    mStates.Push(kMaskTextureFilter);
    mStates.SetTextureFilter(FilterLinear);
    mStates.SetCull(CullCounterClockwise);
    mStates.Pop();
    EXPECT_EQ(mStates.mTextureFilter, FilterNearest);
    // The cull mode changed while the inner level was open, but that level's mask does not name
    // it, so its Pop leaves counter-clockwise in place. The outer Pop then goes back to CullNone,
    // the value from before both pushes.
    EXPECT_EQ(mStates.mCull, CullCounterClockwise);
    mStates.Pop();
    EXPECT_EQ(mStates.mCull, CullNone);
    EXPECT_EQ(mStates.mFogStart, 5.0f);
    EXPECT_EQ(mStates.mFog, FogOn);
    EXPECT_EQ(DeviceRenderState(D3DRENDERSTATE_CULLMODE), uint32_t(D3DCULL_NONE));
    EXPECT_EQ(DeviceRenderState(D3DRENDERSTATE_TEXTUREMAG), uint32_t(D3DFILTER_NEAREST));
}

TEST_F(RenderStatesTest, AFullMaskPushAndPopBringsEveryStateBack) {
    mStates.SetZBuffer(ZBufferOn);
    mStates.SetZBufferCompare(ZCompareLessEqual);
    mStates.SetAlphaBlend(AlphaBlendOff);
    mStates.SetFogColor(0x112233);
    // From here each state moves to a different value, so one that Pop missed would show in the
    // checks below.
    mStates.Push(kMaskAllStates);
    mStates.SetZBuffer(ZBufferOff);
    mStates.SetZBufferCompare(ZCompareAlways);
    mStates.SetAlphaBlend(AlphaBlendOn);
    mStates.SetFogColor(0x445566);
    mStates.Pop();
    EXPECT_EQ(mStates.mZBuffer, ZBufferOn);
    // This state was not set directly in the test: switching the Z-buffer on and off carried it
    // along. After Pop both have to be on again, in the block and at the device.
    EXPECT_EQ(mStates.mZBufferWriteEnable, ZWriteOn);
    EXPECT_EQ(mStates.mZBufferCompare, ZCompareLessEqual);
    EXPECT_EQ(mStates.mAlphaBlend, AlphaBlendOff);
    EXPECT_EQ(mStates.mFogColor, 0x112233u);
    EXPECT_EQ(DeviceRenderState(D3DRENDERSTATE_ZENABLE), 1u);
    EXPECT_EQ(DeviceRenderState(D3DRENDERSTATE_ZWRITEENABLE), 1u);
    EXPECT_EQ(DeviceRenderState(D3DRENDERSTATE_ALPHABLENDENABLE), 0u);
}

TEST_F(RenderStatesTest, APopWithoutPushIsLoggedAndChangesNothing) {
    mStates.SetCull(CullNone);
    mRecorder.Clear();
    // With nothing pushed, Pop has no level to take values from. It leaves the stored states
    // alone, makes no device call and writes a message.
    mStates.Pop();
    EXPECT_EQ(mStates.mCull, CullNone);
    EXPECT_EQ(DeviceCalls(), 0);
    // Fatal because back() on an empty vector is undefined.
    ASSERT_FALSE(gLog.empty());
    EXPECT_NE(gLog.back().find("without a matching Push"), std::string::npos);
}

} // namespace
