/*
 * Follows the renderer from start-up through device builds to release, mostly on paths where
 * something is absent or fails. Start() enumerates drivers, devices and display modes, and
 * Window() or Fullscreen() then builds buffers, viewport and default states between the destroy
 * and create callbacks. Tests therefore change the simulated graphics configuration before
 * Start(), and set most faults just before the call that should meet them. Failures come back as
 * false and are read from the captured log, where one line names the failed step and the next
 * gives the error text.
 */
#include "RendererTestFixture.h"

#include "common/renderer/DirectXErrorText.h"
#include "common/renderer/RendererEnumeration.h"
#include "common/renderer/RendererError.h"
#include "platform/graphics/D3DTypes.h"

#include <cctype>

using namespace platform;
using namespace renderer_test;

namespace {

using RendererStartupTest = RendererTest;

// "<prefix><text> in file D:\develop\common\renderer\renderer at line <digits>"
bool IsErrorLine(const std::string& line, const std::string& prefixAndText) {
    // The path is fixed text but the number after it is left open, so code in the renderer can
    // move without breaking these tests.
    const std::string middle = " in file D:\\develop\\common\\renderer\\renderer at line ";
    const std::string head = prefixAndText + middle;
    // A search limited to position 0 is a test for the prefix. A line that ends right after it
    // holds no digits and is refused, since the loop below would accept it.
    if (line.rfind(head, 0) != 0 || line.size() == head.size())
        return false;
    for (size_t i = head.size(); i < line.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(line[i])))
            return false;
    return true;
}

// Different codes may share a text, as the two out-of-memory codes do. The last two cases sit on
// either side of the end of the known range: 0x88760319 has a text and 0x8876031A does not.
TEST(DirectXErrorText, KnownAndUnknownCodes) {
    struct Case {
        HResult code;
        const char* text;
    };
    const Case cases[] = {
        {0, "No error."},
        {0x88760000u, "Unrecognized error value."},
        {0x80004005u, "Generic failure."},
        {0x8007000Eu, "DirectDraw does not have enough memory to perform the operation."},
        {0x8876017Cu, "DirectDraw does not have enough memory to perform the operation."},
        {0x88760078u, "DirectDraw does not support the requested mode."},
        {0x887601C2u, "Access to this surface is being refused because the surface memory is "
                      "gone. The DirectDrawSurface object representing this surface should have "
                      "Restore called on it."},
        {0x887600D7u, "Surface doesn't currently have a color key"},
        {0x887602D0u, "D3DERR_TEXTURE_NO_SUPPORT"},
        {0x88760313u, "The file was not found."},
        {0x88760319u, "D3DRMERR_UNABLETOEXECUTE"},
        {0x8876031Au, "Unrecognized error value."},
    };
    // The text is compared by content, and a mismatch prints its code in hexadecimal, the way the
    // table is written.
    for (const Case& c : cases)
        EXPECT_STREQ(DirectXErrorToString(c.code), c.text) << std::hex << c.code;
}

TEST_F(RendererStartupTest, ACaughtErrorIsLoggedAsTwoLines) {
    try {
        // Line number, failed step and error code travel in the exception. The catching method
        // adds only its own name when it logs, so one error can be reported under the name of
        // whoever caught it.
        ThrowRendererError(123, "CreateSurface()", DDERR_SURFACELOST);
    } catch (const RendererError& error) {
        error.Log("Renderer::Window() failed during ");
    }
    ASSERT_EQ(CapturedLog().size(), 2u);
    EXPECT_EQ(CapturedLog()[0], "Renderer::Window() failed during CreateSurface() in file "
                                "D:\\develop\\common\\renderer\\renderer at line 123");
    EXPECT_EQ(CapturedLog()[1],
              std::string("  Error = \"") + DirectXErrorToString(DDERR_SURFACELOST) + "\"");
}

TEST_F(RendererStartupTest, TheModeTableKeepsModesUpTo1024By768AndChoosesTheLast640By480By16) {
    // The modes are read during Start(), so the list has to be in place before that call.
    auto& modes = Graphics().config.displayModes;
    modes = {{320, 240, 16},  {640, 480, 16}, {1280, 1024, 16}, {1024, 1024, 16},
             {1024, 768, 16}, {640, 480, 16}, {800, 600, 16}};
    ASSERT_TRUE(Start());
    // 1280 by 1024 is too large, and 1024 by 1024 fits in width but not in height. The other five
    // keep their order: 320, 640, 1024, 640 and 800 pixels wide, at indices 0 to 4.
    ASSERT_EQ(gRenderer.mDisplayModeCount, 5);
    EXPECT_EQ(gRenderer.mDisplayModes[3].mWidth, 640); // the second 640x480
    EXPECT_EQ(gRenderer.mDisplayModes[2].mWidth, 1024);
    EXPECT_EQ(gRenderer.mDisplayModes[2].mHeight, 768);
    // Both 640 by 480 entries match and the later one wins, index 3 and not 1. The pointer checked
    // next must agree with this index.
    EXPECT_EQ(gRenderer.mCurrentModeIndex, 3);
    EXPECT_EQ(gRenderer.mCurrentMode, &gRenderer.mDisplayModes[3]);
}

TEST_F(RendererStartupTest, WithoutA640By480By16ModeTheFirstModeIsCurrent) {
    Graphics().config.displayModes = {{800, 600, 16}, {1024, 768, 16}};
    ASSERT_TRUE(Start());
    EXPECT_EQ(gRenderer.mCurrentModeIndex, 0);
}

// Every width is different, so the last kept entry tells where the table stopped: 60 modes are
// offered, and index 49 holds 320 + 49 = 369. The ten surplus modes are dropped without failing
// the start.
TEST_F(RendererStartupTest, TheModeTableStopsAtFifty) {
    auto& modes = Graphics().config.displayModes;
    modes.clear();
    for (uint32_t i = 0; i < 60; ++i)
        modes.push_back({320 + i, 240, 16});
    ASSERT_TRUE(Start());
    EXPECT_EQ(gRenderer.mDisplayModeCount, 50);
    EXPECT_EQ(gRenderer.mDisplayModes[49].mWidth, 369);
}

TEST_F(RendererStartupTest, HardwareComesFirstUnlessForbidden) {
    // One row of the table: the flags passed at start-up and the device list and memory choice
    // expected from them.
    struct Case {
        uint8_t flags;
        int devices;
        bool hardwareChosen;
        uint8_t systemMemory;
    };
    // Flags 0 list both devices and choose the hardware one. 2 and 1 each leave a single software
    // device, and 1 also turns on system memory.
    for (const Case& c : {Case{0, 2, true, 0}, Case{2, 1, false, 0}, Case{1, 1, false, 1}}) {
        SCOPED_TRACE(int(c.flags));
        ASSERT_TRUE(StartWindowed(640, 480, c.flags));
        EXPECT_EQ(gRenderer.mDeviceCount, c.devices);
        EXPECT_EQ(gRenderer.IsHardwareDevice(), c.hardwareChosen);
        EXPECT_EQ(gRenderer.mSystemMemory, c.systemMemory);
        EXPECT_EQ(gRenderer.mCurrentDevice->mGuid == GUID_HalDevice, c.hardwareChosen);
        // Releases everything so that the next pass enumerates again under its own flags.
        gRenderer.ReleaseAll();
    }
}

TEST_F(RendererStartupTest, DeviceSearchPrefersMmxToRampAndRgb) {
    ASSERT_TRUE(Start(2));
    // The enumerated table is replaced by three hand-made records. They stand in the reverse order
    // of preference, so a search that simply took the first match would fail.
    gRenderer.mDeviceCount = 3;
    const Guid order[] = {GUID_RgbDevice, GUID_RampDevice, GUID_MmxDevice};
    for (int i = 0; i < 3; ++i) {
        gRenderer.mDevices[i] = DeviceRecord{};
        gRenderer.mDevices[i].mGuid = order[i];
        gRenderer.mDevices[i].mDesc.deviceRenderBitDepth = DDBD_16;
    }
    // With MMX the MMX device at index 2 wins. Without it that device is passed over and the ramp
    // device at index 1 beats RGB at index 0.
    gRenderer.mCpuHasMmx = 1;
    EXPECT_EQ(gRenderer.FindDevice(DDBD_16), 2);
    gRenderer.mCpuHasMmx = 0;
    EXPECT_EQ(gRenderer.FindDevice(DDBD_16), 1);
    // None of the records offers a depth of 32 bits, and -1 reports that there is no match.
    EXPECT_EQ(gRenderer.FindDevice(DDBD_32), -1);
}

TEST_F(RendererStartupTest, AFullscreenModeThatIsNotListedFailsWithTheTwoLines) {
    Graphics().config.displayModes = {{640, 480, 16}};
    ASSERT_TRUE(Start());
    EXPECT_FALSE(gRenderer.Fullscreen(800, 600, 16));
    const auto lines = LogLinesStartingWith("Renderer::Fullscreen() failed during ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(IsErrorLine(lines[0], "Renderer::Fullscreen() failed during Unable to find a "
                                      "display mode to match request"))
        << lines[0];
    // The mode is missed in the renderer's own table and not by a DirectDraw call, so the error
    // code is 0 and its text reads as no error.
    EXPECT_GE(FindLogLine("  Error = \"No error.\""), 0);
    EXPECT_FALSE(gRenderer.IsDeviceReady());
}

TEST_F(RendererStartupTest, AFailedDisplayModeChangeLogsTheModeAndTheTwoLines) {
    ASSERT_TRUE(Start());
    // The mode is in the table, so the search succeeds and the failure comes from the device
    // itself. This is the later of the two ways in which a mode request can fail.
    Graphics().faults.FailNthCall(GraphicsOp::SetDisplayMode, 1, DDERR_INVALIDMODE);
    EXPECT_FALSE(gRenderer.Fullscreen(640, 480, 16));
    const int modeLine = FindLogLine("SetDisplayMode to 640x480x16 failed.");
    ASSERT_GE(modeLine, 0);
    const auto& log = CapturedLog();
    // The two error lines must follow the mode line directly, so the log needs at least three
    // entries from there on before they can be indexed.
    ASSERT_GE(log.size(), size_t(modeLine) + 3);
    EXPECT_TRUE(IsErrorLine(log[modeLine + 1],
                            "Renderer::Fullscreen() failed during Renderer::SetDisplayMode()"))
        << log[modeLine + 1];
    EXPECT_EQ(log[modeLine + 2], "  Error = \"DirectDraw does not support the requested mode.\"");
    EXPECT_FALSE(gRenderer.IsDeviceReady());
    // A failed build leaves no half-built state: the device and the default viewport are both
    // null.
    EXPECT_EQ(gRenderer.mDevice, nullptr);
    EXPECT_EQ(gRenderer.mDefaultViewport, nullptr);
}

// When a secondary driver is offered the renderer starts on it, and mIsPrimary becomes 0. Start()
// succeeds all the same; only the later request for a window is refused, with an explanation in
// the log.
TEST_F(RendererStartupTest, AWindowNeedsThePrimaryDriver) {
    Graphics().config.offerSecondaryDriver = true;
    ASSERT_TRUE(Start());
    EXPECT_EQ(gRenderer.mIsPrimary, 0);
    EXPECT_FALSE(gRenderer.Window(640, 480));
    EXPECT_GE(FindLogLine("It is not possible to create a D3D window with a hardware DirectDraw "
                          "device.  Check the mIsPrimary flag before calling D3DAppWindow."),
              0);
}

TEST_F(RendererStartupTest, WithOnlyThePrimaryDriverTheRendererRunsOnIt) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(gRenderer.mIsPrimary, 1);
}

// The failure comes in the middle of start-up, at the enumeration of 3D devices. The error is
// logged once, under the name of the outer method, and the DirectDraw pointer is null afterwards.
TEST_F(RendererStartupTest, AFailedStartIsLoggedAndLeavesNothingBehind) {
    Graphics().faults.FailNthCall(GraphicsOp::EnumDevices, 1, DDERR_GENERIC);
    EXPECT_FALSE(Start());
    EXPECT_GE(FindLogLine("  Error = \"Generic failure.\""), 0);
    EXPECT_EQ(LogLinesStartingWith("Renderer::Initialize() failed during EnumerateDirect3DDevices")
                  .size(),
              1u);
    EXPECT_EQ(gRenderer.mDirectDraw, nullptr);
}

// The defaults reach the device in their order after every build; a device without a Z-buffer
// never hears of the Z states. ZBuffer already switches Z writes on, so the closing write-enable
// finds nothing to change.
TEST_F(RendererStartupTest, TheDefaultStatesAreSentInOrderAfterAModeSet) {
    // The order is part of the check, because the recorded calls are compared as a sequence.
    // Adding, dropping or moving a default state in the renderer means changing this list too.
    const std::vector<std::pair<RenderState, uint32_t>> withZ = {
        {D3DRENDERSTATE_ZENABLE, 1},
        {D3DRENDERSTATE_ZWRITEENABLE, 1},
        {D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1},
        {D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_NEAREST},
        {D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_NEAREST},
        {D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE},
        {D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID},
        {D3DRENDERSTATE_DITHERENABLE, 0},
        {D3DRENDERSTATE_SPECULARENABLE, 0},
        {D3DRENDERSTATE_ANTIALIAS, D3DANTIALIAS_NONE},
        {D3DRENDERSTATE_FOGENABLE, 0},
        {D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRENDERSTATE_CULLMODE, D3DCULL_CCW},
        {D3DRENDERSTATE_WRAPU, 0},
        {D3DRENDERSTATE_WRAPV, 0},
        {D3DRENDERSTATE_ALPHABLENDENABLE, 0},
        {D3DRENDERSTATE_COLORKEYENABLE, 0},
        {D3DRENDERSTATE_STIPPLEENABLE, 0},
        {D3DRENDERSTATE_SRCBLEND, D3DBLEND_ZERO},
        {D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO},
    };
    for (bool hasZBuffer : {true, false}) {
        SCOPED_TRACE(hasZBuffer ? "with a Z-buffer" : "without a Z-buffer");
        // Each pass starts afresh, since the one before ended with ReleaseAll() and the edits to
        // the device table must not carry over.
        ASSERT_TRUE(Start());
        // The table is edited between enumeration and build, and for every device, because the
        // build is free to pick any of them.
        if (!hasZBuffer)
            for (int i = 0; i < gRenderer.mDeviceCount; ++i) {
                gRenderer.mDevices[i].mHasZBuffer = 0;
                gRenderer.mDevices[i].mDesc.deviceZBufferBitDepth = 0;
            }
        // Clears what was recorded during start-up, so the list below holds only the states sent
        // by the mode set.
        mRecorder.Clear();
        ASSERT_TRUE(gRenderer.Fullscreen(640, 480, 16));
        std::vector<std::pair<RenderState, uint32_t>> sent;
        // Follows the scene through the recorded calls: each state has to be sent between
        // BeginScene and EndScene.
        bool sceneOpen = false;
        for (const DeviceCall& call : mRecorder.Calls()) {
            if (call.kind == DeviceCallKind::BeginScene)
                sceneOpen = true;
            if (call.kind == DeviceCallKind::EndScene)
                sceneOpen = false;
            if (call.kind == DeviceCallKind::SetRenderState) {
                EXPECT_TRUE(sceneOpen) << call.Describe();
                sent.emplace_back(RenderState(call.state), call.value);
            }
        }
        auto expected = withZ;
        // Three of the 21 states concern Z, so 18 remain, in unchanged order.
        if (!hasZBuffer)
            std::erase_if(expected, [](const auto& s) {
                return s.first == D3DRENDERSTATE_ZENABLE ||
                       s.first == D3DRENDERSTATE_ZWRITEENABLE || s.first == D3DRENDERSTATE_ZFUNC;
            });
        EXPECT_EQ(sent, expected);
        // The Z-buffer wrapper exists in both cases; it is the surface inside it that is null when
        // the device has no Z-buffer.
        EXPECT_EQ(gRenderer.mZBuffer->mSurface != nullptr, hasZBuffer);
        gRenderer.ReleaseAll();
    }
}

// Each build after the first calls destroy once and then create once, so destroys stay one behind
// creates. The final ReleaseAll() calls destroy without a create, which brings both to three.
TEST_F(RendererStartupTest, ABuildRunsBetweenTheDestroyAndCreateCallbacks) {
    ASSERT_TRUE(StartWindowed(640, 480));
    EXPECT_EQ(Callbacks().creates, 1);
    EXPECT_EQ(Callbacks().destroys, 0); // nothing was created before the first build
    ASSERT_TRUE(gRenderer.Fullscreen(800, 600, 16));
    EXPECT_EQ(Callbacks().destroys, 1);
    EXPECT_EQ(Callbacks().creates, 2);
    EXPECT_EQ(Callbacks().lastWidth, 800);
    // Going to full screen at 800 by 600 leaves the remembered window width alone, so it stays at
    // 640.
    EXPECT_EQ(gRenderer.mWindowedWidth, 640);
    EXPECT_TRUE(gRenderer.mFullscreen);
    ASSERT_TRUE(gRenderer.Window(640, 480));
    EXPECT_FALSE(gRenderer.mFullscreen);
    EXPECT_EQ(Callbacks().destroys, 2);
    gRenderer.ReleaseAll();
    EXPECT_EQ(Callbacks().destroys, 3);
}

TEST_F(RendererStartupTest, AFailingCreateCallbackFailsTheBuild) {
    // The callback answers 0, which the renderer treats as a failed step of the build, the same as
    // an error from the device.
    Callbacks().createAnswer = 0;
    ASSERT_TRUE(Start());
    EXPECT_FALSE(gRenderer.Window(640, 480));
    EXPECT_EQ(
        LogLinesStartingWith("Renderer::Window() failed during CallDeviceCreateCallback()").size(),
        1u);
    EXPECT_FALSE(gRenderer.IsDeviceReady());
    // The viewports are gone again after the failed build. Render() then answers 0 and draws
    // nothing, so a caller may keep calling it after a failure.
    EXPECT_EQ(gRenderer.mDefaultViewport, nullptr);
    EXPECT_EQ(gRenderer.mCurrentViewport, nullptr);
    EXPECT_EQ(gRenderer.Render(), 0);
}

TEST_F(RendererStartupTest, TooLittleVideoMemoryForTheBuffersIsExplained) {
    // One 640 by 480 buffer at 16 bits takes 614400 bytes, so 1000 bytes cannot hold even the
    // first surface.
    Graphics().config.videoMemoryBytes = 1000;
    ASSERT_TRUE(Start());
    EXPECT_FALSE(gRenderer.Fullscreen(640, 480, 16));
    EXPECT_GE(FindLogLine("There was not enough video memory to create the rendering surface.\n"
                          "Please restart the program and try another fullscreen mode with less "
                          "resolution or lower bit depth."),
              0);
    // The error is logged at two levels: CreateBuffers() names the surface call that failed, and
    // Fullscreen() then names CreateBuffers(). Each level must appear exactly once.
    EXPECT_EQ(
        LogLinesStartingWith("Renderer::CreateBuffers() failed during CreateSurface()").size(), 1u);
    EXPECT_EQ(LogLinesStartingWith("Renderer::Fullscreen() failed during Renderer::CreateBuffers()")
                  .size(),
              1u);
}

// The callback is called once per format, appends it to the table and returns true to continue the
// enumeration. The choice stays at index 0 until a palettised format arrives and moves it there.
TEST(TextureFormatCallback, TheLastPalettisedFormatWinsElseTheFirst) {
    TextureFormatTable table;
    SurfaceDesc rgb565;
    rgb565.pixelFormat.flags = DDPF_RGB;
    rgb565.pixelFormat.rBitMask = 0xF800;
    rgb565.pixelFormat.gBitMask = 0x07E0;
    rgb565.pixelFormat.bBitMask = 0x001F;
    SurfaceDesc palettised;
    palettised.pixelFormat.flags = DDPF_PALETTEINDEXED8;
    EXPECT_TRUE(TextureFormatCallback(&rgb565, &table));
    EXPECT_EQ(table.mChosen, 0);
    EXPECT_TRUE(TextureFormatCallback(&palettised, &table));
    EXPECT_EQ(table.mChosen, 1);
    EXPECT_EQ(table.mFormats[1].mPaletteBits, 8);
    // The channel widths are the numbers of set bits in the masks: 0xF800 has five, 0x07E0 six and
    // 0x001F five.
    EXPECT_EQ(table.mFormats[0].mRedBits, 5);
    EXPECT_EQ(table.mFormats[0].mGreenBits, 6);
    EXPECT_EQ(table.mFormats[0].mBlueBits, 5);

    // A second table without any palettised format, where the choice has to stay at the first
    // entry.
    TextureFormatTable single;
    SurfaceDesc argb4444;
    argb4444.pixelFormat.flags = DDPF_RGB | DDPF_ALPHAPIXELS;
    argb4444.pixelFormat.rgbAlphaBitMask = 0xF000;
    argb4444.pixelFormat.rBitMask = 0x0F00;
    argb4444.pixelFormat.gBitMask = 0x00F0;
    argb4444.pixelFormat.bBitMask = 0x000F;
    TextureFormatCallback(&argb4444, &single);
    const TextureFormat& f = single.mFormats[0];
    EXPECT_EQ(single.mChosen, 0);
    // Four masks of four bits each fill the 16-bit pixel, with the alpha bits counted apart from
    // the colours.
    EXPECT_EQ(f.mRedBits + f.mGreenBits + f.mBlueBits + f.mAlphaBits, 16);
    EXPECT_EQ(f.mAlphaBits, 4);

    // Together with the entry already there this offers 61 formats. The count stops at the table's
    // size and the surplus is ignored, so a long list cannot write past the end.
    for (int i = 0; i < 60; ++i)
        TextureFormatCallback(&rgb565, &single);
    EXPECT_EQ(single.mCount, kMaxTextureFormats);
}

} // namespace
