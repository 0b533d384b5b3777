// Reading ".cxp" texture lists into per-texture properties.

#include "common/renderer/MaterialProperties.h"
#include "common/renderer/TextureList.h"
#include "common/renderer/TextureManager.h"
#include "platform/graphics/PixelFormat.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

// A list read from text; owned by the caller's unique_ptr (the manager cannot be copied).
std::unique_ptr<MaterialPropertiesManager> Read(const std::string& text,
                                                const TextureListContext& context = {}) {
    auto properties = std::make_unique<MaterialPropertiesManager>();
    std::istringstream stream(text);
    // The reader takes a stream, so the tests need no file on disk. The default context does not
    // count as a hardware device, which the mip level test relies on.
    ReadTextureList(stream, *properties, context);
    return properties;
}

MaterialProperties Lookup(const std::unique_ptr<MaterialPropertiesManager>& properties,
                          const char* name) {
    MaterialProperties found;
    // A miss is reported under its name but does not end the test, since EXPECT is not fatal;
    // field checks after it may then fail as well.
    EXPECT_TRUE(properties->FindProperties(name, found)) << name;
    return found;
}

// Keywords match in either case and a block may run over several lines until its end. Lookup
// ignores directory, extension and case, so Bitmaps\Rock.BMP is found as rock.tga.
TEST(TextureList, EntriesSetTheirFieldsAndEverythingElseKeepsItsDefault) {
    const auto properties = Read("MATERIAL Bitmaps\\Rock.BMP\n"
                                 "  colorkey 255 0 255 light 10 20 30 illuminate 0.5\n"
                                 "  noflip scroll 2 0.25 -1.5 End\n"
                                 "material plain.tga end\n");
    const MaterialProperties rock = Lookup(properties, "rock.tga");
    EXPECT_EQ(rock.mHasColorKey, 1);
    EXPECT_EQ(rock.mColorKeyR, 255);
    EXPECT_EQ(rock.mColorKeyG, 0);
    // The block has no transparent word, yet a colour keyed texture must count as transparent.
    EXPECT_EQ(rock.mTransparent, 1);
    EXPECT_EQ(rock.mLightB, 30);
    EXPECT_FLOAT_EQ(rock.mIlluminate, 0.5f);
    EXPECT_EQ(rock.mFlip, 0);
    // No word in the block names this field, so it must still hold its default next to the changed
    // mFlip.
    EXPECT_EQ(rock.mBlow, 1);
    EXPECT_EQ(rock.mScrolling, 1);
    // scroll takes three numbers: the first is the mode and the third ends up in mScrollV.
    EXPECT_EQ(rock.mScrollMode, 2);
    EXPECT_FLOAT_EQ(rock.mScrollV, -1.5f);

    const MaterialProperties plain = Lookup(properties, "PLAIN.bmp");
    EXPECT_EQ(plain.mLightR, 255);
    EXPECT_EQ(plain.mHasColorKey, 0);
    // The key colour has a default of its own even when no key is set, so mHasColorKey has to be
    // tested before the colour is used.
    EXPECT_EQ(plain.mColorKeyR, 255);
    EXPECT_EQ(plain.mTransparency, 55);
    EXPECT_EQ(plain.mTextureFormatIndex, -1);
    EXPECT_FLOAT_EQ(plain.mFrameTime, 0.5f);
}

// Both comment forms can hide a whole block, and the second spans a line break. Stray words are
// skipped outside a block and inside it: sparkle does not stop transparent 80 from being read.
TEST(TextureList, CommentsHideTextAndUnknownWordsAreSkipped) {
    const auto properties =
        Read("// material hidden.bmp end\n"
             "/* material alsohidden.bmp\n end */\n"
             "junk 12 material shown.bmp sparkle transparent 80 whatever end\n");
    MaterialProperties ignored;
    EXPECT_FALSE(properties->FindProperties("hidden", ignored));
    EXPECT_FALSE(properties->FindProperties("alsohidden", ignored));
    const MaterialProperties shown = Lookup(properties, "shown");
    EXPECT_EQ(shown.mTransparent, 1);
    EXPECT_EQ(shown.mTransparency, 80);
}

TEST(TextureList, ABlockCutOffByTheEndOfTheFileIsDropped) {
    const auto properties = Read("material whole.bmp light 1 2 3 end\n"
                                 "material cut.bmp light 4 5");
    // A block counts only once its end is read. The second one stops after two of the three light
    // numbers, so it adds nothing.
    EXPECT_EQ(properties->GetCount(), 1);
    MaterialProperties ignored;
    EXPECT_TRUE(properties->FindProperties("whole", ignored));
    EXPECT_FALSE(properties->FindProperties("cut", ignored));
}

TEST(TextureList, TheFirstDeclarationOfANameWinsWhateverItsCaseOrDirectory) {
    const auto properties =
        Read("material a.bmp light 1 1 1 end\nmaterial dir\\A.tga light 9 9 9 end\n");
    // Both blocks are kept, but a lookup returns the earlier one: each name reduces to the same
    // base name, a, so the light of 9 is never reached.
    EXPECT_EQ(properties->GetCount(), 2);
    EXPECT_EQ(Lookup(properties, "Bitmaps\\A.BMP").mLightR, 1);
}

// animated takes a mode, a frame time, a count and then that many file names. With a count of 0
// the mode and time are still stored, but the material is not marked as animated.
TEST(TextureList, AnimationsReadTheirFramesAndNeedAPositiveCount) {
    const auto properties = Read("material water.bmp animated 1 0.25 3 w1.bmp w2.bmp w3.bmp end\n"
                                 "material still.bmp animated 1 0.25 0 end\n"
                                 "material frozen.bmp animated 0 0 2 f1.bmp f2.bmp end\n");
    const MaterialProperties water = Lookup(properties, "water");
    EXPECT_EQ(water.mAnimated, 1);
    EXPECT_EQ(water.mAnimationMode, 1);
    ASSERT_EQ(water.mFrameNames.GetCount(), 3);
    // water is const, so a temporary copy supplies a frame list that can be indexed as non-const.
    EXPECT_EQ(MaterialProperties(water).mFrameNames[2], "w3.bmp");

    const MaterialProperties still = Lookup(properties, "still");
    EXPECT_EQ(still.mAnimated, 0);
    EXPECT_EQ(still.mAnimationMode, 1);
    EXPECT_FLOAT_EQ(still.mFrameTime, 0.25f);

    // Counting down in steps of 0 would never finish, so the reader keeps the time at
    // kMinFrameTime or above.
    EXPECT_GE(Lookup(properties, "frozen").mFrameTime, kMinFrameTime) << "a zero frame time";
}

// Trusting the count would swallow the rest of the list as frame names. Instead the two names are
// passed over until end closes the block, and next.bmp is read as usual.
TEST(TextureList, AnAnimationCountBeyondTheLimitIsRefusedAndTheBlockStillEnds) {
    const auto properties = Read("material huge.bmp animated 0 0.5 2000000000 a.bmp b.bmp end\n"
                                 "material next.bmp light 7 7 7 end\n");
    const MaterialProperties huge = Lookup(properties, "huge");
    EXPECT_EQ(huge.mAnimated, 0);
    EXPECT_EQ(huge.mFrameNames.GetCount(), 0);
    EXPECT_EQ(Lookup(properties, "next").mLightR, 7);
}

TEST(TextureList, MipLevelsAreTakenOnlyOnAHardwareDevice) {
    const char* text = "material m.bmp mipmap 3 end material big.bmp mipmap 99999 end";
    // The number is read either way, as the block still ends properly, but it has no effect
    // without a hardware device.
    EXPECT_EQ(Lookup(Read(text), "m").mMipLevels, 0);
    TextureListContext hardware;
    hardware.hardwareDevice = true;
    EXPECT_EQ(Lookup(Read(text, hardware), "m").mMipLevels, 3);
    // Only the upper bound is checked here, not which value 99999 is cut to.
    EXPECT_LE(Lookup(Read(text, hardware), "big").mMipLevels, 16);
}

TEST(TextureList, TextureFormatsAreLookedUpInTheDevicesTable) {
    TextureManager textures;
    // Each call fills the entry at mCount and then raises it, so the order of the calls fixes the
    // indexes: 555 is 0, 565 is 1 and 4444 is 2.
    auto add = [&](platform::PixelFormat format, int r, int g, int b, int a) {
        TextureFormat& f = textures.mFormats.mFormats[textures.mFormats.mCount++];
        f.mDesc.pixelFormat = format;
        f.mRedBits = r;
        f.mGreenBits = g;
        f.mBlueBits = b;
        f.mAlphaBits = a;
    };
    add(platform::MakeRgb555Format(), 5, 5, 5, 0);
    add(platform::MakeRgb565Format(), 5, 6, 5, 0);
    add(platform::MakeArgb4444Format(), 4, 4, 4, 4);
    TextureListContext context;
    context.textures = &textures;
    // The last four numbers are the red, green, blue and alpha bits to look for, so 5 6 5 0 finds
    // index 1 and 4 4 4 4 finds index 2.
    const auto properties = Read("material opaque.bmp transparent 9 textureformat 0 5 6 5 0 end\n"
                                 "material alpha.tga textureformat 0 4 4 4 4 end\n"
                                 "material none.tga textureformat 1 8 8 8 8 end\n",
                                 context);
    const MaterialProperties opaque = Lookup(properties, "opaque");
    EXPECT_EQ(opaque.mTextureFormatIndex, 1);
    EXPECT_EQ(opaque.mTransparency, 9) << "an alpha of 0 leaves transparency alone";
    const MaterialProperties alpha = Lookup(properties, "alpha");
    EXPECT_EQ(alpha.mTextureFormatIndex, 2);
    // Asking for alpha bits also makes the material transparent and stores the number itself, here
    // 4, as its transparency.
    EXPECT_EQ(alpha.mTransparent, 1);
    EXPECT_EQ(alpha.mTransparency, 4);
    // No entry has 8 bits in each channel, so the index stays at -1, the same as when no format is
    // asked for.
    EXPECT_EQ(Lookup(properties, "none").mTextureFormatIndex, -1);
}

} // namespace
