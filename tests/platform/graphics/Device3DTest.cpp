// The three-dimensional device as the renderer drives it: enumeration, handles, scenes,
// viewports, the recorder and injected failures.

#include "GraphicsTestScene.h"

#include "platform/graphics/CallRecorder.h"

#include <string>

namespace platform::test {
namespace {

// Everything starts at zero or false, so a device that is never enumerated fails the checks made
// on it. The callback adds to count, so each enumeration needs a fresh object.
struct Found {
    int count = 0;
    bool halHardware = false, rgbSoftware = false;
    std::uint32_t halBlend = 0, rgbBlend = 0, rgbTexture = 0, halTexture = 0;
};

// The hardware device is read from the first description and the RGB device from the second. A
// colour model of 0 marks a description that does not apply, which is how a software device is
// told from a hardware one. Returning true asks for the next device.
bool CollectDevice(const Guid* guid, const char*, const char*, const DeviceDesc* hw,
                   const DeviceDesc* sw, void* context) {
    auto* f = static_cast<Found*>(context);
    ++f->count;
    if (*guid == GUID_HalDevice) {
        f->halHardware = hw->colorModel != 0;
        f->halBlend = hw->triCaps.srcBlendCaps;
        f->halTexture = hw->triCaps.textureCaps;
    } else if (*guid == GUID_RgbDevice) {
        f->rgbSoftware = hw->colorModel == 0 && sw->colorModel == D3DCOLOR_RGB;
        f->rgbBlend = sw->triCaps.srcBlendCaps;
        f->rgbTexture = sw->triCaps.textureCaps;
    }
    return true;
}

TEST(Device3DEnumeration, OffersAHardwareAndAnRgbDeviceWithDifferentCaps) {
    GraphicsTestScene scene;
    Found found;
    ASSERT_EQ(scene.d3d->EnumDevices(&CollectDevice, &found), D3D_OK);
    EXPECT_EQ(found.count, 2);
    EXPECT_TRUE(found.halHardware);
    EXPECT_TRUE(found.rgbSoftware);
    // By default the two devices differ where a renderer has to choose: the hardware one blends by
    // source alpha and takes textures of any size, the RGB one lacks that blend and wants powers
    // of two.
    EXPECT_TRUE(found.halBlend & D3DPBLENDCAPS_SRCALPHA);
    EXPECT_FALSE(found.rgbBlend & D3DPBLENDCAPS_SRCALPHA);
    EXPECT_FALSE(found.halTexture & (D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY));
    EXPECT_TRUE(found.halTexture & D3DPTEXTURECAPS_PERSPECTIVE);
    EXPECT_TRUE(found.rgbTexture & D3DPTEXTURECAPS_POW2);
    const DeviceDesc hal = Direct3D::HardwareDesc();
    EXPECT_EQ(hal.deviceZBufferBitDepth, static_cast<std::uint32_t>(DDBD_16));
    EXPECT_TRUE(hal.deviceRenderBitDepth & DDBD_16);
    EXPECT_EQ(hal.maxVertexCount, 65535u);
    EXPECT_EQ(hal.maxTextureWidth, 1024u);

    // The configuration is consulted at each enumeration, so the same Direct3D object now reports
    // the RGB device without its limits.
    Graphics().config.limitSoftwareDevice = false;
    Found unlimited;
    scene.d3d->EnumDevices(&CollectDevice, &unlimited);
    EXPECT_TRUE(unlimited.rgbBlend & D3DPBLENDCAPS_SRCALPHA);
    EXPECT_FALSE(unlimited.rgbTexture & D3DPTEXTURECAPS_POW2);

    Graphics().config.offerHardwareDevice = false;
    Found softwareOnly;
    scene.d3d->EnumDevices(&CollectDevice, &softwareOnly);
    EXPECT_EQ(softwareOnly.count, 1);
}

// Reduces each format to its kind and keeps the order of enumeration, which is what the test
// compares.
bool CollectFormat(const SurfaceDesc* desc, void* context) {
    auto* kinds = static_cast<std::vector<PixelKind>*>(context);
    kinds->push_back(ClassifyFormat(desc->pixelFormat));
    return true;
}

TEST(Device3DEnumeration, TextureFormatsCome565First) {
    GraphicsTestScene scene;
    std::vector<PixelKind> kinds;
    ASSERT_EQ(scene.device->EnumTextureFormats(&CollectFormat, &kinds), D3D_OK);
    // Comparing whole vectors fixes both the order and the absence of further formats, which
    // matters to a caller that takes the first one that suits it.
    EXPECT_EQ(kinds, (std::vector<PixelKind>{PixelKind::Rgb565, PixelKind::Rgb555,
                                             PixelKind::Argb4444, PixelKind::Argb1555}));
}

// A handle belongs to the texture or material and not to the device it was first asked for, so a
// renderer may keep its handles when it replaces the device. Once the object itself is released,
// the handle must stop resolving.
TEST(Device3DHandles, TextureAndMaterialHandlesSurviveADeviceRebuild) {
    ResetGraphicsEnvironment();
    HeadlessDevice first(16, 16, false);
    ASSERT_EQ(first.Status(), DD_OK);
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.width = desc.height = 4;
    desc.caps.caps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
    DrawSurface* texture = nullptr;
    ASSERT_EQ(first.draw->CreateSurface(&desc, &texture), DD_OK);
    Material3D* material = nullptr;
    ASSERT_EQ(first.d3d->CreateMaterial(&material), D3D_OK);
    TextureHandle textureBefore = 0;
    MaterialHandle materialBefore = 0;
    ASSERT_EQ(texture->GetHandle(first.device, &textureBefore), D3D_OK);
    ASSERT_EQ(material->GetHandle(first.device, &materialBefore), D3D_OK);
    // Tear the device down and build another on the same target.
    first.device->Release();
    // The pointers are cleared after each release so that first is left holding nothing that is
    // already gone.
    first.device = nullptr;
    first.viewport->Release();
    first.viewport = nullptr;
    Device3D* rebuilt = nullptr;
    // The driver, the target surface, the texture and the material all live on; only the device
    // and its viewport are replaced.
    ASSERT_EQ(first.d3d->CreateDevice(GUID_RgbDevice, first.back, &rebuilt), D3D_OK);
    TextureHandle textureAfter = 0;
    MaterialHandle materialAfter = 0;
    ASSERT_EQ(texture->GetHandle(rebuilt, &textureAfter), D3D_OK);
    ASSERT_EQ(material->GetHandle(rebuilt, &materialAfter), D3D_OK);
    EXPECT_EQ(textureAfter, textureBefore);
    EXPECT_EQ(materialAfter, materialBefore);
    EXPECT_EQ(rebuilt->SetLightState(D3DLIGHTSTATE_MATERIAL, materialAfter), D3D_OK);
    EXPECT_EQ(rebuilt->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, textureAfter), D3D_OK);
    material->Release();
    EXPECT_EQ(Material3D::FromHandle(materialAfter), nullptr);
    EXPECT_EQ(rebuilt->SetLightState(D3DLIGHTSTATE_MATERIAL, materialAfter), DDERR_INVALIDPARAMS)
        << "a released material's handle is refused";
    // The texture is still selected in the render state here. Selecting it does not keep it alive,
    // so its handle stops resolving at once.
    texture->Release();
    EXPECT_EQ(DrawSurface::FromHandle(textureAfter), nullptr);
    rebuilt->Release();
}

TEST(Device3DHandles, TextureLoadCopiesEveryLevelAndCanBeFailed) {
    GraphicsTestScene scene;
    // Builds a 4 x 4 texture with one further level of 2 x 2; the caller adds the memory flags.
    // The check inside is EXPECT because the lambda returns a value.
    auto make = [&](std::uint32_t caps) {
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_MIPMAPCOUNT;
        desc.width = desc.height = 4;
        desc.mipMapCount = 2;
        desc.caps.caps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX | caps;
        DrawSurface* s = nullptr;
        EXPECT_EQ(scene.draw->CreateSurface(&desc, &s), DD_OK);
        return s;
    };
    DrawSurface* source = make(DDSCAPS_SYSTEMMEMORY);
    DrawSurface* target = make(DDSCAPS_VIDEOMEMORY | DDSCAPS_ALLOCONLOAD);
    // The last pixel of each level is marked, 3,3 in the 4 x 4 one and 1,1 in the 2 x 2 one, so a
    // copy that stops early or skips the smaller level is noticed.
    source->Row16(3)[3] = 0x1111;
    source->NextMipLevel()->Row16(1)[1] = 0x2222;
    ASSERT_EQ(target->Load(source), D3D_OK);
    EXPECT_EQ(target->Row16(3)[3], 0x1111);
    EXPECT_EQ(target->NextMipLevel()->Row16(1)[1], 0x2222);
    // The count starts when the fault is set: 1 means the next load, although one has already
    // succeeded.
    Graphics().faults.FailNthCall(GraphicsOp::LoadTexture, 1, DDERR_NOBLTHW);
    EXPECT_EQ(target->Load(source), DDERR_NOBLTHW);
    source->Release();
    target->Release();
}

TEST(Device3DScenes, DrawingNeedsAScenePrimitivesAndVertexTypesAreChecked) {
    GraphicsTestScene scene;
    TLVertex v[3];
    // The test scene arrives with a scene already open, so a second BeginScene is refused.
    EXPECT_EQ(scene.device->BeginScene(), D3DERR_SCENE_IN_SCENE);
    EXPECT_EQ(scene.device->DrawPrimitive(static_cast<PrimitiveType>(9), D3DVT_TLVERTEX, v, 3, 0),
              D3DERR_INVALIDPRIMITIVETYPE);
    // Of the vertex types, the untransformed and unlit one is refused; the other tests draw with
    // lit or fully transformed vertices.
    EXPECT_EQ(scene.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_VERTEX, v, 3, 0),
              D3DERR_INVALIDVERTEXTYPE);
    // Index 7 points past the three vertices given. The call must be refused before anything is
    // read through it.
    const std::uint16_t badIndex[3] = {0, 1, 7};
    EXPECT_EQ(scene.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v, 3, badIndex,
                                                 3, 0),
              DDERR_INVALIDPARAMS);
    ASSERT_EQ(scene.device->EndScene(), D3D_OK);
    EXPECT_EQ(scene.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v, 3, 0),
              D3DERR_SCENE_NOT_IN_SCENE);
    EXPECT_EQ(scene.device->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
    // Losing the target shows only when the next scene begins. Afterwards the surface is restored
    // and a scene opened again, which leaves the test scene in the state it was built in.
    scene.back->MarkLost();
    EXPECT_EQ(scene.device->BeginScene(), DDERR_SURFACELOST);
    scene.back->Restore();
    scene.device->BeginScene();
}

TEST(Device3DScenes, HardwareDeviceRendersOnlyIntoVideoMemory) {
    GraphicsTestScene scene; // its target is in system memory
    Device3D* hal = nullptr;
    // The refusal depends on where the target lives: the same request works below, where the third
    // argument puts the target into video memory.
    EXPECT_EQ(scene.d3d->CreateDevice(GUID_HalDevice, scene.back, &hal), DDERR_INVALIDCAPS);
    GraphicsTestScene video(16, 16, true);
    EXPECT_TRUE(video.device->IsHardware());
}

TEST(Device3DScenes, ViewportClearUsesTheBackgroundMaterialAndFarDepth) {
    GraphicsTestScene scene(32, 32);
    Material3D* material = nullptr;
    ASSERT_EQ(scene.d3d->CreateMaterial(&material), D3D_OK);
    MaterialDesc desc;
    // Full red and blue without green give 0xF800 + 0x001F = 0xF81F in a 565 pixel.
    desc.diffuse = {1.0f, 0.0f, 1.0f, 1.0f};
    material->SetMaterial(&desc);
    MaterialHandle handle = 0;
    material->GetHandle(scene.device, &handle);
    ASSERT_EQ(scene.viewport->SetBackground(handle), D3D_OK);
    // Colour and depth both start at 0, so whatever the viewport clears afterwards stands out.
    scene.Clear(0, 0);
    ViewportDesc vp;
    vp.x = 4;
    vp.y = 4;
    vp.width = 8;
    vp.height = 8;
    scene.viewport->SetViewport2(&vp);
    // The viewport covers pixels 4 to 11 both ways: 11,11 is the last one cleared and 12,12 the
    // first one left alone.
    ClearRect rect{0, 0, 100, 100}; // clipped to the viewport
    ASSERT_EQ(scene.viewport->Clear(1, &rect, D3DCLEAR_TARGET), D3D_OK);
    EXPECT_EQ(scene.Pixel(4, 4), 0xF81F);
    EXPECT_EQ(scene.Pixel(12, 12), 0);
    EXPECT_EQ(scene.Depth(4, 4), 0) << "target only";
    ASSERT_EQ(scene.viewport->Clear(1, &rect, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER), D3D_OK);
    // The far depth of 1.0 is 0xFFFF in a 16-bit depth buffer.
    EXPECT_EQ(scene.Depth(11, 11), 0xFFFF);
    material->Release();
}

TEST(Device3DScenes, LitVerticesMapThroughTheViewportFormula) {
    GraphicsTestScene scene(40, 30);
    // Identity transforms: x/w = -0.5 maps to X + (x/w + 1) / 2 * W = 10; y/w = 0.5 to 7.5.
    LVertex v;
    v.x = -0.5f;
    v.y = 0.5f;
    v.z = 0.5f;
    v.color = 0xFFFFFFFF;
    ASSERT_EQ(scene.device->DrawPrimitive(D3DPT_POINTLIST, D3DVT_LVERTEX, &v, 1, 0), D3D_OK);
    // Screen y runs downwards, so it is (1 - 0.5) / 2 * 30 = 7.5, and the point falls into row 7.
    EXPECT_NE(scene.Pixel(10, 7), 0);
    scene.device->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    // The depth buffer is set to its farthest value so that the point at 0.5 passes the test and
    // is written.
    scene.Clear(0, 0xFFFF);
    scene.device->DrawPrimitive(D3DPT_POINTLIST, D3DVT_LVERTEX, &v, 1, 0);
    // With a depth range of 0 to 1 this is 0.5 * 65535 = 32767.5, cut to 32767.
    EXPECT_EQ(scene.Depth(10, 7), 32767) << "z' = minZ + z/w (maxZ - minZ)";
}

TEST(Device3DRecorder, LogsStatesTransformsAndDrawsWithArguments) {
    // Declared before the scene, so it is destroyed after it and the device never holds a pointer
    // to a dead recorder.
    CallRecorder recorder;
    GraphicsTestScene scene;
    // Attached once the scene is set up, so the setup calls stay out of the log. The five lines
    // expected are two states, one transform, one draw and the EndScene.
    scene.device->SetRecorder(&recorder);
    scene.device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
    // Light states are 32-bit words, so a float travels as its bit pattern, and the log prints
    // that pattern as an integer.
    scene.device->SetLightState(D3DLIGHTSTATE_FOGSTART, FloatBits(10.0f));
    Matrix4 world;
    world.m[3][0] = 5;
    scene.device->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
    TLVertex v[3] = {GraphicsTestScene::Tl(1, 1, 0.5f, 0xFFFFFFFF),
                     GraphicsTestScene::Tl(9, 1, 0.5f, 0xFFFFFFFF),
                     GraphicsTestScene::Tl(1, 9, 0.5f, 0xFFFFFFFF)};
    const std::uint16_t idx[3] = {0, 1, 2};
    scene.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v, 3, idx, 3, 0);
    scene.device->EndScene();
    const auto lines = recorder.Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "SetRenderState(ZFUNC, 4)");
    EXPECT_EQ(lines[1], "SetLightState(FOGSTART, " + std::to_string(FloatBits(10.0f)) + ")");
    EXPECT_NE(lines[2].find("SetTransform(WORLD"), std::string::npos);
    EXPECT_EQ(lines[3],
              "DrawIndexedPrimitive(type 4, vertex type 3, 3 vertices, 3 indices, flags 0)");
    // Besides its text, a recorded call keeps its arguments: the matrix for the transform and the
    // raw vertices for the draw, here 3 * 32 = 96 bytes.
    EXPECT_EQ(recorder.Calls()[2].matrix.m[3][0], 5.0f);
    EXPECT_EQ(recorder.Calls()[3].vertices.size(), 96u);
    EXPECT_EQ(recorder.LastRenderState(D3DRENDERSTATE_ZFUNC), D3DCMP_LESSEQUAL);
    // A state that was never set gives -1, which keeps it apart from one set to 0.
    EXPECT_EQ(recorder.LastRenderState(D3DRENDERSTATE_FOGENABLE), -1);
    scene.device->BeginScene();
}

TEST(Device3DRecorder, EnvironmentRecorderAndRecordOnlyDevices) {
    CallRecorder recorder;
    GraphicsTestScene scene(16, 16);
    // A device takes the environment's recorder when it is created. The scene's own device was
    // made before this line and stays unrecorded; the second one is recorded from its start.
    Graphics().recorder = &recorder;
    Graphics().rasterize = false;
    Device3D* second = nullptr;
    ASSERT_EQ(scene.d3d->CreateDevice(GUID_RgbDevice, scene.back, &second), D3D_OK);
    Viewport3D* vp = nullptr;
    scene.d3d->CreateViewport(&vp);
    second->AddViewport(vp);
    ViewportDesc desc;
    desc.width = desc.height = 16;
    vp->SetViewport2(&desc);
    second->SetCurrentViewport(vp);
    second->BeginScene();
    scene.DrawRect(0, 0, 16, 16, 0.5f, 0xFFFFFFFF); // through the first device: not recorded
    TLVertex v[3] = {GraphicsTestScene::Tl(0, 0, 0.5f, 0xFFFFFFFF),
                     GraphicsTestScene::Tl(16, 0, 0.5f, 0xFFFFFFFF),
                     GraphicsTestScene::Tl(0, 16, 0.5f, 0xFFFFFFFF)};
    ASSERT_EQ(second->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v, 3, 0), D3D_OK);
    second->EndScene();
    EXPECT_EQ(recorder.Count(DeviceCallKind::DrawPrimitive), 1);
    // Both the rectangle and the triangle cover this pixel, so it stays 0 only if neither device
    // drew: the switch also holds for the one that existed before it was set.
    EXPECT_EQ(scene.Pixel(1, 1), 0) << "rasterising switched off";
    vp->Release();
    second->Release();
    // The environment outlives this test, and the recorder is a local object.
    Graphics().recorder = nullptr;
}

TEST(Device3DFaults, TheNthDrawFailsWithTheInjectedCode) {
    GraphicsTestScene scene;
    // Only the second call fails. The third draws normally again, so a caller can be tested for
    // recovering from a single failure.
    Graphics().faults.FailNthCall(GraphicsOp::DrawIndexedPrimitive, 2, DDERR_SURFACELOST);
    TLVertex v[3] = {GraphicsTestScene::Tl(0, 0, 0.5f, 0xFFFFFFFF),
                     GraphicsTestScene::Tl(8, 0, 0.5f, 0xFFFFFFFF),
                     GraphicsTestScene::Tl(0, 8, 0.5f, 0xFFFFFFFF)};
    const std::uint16_t idx[3] = {0, 1, 2};
    EXPECT_EQ(
        scene.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v, 3, idx, 3, 0),
        D3D_OK);
    EXPECT_EQ(
        scene.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v, 3, idx, 3, 0),
        DDERR_SURFACELOST);
    EXPECT_EQ(
        scene.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v, 3, idx, 3, 0),
        D3D_OK);
    // This kind of fault does not wear off, and the failed creation leaves the caller's pointer
    // null.
    Graphics().faults.FailEveryCall(GraphicsOp::CreateViewport, DDERR_OUTOFMEMORY);
    Viewport3D* vp = nullptr;
    EXPECT_EQ(scene.d3d->CreateViewport(&vp), DDERR_OUTOFMEMORY);
    EXPECT_EQ(vp, nullptr);
}

// The inner braces destroy the scene before the count is taken.
TEST(Device3DLifetime, EverythingReleasedLeavesNoObjects) {
    { GraphicsTestScene scene; }
    EXPECT_EQ(LiveGraphicsObjects(), 0);
}

} // namespace
} // namespace platform::test
