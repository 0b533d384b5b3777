// Textures: names and keys, solid colours, the red stand-in, colour keys, animation, format
// changes and shrinking until every texture fits in video memory.

#include "SurfaceTestFixture.h"

#include "common/renderer/AnimatedTexture.h"
#include "common/renderer/Material.h"
#include "common/renderer/MaterialManager.h"
#include "common/renderer/Texture.h"
#include "common/renderer/TextureManager.h"
#include "platform/graphics/DirectDraw.h"
#include "platform/graphics/DrawSurface.h"

#include <sstream>

using namespace image_test;
using namespace platform;
using namespace surface_test;

namespace {

// Works through the renderer's own texture and material managers, so names, lists and files take
// the normal loading path. Tests that use a list read it before asking for the texture, so its
// properties are known by the time the texture is made.
class TextureTest : public SurfaceTest {
protected:
    TextureManager& Textures() { return *gRenderer.mTextureManager; }

    // The text goes through a real file, so the material manager's own opening and reading of the
    // list is covered as well.
    void ReadList(const std::string& text) {
        image_test::WriteFile(PathOf("list.cxp"), Bytes(text.begin(), text.end()));
        gRenderer.mMaterialManager->ReadTextureList(".\\list.cxp");
    }

    // One colour fills the image, so a single sampled pixel speaks for all of it. Bgr lists blue
    // first: {0, 0, 255} is red and reads back as 0xF800 in 565.
    std::string SolidBmp(const std::string& name, Bgr color, int width = 4, int height = 4) {
        return WriteImage(
            name, MakeBmp24(width, height, std::vector<Bgr>(std::size_t(width * height), color)));
    }

    static std::uint16_t TexturePixel(Texture& texture, int x = 0, int y = 0) {
        return Pixel16(texture, x, y);
    }
};

// Both spellings, with and without the underscore after Color, are decoded without an image file.
// In 565 the colour becomes 0, 32 and 31, or 0x041F.
TEST_F(TextureTest, ColourNamesMakeOnePixelTexturesOfThatColour) {
    Texture* a = Textures().GetTexture("Color_0_128_255");
    Texture* b = Textures().GetTexture("Color0_128_255");
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->IsValid());
    EXPECT_EQ(a->Width(), 1);
    EXPECT_EQ(TexturePixel(*a), PackRgb565(0, 128, 255));
    EXPECT_EQ(TexturePixel(*b), PackRgb565(0, 128, 255));
    EXPECT_NE(a->mHandle, 0u);
}

// Colorful.bmp starts like a colour name but does not parse as one, so it is treated as a file,
// and none was written. The texture takes over the name of the red colour it was filled with.
TEST_F(TextureTest, AMissingFileBecomesTheRedStandIn) {
    Texture* texture = Textures().GetTexture("Colorful.bmp");
    ASSERT_TRUE(texture && texture->IsValid());
    EXPECT_EQ(TexturePixel(*texture), 0xF800);
    EXPECT_STREQ(texture->mFileName.GetText(), "Color_255_0_0");
}

// The key drops directory, extension and case, so three spellings lead to one texture. Passing
// true makes another one under the same name, and the first must keep its pixels.
TEST_F(TextureTest, NamesWithTheSameBaseNameShareATextureUnlessForcedNew) {
    SolidBmp("Grass.bmp", {0, 255, 0});
    Texture* first = Textures().GetTexture(".\\Grass.bmp");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Textures().GetTexture("grass.tga"), first);
    EXPECT_EQ(Textures().GetTexture("Bitmaps\\GRASS.BMP"), first);
    Texture* forced = Textures().GetTexture(".\\Grass.bmp", true);
    EXPECT_NE(forced, first);
    EXPECT_EQ(TexturePixel(*first), 0x07E0);
}

TEST_F(TextureTest, AListedColourKeyKeysTheTextureAndItsShrunkBlocks) {
    ReadList("material keyed.bmp colorkey 255 0 255 end");
    const Bgr key{255, 0, 255}, grey{128, 128, 128};
    WriteImage("keyed.bmp", MakeBmp24(4, 2, {key, grey, grey, grey, grey, grey, grey, grey}));
    // Shrinking by 2 turns the 4 x 2 image into 2 x 1, each pixel taken from a 2 x 2 block.
    // Averaging the key with its three grey neighbours would give a colour that no longer matches
    // the key, so the block takes the key whole.
    Textures().mShrink = 2;
    Texture* texture = Textures().GetTexture(".\\keyed.bmp");
    ASSERT_TRUE(texture && texture->IsValid());
    ASSERT_EQ(texture->Width(), 2);
    EXPECT_TRUE(texture->mHasColorKey);
    EXPECT_EQ(texture->mSurface->SourceKey(), 0xF81Fu);
    EXPECT_EQ(TexturePixel(*texture, 0, 0), 0xF81F) << "the block holding the key stays keyed";
    EXPECT_EQ(TexturePixel(*texture, 1, 0), PackRgb565(128, 128, 128));
    // One of the two shrunk pixels is keyed, hence 50 percent. Counted on the source image it
    // would be 1 in 8, or 12.5.
    EXPECT_FLOAT_EQ(texture->mKeyedPercent, 50.0f);
}

// frames leaves out the starting frame 0, which the test checks on its own before the first step.
struct AnimationCase {
    int mode;
    std::vector<int> frames; // the frame shown after each step
};

class TextureAnimation : public TextureTest, public testing::WithParamInterface<AnimationCase> {};

TEST_P(TextureAnimation, FramesFollowTheMode) {
    const AnimationCase& c = GetParam();
    const Bgr colours[3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
    SolidBmp("water.bmp", colours[0]);
    SolidBmp("water1.bmp", colours[1]);
    SolidBmp("water2.bmp", colours[2]);
    ReadList("material water.bmp animated " + std::to_string(c.mode) +
             " 0.5 2 water1.bmp water2.bmp end");
    auto* texture = dynamic_cast<AnimatedTexture*>(Textures().GetTexture(".\\water.bmp"));
    ASSERT_NE(texture, nullptr);
    // The base image is frame 0 and the listed files follow it, so a count of 2 in the list makes
    // 3 frames.
    ASSERT_EQ(texture->GetFrameCount(), 3);
    const std::uint16_t shown[3] = {0xF800, 0x07E0, 0x001F};
    EXPECT_EQ(TexturePixel(*texture), shown[0]) << "the first frame shows after loading";
    for (std::size_t step = 0; step < c.frames.size(); ++step) {
        // Each step of 0.6 leaves about 0.1 over. Without the reset, five such leftovers would add
        // up to another frame time of 0.5 and a frame would be skipped.
        texture->mClock = 0.0f; // one frame time and a bit: exactly one step each time
        Textures().UpdateAnimatedTextures(0.6f);
        EXPECT_EQ(texture->mFrame, c.frames[step]) << "step " << step;
        EXPECT_EQ(TexturePixel(*texture), shown[c.frames[step]]) << "step " << step;
    }
}

// Mode 0 wraps from frame 2 to frame 0. Mode 1 turns back at both ends without repeating the end
// frame, so 2 is followed by 1, and 0 by 1.
INSTANTIATE_TEST_SUITE_P(Modes, TextureAnimation,
                         testing::Values(AnimationCase{0, {1, 2, 0, 1}},
                                         AnimationCase{1, {1, 2, 1, 0, 1, 2}}));

TEST_F(TextureTest, AdvancingCountsWholeFrameTimesAndNeverStalls) {
    SolidBmp("lava.bmp", {0, 0, 255});
    SolidBmp("lava1.bmp", {0, 255, 0});
    ReadList("material lava.bmp animated 0 0.5 1 lava1.bmp end");
    auto* texture = dynamic_cast<AnimatedTexture*>(Textures().GetTexture(".\\lava.bmp"));
    ASSERT_NE(texture, nullptr);
    texture->Advance(1.2f);
    EXPECT_EQ(texture->mFrame, 0) << "two steps of a two-frame loop";
    // 1.2 holds two whole frame times of 0.5, and the remaining 0.2 stays on the clock for the
    // next call.
    EXPECT_NEAR(texture->mClock, 0.2f, 1e-5f);

    texture->mFrameTime = 0.0f; // would never run down
    texture->Advance(3.0f);
    texture->mFrameTime = -1.0f;
    // Taking a frame time off in a loop would not end with 0 or -1, and a float of 1e30 does not
    // change when a small number is subtracted. That Advance returns at all is the main check; the
    // frame merely has to be in range.
    texture->Advance(1e30f);
    EXPECT_TRUE(texture->mFrame == 0 || texture->mFrame == 1);
}

TEST_F(TextureTest, TexturesThatDoNotFitAreAllReloadedAtHalfSize) {
    gRenderer.mDeviceReady = 0; // requested now, loaded by LoadAllTextures
    for (int i = 0; i < 10; ++i) {
        const std::string name = "tile" + std::to_string(i) + ".bmp";
        SolidBmp(name, {0, 0, 255}, 64, 64);
        ASSERT_NE(Textures().GetTexture((".\\" + name).c_str()), nullptr);
    }
    gRenderer.mDeviceReady = 1;
    DirectDraw* directDraw = gRenderer.mDirectDraw2;
    // A tile takes 8192 bytes at full size, and the budget adds room for two and a half of them,
    // 20480 bytes, while ten are wanted. At 32 x 32 a tile takes 2048, so all ten fill that room
    // exactly.
    const std::uint32_t tile = 64 * 64 * 2;
    directDraw->SetVideoMemoryBudget(directDraw->VideoMemoryUsed() + 2 * tile + tile / 2);
    ASSERT_NO_THROW(Textures().LoadAllTextures());
    for (auto it = Textures().Begin(); !it.IsAtEnd(); ++it) {
        Texture* texture = Textures().GetAt(it)->mValue;
        // The tiles shrink together: the ones that would have fitted at full size are halved too.
        EXPECT_EQ(texture->Width(), 32);
        EXPECT_TRUE(texture->mDesc.caps.caps & DDSCAPS_VIDEOMEMORY);
        EXPECT_NE(texture->mHandle, 0u);
    }
}

TEST_F(TextureTest, HalvingStopsWhenNothingFitsAtAll) {
    SolidBmp("big.bmp", {0, 0, 255}, 64, 64);
    gRenderer.mDeviceReady = 0;
    ASSERT_NE(Textures().GetTexture(".\\big.bmp"), nullptr);
    gRenderer.mDeviceReady = 1;
    DirectDraw* directDraw = gRenderer.mDirectDraw2;
    // The budget equals what is already in use, so no size leaves room for the texture and the
    // halving has to give up by itself.
    directDraw->SetVideoMemoryBudget(directDraw->VideoMemoryUsed());
    ASSERT_NO_THROW(Textures().LoadAllTextures());
    // The message has to be the last line of the log, so nothing is logged after the manager gives
    // up.
    EXPECT_EQ(
        FindLogLine("TextureManager::LoadAllTextures() : textures do not fit in video memory"),
        int(renderer_test::CapturedLog().size()) - 1);
}

TEST_F(TextureTest, AFormatChangeReloadsEveryTextureInTheNewFormat) {
    SolidBmp("stone.bmp", {0, 0, 255});
    Texture* texture = Textures().GetTexture(".\\stone.bmp");
    ASSERT_TRUE(texture && texture->IsValid());
    EXPECT_EQ(texture->mDesc.pixelFormat, MakeRgb565Format());
    // The number is an index into the device's formats, where 4 is ARGB 4444 here. The texture
    // object stays the same and just its contents are reloaded.
    ASSERT_TRUE(Textures().SetTextureFormat(4));
    EXPECT_EQ(texture->mDesc.pixelFormat, MakeArgb4444Format());
    // Opaque red in 4444 has alpha and red at 15 and the rest at 0, so the pixel changes from
    // 0xF800 to 0xFF00.
    EXPECT_EQ(TexturePixel(*texture), 0xFF00);
    // Index 9 is refused with false rather than an exception.
    EXPECT_FALSE(Textures().SetTextureFormat(9));
}

TEST_F(TextureTest, MaterialsFollowTheirTextureThroughAReload) {
    SolidBmp("bark.bmp", {0, 0, 255});
    ReadList("material bark.bmp light 10 20 30 illuminate 0.75 end");
    Material* material = gRenderer.mMaterialManager->GetMaterial(".\\bark.bmp", true);
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->mTexture, nullptr);
    EXPECT_EQ(material->mDesc.texture, material->mTexture->mHandle);
    // 10, 20 and 30 are 0A, 14 and 1E in hex, behind a full alpha byte.
    EXPECT_EQ(material->mLightColor.GetWord(), 0xFF0A141Eu);
    EXPECT_FLOAT_EQ(material->mIlluminate, 0.75f);
    EXPECT_EQ(material->mTexture->mMaterial, material);

    // mDesc holds its own copy of the handle, which would go stale if a reload did not write the
    // new one back.
    ASSERT_TRUE(Textures().SetTextureFormat(3));
    EXPECT_EQ(material->mDesc.texture, material->mTexture->mHandle)
        << "the binding material learns the reloaded texture's handle";

    // Either side may go first without leaving the other pointing at it.
    Texture* texture = material->mTexture;
    // The material must not be used after this call, which is why its texture was fetched
    // beforehand.
    ASSERT_TRUE(gRenderer.mMaterialManager->ReleaseMaterial(material));
    EXPECT_EQ(texture->mMaterial, nullptr);
    // This reload runs while no material is bound, so a pointer left over from the released one
    // would be followed here.
    ASSERT_TRUE(Textures().SetTextureFormat(2));
    Material* again = gRenderer.mMaterialManager->GetMaterial(".\\bark.bmp", true);
    // Now the texture goes first, and the material that remains must have its pointer cleared.
    Textures().ReleaseAll();
    EXPECT_EQ(again->mTexture, nullptr);
}

TEST_F(TextureTest, MaterialsSharingATextureAllFollowItAndAllLetItGo) {
    SolidBmp("bark.bmp", {0, 0, 255});
    MaterialManager& materials = *gRenderer.mMaterialManager;
    Material* first = materials.GetMaterial(".\\bark.bmp", true);
    Material* second = materials.GetMaterial("Bitmaps\\BARK.BMP", true);
    // The different directories give two materials, although the texture behind them is found by
    // base name and shared.
    ASSERT_NE(first, second);
    ASSERT_NE(first->mTexture, nullptr);
    ASSERT_EQ(second->mTexture, first->mTexture) << "one texture by base name";

    // The texture's mMaterial can name just one material, yet a reload has to bring the new handle
    // to both.
    ASSERT_TRUE(Textures().SetTextureFormat(3));
    for (Material* material : {first, second})
        EXPECT_EQ(material->mDesc.texture, material->mTexture->mHandle);
    Textures().ReleaseAll();
    EXPECT_EQ(first->mTexture, nullptr);
    EXPECT_EQ(second->mTexture, nullptr);

    // The renderer's own release deletes the textures and the materials; none may reach a
    // texture already gone.
    materials.GetMaterial(".\\bark.bmp", true);
    materials.GetMaterial(".\\other\\bark.bmp", true);
    gRenderer.ReleaseAll();
    // ReleaseAll empties the material manager but does not delete it, so it can be used again.
    EXPECT_NE(gRenderer.mMaterialManager, nullptr);
}

TEST_F(TextureTest, ColourMaterialsAreFoundUnderEitherSpelling) {
    MaterialManager& materials = *gRenderer.mMaterialManager;
    // The first request creates the material, and the other two spellings, with another case or an
    // underscore, must lead back to it.
    Material* upper = materials.GetMaterial("Color10_20_30", false);
    EXPECT_EQ(materials.GetMaterial("color10_20_30", true), upper);
    EXPECT_EQ(materials.GetMaterial("COLOR_10_20_30", true), upper);
    float r, g, b, a;
    upper->GetDiffuse(r, g, b, a);
    // The diffuse colour is kept from 0 to 1, so 10 is stored as about 0.039 and is scaled back
    // before the comparison.
    EXPECT_NEAR(r * 255.0f, 10.0f, 1e-3f);
    EXPECT_NEAR(b * 255.0f, 30.0f, 1e-3f);
    EXPECT_EQ(upper->mTexture, nullptr);
    Material* colorful = materials.GetMaterial("colorful", false);
    EXPECT_NE(colorful, upper);
    EXPECT_TRUE(materials.ReleaseMaterial(colorful));
    // The manager no longer holds the material after the first release, so a second one returns
    // false instead of deleting it again.
    EXPECT_FALSE(materials.ReleaseMaterial(colorful));
}

TEST(ColorNames, OnlyTheColourPatternsParse) {
    // The failing names each break one part of the pattern: letters where a number belongs, two
    // numbers instead of three, text after the last number, a cut-off prefix and a doubled
    // underscore.
    struct Case {
        const char* name;
        bool parses;
        int r, g, b;
    } cases[] = {{"Color_255_128_0", true, 255, 128, 0},
                 {"color1_2_3", true, 1, 2, 3},
                 {"COLOR7_8_9", true, 7, 8, 9},
                 {"colorful.bmp", false, 0, 0, 0},
                 {"Color_1_2", false, 0, 0, 0},
                 {"Color1_2_3x", false, 0, 0, 0},
                 {"Colo", false, 0, 0, 0},
                 {"Color__1_2_3", false, 0, 0, 0}};
    for (const Case& c : cases) {
        // Starting at -1, which no case expects, makes an output that was never written show up as
        // a mismatch.
        int r = -1, g = -1, b = -1;
        EXPECT_EQ(ParseColorName(c.name, r, g, b), c.parses) << c.name;
        // What the outputs hold after a failed parse is left open, so callers should not rely on
        // it.
        if (c.parses) {
            EXPECT_EQ(r, c.r);
            EXPECT_EQ(g, c.g);
            EXPECT_EQ(b, c.b);
        }
    }
}

} // namespace
