// Surfaces: loading images into every 16-bit layout, size rules, colour keys, the RSB cache,
// memory images and blits.

#include "SurfaceTestFixture.h"

#include "common/renderer/Bmp.h"
#include "common/renderer/ImageConverter.h"
#include "common/renderer/ImageFiles.h"
#include "common/renderer/ImagePixels.h"
#include "platform/graphics/DrawSurface.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace image_test;
using namespace platform;
using namespace surface_test;

namespace {

// Channels are stored blue, green, red, and pixels row by row from the top left: red and green
// above, blue and white below.
const std::vector<Bgr> kBmpPixels = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
// The same four colours with alpha 255, 128, 0 and 255, so a conversion that loses, keeps or
// thresholds alpha gives different words.
const std::vector<Bgra> kTgaPixels = {
    {0, 0, 255, 255}, {0, 255, 0, 128}, {255, 0, 0, 0}, {255, 255, 255, 255}};

// One path from a file type to a surface format. A BMP goes through 565 and a 32-bit Targa through
// 4444 before reaching the surface's own layout, which is what the case texts refer to.
struct ConversionCase {
    const char* what;
    bool targa;
    // Held as a function and called in the test body, not while the parameter list is built.
    PixelFormat (*format)();
    std::uint16_t expected[4]; // red, green, blue, white pixels as the surface holds them
    // True only where the surface ends up with a full alpha channel: the 1555 cases expect false
    // although their alpha bit is set or cleared per pixel.
    bool hasAlpha;
};

class SurfaceConversion : public SurfaceTest, public testing::WithParamInterface<ConversionCase> {};

TEST_P(SurfaceConversion, ImagesArriveInTheSurfacesLayout) {
    const ConversionCase& c = GetParam();
    const std::string path = c.targa ? WriteImage("image.tga", MakeTga32(2, 2, kTgaPixels, true))
                                     : WriteImage("image.bmp", MakeBmp24(2, 2, kBmpPixels));
    const PixelFormat format = c.format();
    Surface surface;
    ASSERT_TRUE(surface.LoadImage(path.c_str(), OptionsIn(format)));
    EXPECT_EQ(surface.mDesc.pixelFormat, format);
    // The expected words run in reading order, so a flipped or mirrored image fails here as well
    // as a wrong colour conversion.
    EXPECT_EQ(Pixel16(surface, 0, 0), c.expected[0]) << c.what;
    EXPECT_EQ(Pixel16(surface, 1, 0), c.expected[1]) << c.what;
    EXPECT_EQ(Pixel16(surface, 0, 1), c.expected[2]) << c.what;
    EXPECT_EQ(Pixel16(surface, 1, 1), c.expected[3]) << c.what;
    EXPECT_EQ(surface.mHasAlpha != 0, c.hasAlpha) << c.what;
}

// The words can be worked out by channel. Green's six bits 0x07E0 become five in 555, 0x03E0. A
// 4-bit 15 must widen to 31, giving red 0xF800; a bare shift would give 30 and 0xF000. Alpha 128
// is 8 in four bits, hence 0x80F0, and its top bit survives in 1555 as 0x83E0, while alpha 0
// leaves blue at 0x001F. Sources without alpha get all alpha bits set, so blue becomes 0xF00F or
// 0x801F.
INSTANTIATE_TEST_SUITE_P(Paths, SurfaceConversion,
                         testing::Values(ConversionCase{"565 into 565 is copied",
                                                        false,
                                                        MakeRgb565Format,
                                                        {0xF800, 0x07E0, 0x001F, 0xFFFF},
                                                        false},
                                         ConversionCase{"565 into 555 drops green's low bit",
                                                        false,
                                                        MakeRgb555Format,
                                                        {0x7C00, 0x03E0, 0x001F, 0x7FFF},
                                                        false},
                                         ConversionCase{"4444 into 4444 is copied with its alpha",
                                                        true,
                                                        MakeArgb4444Format,
                                                        {0xFF00, 0x80F0, 0x000F, 0xFFFF},
                                                        true},
                                         ConversionCase{"4444 into 565 widens each channel",
                                                        true,
                                                        MakeRgb565Format,
                                                        {0xF800, 0x07E0, 0x001F, 0xFFFF},
                                                        false},
                                         ConversionCase{"4444 into 555",
                                                        true,
                                                        MakeRgb555Format,
                                                        {0x7C00, 0x03E0, 0x001F, 0x7FFF},
                                                        false},
                                         ConversionCase{"4444 into 1555 keeps the alpha bit",
                                                        true,
                                                        MakeArgb1555Format,
                                                        {0xFC00, 0x83E0, 0x001F, 0xFFFF},
                                                        false},
                                         ConversionCase{"565 into 4444 is opaque",
                                                        false,
                                                        MakeArgb4444Format,
                                                        {0xFF00, 0xF0F0, 0xF00F, 0xFFFF},
                                                        false},
                                         ConversionCase{"565 into 1555 is opaque",
                                                        false,
                                                        MakeArgb1555Format,
                                                        {0xFC00, 0x83E0, 0x801F, 0xFFFF},
                                                        false}));

TEST_F(SurfaceTest, OnlyBmpTgaAndRsbNamesAreLoadedAndTheirCaseDoesNotMatter) {
    const std::string path = WriteImage("picture.BMP", MakeBmp24(2, 2, kBmpPixels));
    Surface surface;
    EXPECT_TRUE(surface.LoadImage(path.c_str(), SurfaceLoadOptions{}));
    // The bytes are the same valid BMP as before, so only the extension can cause the refusal.
    const std::string png = WriteImage("picture.png", MakeBmp24(2, 2, kBmpPixels));
    Surface other;
    EXPECT_FALSE(other.LoadImage(png.c_str(), SurfaceLoadOptions{}));
    EXPECT_FALSE(other.IsValid());
}

// An image size, the rules applied to it and the size they must give.
struct SizeCase {
    int width, height;
    SurfaceSizeRules rules;
    int expectedWidth, expectedHeight;
};

// Builds one table row. The bounds come as minimum and maximum width, then minimum and maximum
// height, and 0 means no bound: with all four at 0, 100x60 shrunk by 2 stays 50x30.
SizeCase Rules(int w, int h, int shrink, bool pow2, bool square, int minW, int maxW, int minH,
               int maxH, int ew, int eh) {
    SizeCase c{w, h, {}, ew, eh};
    c.rules.shrink = shrink;
    c.rules.powerOfTwo = pow2;
    c.rules.square = square;
    c.rules.minWidth = minW;
    c.rules.maxWidth = maxW;
    c.rules.minHeight = minH;
    c.rules.maxHeight = maxH;
    return c;
}

// Powers of two round down, 100 to 64 and 60 to 32, and square then takes the smaller side, 32x32.
// Shrink is a divisor, and 3 / 4 would be 0 without the floor of one pixel. The bounds work on
// each side separately, so 100x60 can become 64x16 and lose its proportions.
TEST(SurfaceSizeRules, FollowShrinkPowerOfTwoSquareAndBounds) {
    const SizeCase cases[] = {
        Rules(100, 60, 1, true, false, 0, 0, 0, 0, 64, 32),
        Rules(100, 60, 1, true, true, 0, 0, 0, 0, 32, 32),
        Rules(100, 60, 2, false, false, 0, 0, 0, 0, 50, 30),
        Rules(1, 1, 1, true, false, 0, 0, 0, 0, 1, 1),
        Rules(3, 3, 4, false, false, 0, 0, 0, 0, 1, 1), // never below one pixel
        Rules(100, 60, 1, false, false, 0, 64, 0, 16, 64, 16),
        Rules(10, 10, 1, false, false, 16, 0, 12, 0, 16, 12),
    };
    for (const SizeCase& c : cases) {
        int w = 0, h = 0;
        ApplySizeRules(c.width, c.height, c.rules, w, h);
        EXPECT_EQ(w, c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(h, c.expectedHeight) << c.width << "x" << c.height;
    }
}

TEST_F(SurfaceTest, APowerOfTwoSquareLoadShrinksTheImageToThatSize) {
    std::vector<Bgr> pixels(100 * 60, Bgr{0, 0, 255});
    const std::string path = WriteImage("wide.bmp", MakeBmp24(100, 60, pixels));
    const PixelFormat format = MakeRgb565Format();
    SurfaceLoadOptions options = OptionsIn(format);
    options.size.powerOfTwo = true;
    Surface pow2;
    ASSERT_TRUE(pow2.LoadImage(path.c_str(), options));
    EXPECT_EQ(pow2.Width(), 64);
    EXPECT_EQ(pow2.Height(), 32);
    // Added on top of powerOfTwo, which is still set from the first load: 64x32 becomes 32x32.
    options.size.square = true;
    Surface square;
    ASSERT_TRUE(square.LoadImage(path.c_str(), options));
    EXPECT_EQ(square.Width(), 32);
    EXPECT_EQ(square.Height(), 32);
    // The far corner is read because it shows that the picture fills the whole reduced surface.
    EXPECT_EQ(Pixel16(square, 31, 31), 0xF800);
}

TEST_F(SurfaceTest, MipLevelsAreFilledWithTheImageHalvedEachTime) {
    std::vector<Bgr> pixels(8 * 8, Bgr{0, 0, 255});
    const std::string path = WriteImage("mipped.bmp", MakeBmp24(8, 8, pixels));
    const PixelFormat format = MakeRgb565Format();
    SurfaceLoadOptions options = OptionsIn(format);
    options.mipLevels = 3;
    Surface surface;
    ASSERT_TRUE(surface.LoadImage(path.c_str(), options));
    EXPECT_EQ(surface.mDesc.mipMapCount, 3u);
    EXPECT_EQ(surface.Width(), 8) << "the top level is current again";
    int side = 8;
    // Follows the chain 8, 4, 2 and reads the last pixel of each level, so a level filled only in
    // part is noticed. The side is halved after each level, and ending at 1 proves that there were
    // exactly three.
    for (DrawSurface* level = surface.mSurface; level; level = level->NextMipLevel()) {
        ASSERT_EQ(level->Width(), std::uint32_t(side));
        EXPECT_EQ(level->Row16(std::uint32_t(side - 1))[side - 1], 0xF800) << "level " << side;
        side /= 2;
    }
    EXPECT_EQ(side, 1);

    // A level that cannot be locked fails the load and is given back exactly once.
    Graphics().faults.FailNthCall(GraphicsOp::Lock, 2, DDERR_SURFACEBUSY);
    // Failing the second Lock rather than the first lets the load get under way, so the error path
    // has something to give back.
    Surface failing;
    EXPECT_FALSE(failing.LoadImage(path.c_str(), options));
    Graphics().faults.Clear();
}

TEST_F(SurfaceTest, ATransparentColourKeysItsPixelsAndCountsThem) {
    const std::string path = WriteImage("keyed.bmp", MakeBmp24(2, 2, kBmpPixels));
    const PixelFormat format = MakeRgb565Format();
    Surface surface;
    ASSERT_TRUE(surface.LoadImage(path.c_str(), OptionsIn(format)));
    // The key is compared in the surface's own format: full green in 565 is 0x07E0.
    EXPECT_EQ(surface.ColorToValue(0, 255, 0, 255), 0x07E0u);
    ASSERT_TRUE(surface.SetTransparentColor(0, 255, 0, 255));
    EXPECT_TRUE(surface.mHasColorKey);
    // One of the four pixels is green, so 25 percent.
    EXPECT_FLOAT_EQ(surface.mKeyedPercent, 25.0f);
    // The remembered colour keeps its 8-bit channels, with alpha in the top byte followed by red,
    // green and blue; it is not the 565 key value.
    EXPECT_EQ(surface.mTransparentColor.GetWord(), 0xFF00FF00u);
    EXPECT_TRUE(surface.mSurface->HasSourceKey());
    EXPECT_EQ(surface.mSurface->SourceKey(), 0x07E0u);

    // A keyed blit leaves the destination where the key was.
    Surface target;
    ASSERT_TRUE(target.CreateOffscreen(2, 2));
    const Rect all{0, 0, 2, 2};
    // A value found nowhere in the source, so a skipped pixel can be told from a copied one.
    target.Fill(&all, 0x1234);
    ASSERT_TRUE(surface.BlitNoScale(target, 0, 0, 0));
    EXPECT_EQ(Pixel16(target, 0, 0), 0xF800);
    EXPECT_EQ(Pixel16(target, 1, 0), 0x1234);
}

TEST_F(SurfaceTest, UnclippedBlitsCopyAtTheirPositionAndRefuseNegativeOnes) {
    const std::string path = WriteImage("four.bmp", MakeBmp24(2, 2, kBmpPixels));
    const PixelFormat format = MakeRgb565Format();
    Surface source;
    ASSERT_TRUE(source.LoadImage(path.c_str(), OptionsIn(format)));
    Surface target;
    ASSERT_TRUE(target.CreateOffscreen(8, 8));
    const Rect all{0, 0, 8, 8};
    target.Fill(&all, 0);
    // The source's top left lands on (3, 4), so its white bottom right pixel lands on (4, 5).
    ASSERT_TRUE(source.BlitNoScaleNoClip(target, 3, 4));
    EXPECT_EQ(Pixel16(target, 3, 4), 0xF800);
    EXPECT_EQ(Pixel16(target, 4, 5), 0xFFFF);
    // Right and bottom are exclusive: this rectangle is the single white pixel at (1, 1), which is
    // why (1, 0) in the target stays 0.
    ASSERT_TRUE(source.BlitNoScaleNoClipFromRect(Rect{1, 1, 2, 2}, target, 0, 0));
    EXPECT_EQ(Pixel16(target, 0, 0), 0xFFFF) << "only the source rectangle";
    EXPECT_EQ(Pixel16(target, 1, 0), 0);
    // Without clipping there is nothing to trim a position left of the target, so the call reports
    // failure instead.
    EXPECT_FALSE(source.BlitNoScaleNoClip(target, -1, 0));
    // The 2x2 source is stretched over 8x2 pixels, and its white corner must reach the last one.
    ASSERT_TRUE(source.BlitToRect(target, Rect{0, 6, 8, 8}, 1)) << "scaled, without tearing";
    EXPECT_EQ(Pixel16(target, 7, 7), 0xFFFF);
}

TEST_F(SurfaceTest, ColourValuesFollowTheFormatsMasksAndDivisors) {
    Surface surface;
    // Its colour is irrelevant; the pixel exists only to give the surface a 4444 format for
    // ColorToValue to work with.
    const std::uint8_t pixel[3] = {0, 0, 0};
    ASSERT_TRUE(surface.LoadFromPixels(pixel, 3, 1, 1, MakeArgb4444Format(), DDSCAPS_SYSTEMMEMORY,
                                       SurfaceSizeRules{}));
    // Alpha and red each scale from 255 to 15 and fill the two upper nibbles.
    EXPECT_EQ(surface.ColorToValue(255, 0, 0, 255), 0xFF00u);
    EXPECT_EQ(surface.ColorToValue(0, 0, 0, 0), 0x0000u);
    const PixelFormatInfo info = Surface::GetPixelFormatInfo(MakeRgb565Format());
    EXPECT_EQ(info.redShift, 11);
    // A divisor takes an 8-bit channel down to the format's width: 256 / 32 = 8 for five bits of
    // red, 256 / 64 = 4 for six bits of green. A format without alpha reports 0, so the alpha
    // divisor must be checked before dividing by it.
    EXPECT_EQ(info.redDivisor, 8);
    EXPECT_EQ(info.greenDivisor, 4);
    EXPECT_EQ(info.alphaDivisor, 0);
}

TEST_F(SurfaceTest, MemoryImagesAreShrunkByBoxFilterAndPacked) {
    // 4 x 2 blue-green-red pixels: left half red (255), right half 100 and 0.
    std::vector<std::uint8_t> pixels;
    // Both rows are alike, so each 2x2 box holds two equal pairs: four times 255 on the left, and
    // 100, 0, 100, 0 on the right.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            pixels.insert(pixels.end(),
                          {0, 0, static_cast<std::uint8_t>(x < 2 ? 255 : (x == 2 ? 100 : 0))});
    SurfaceSizeRules half;
    half.shrink = 2;
    Surface surface;
    // The 3 is the number of bytes per pixel, followed by width and height; shrinking by 2 turns
    // 4x2 into 2x1.
    ASSERT_TRUE(surface.LoadFromPixels(pixels.data(), 3, 4, 2, MakeRgb565Format(),
                                       DDSCAPS_SYSTEMMEMORY, half));
    ASSERT_EQ(surface.Width(), 2);
    ASSERT_EQ(surface.Height(), 1);
    // Each term is divided before summing: 4 x (255 / 4) = 252, 2 x (100 / 4) = 50.
    EXPECT_EQ(Pixel16(surface, 0, 0), (252 / 8) << 11);
    // 50 / 8 is 6 in five bits, so the word is 0x3000; the left pixel's 252 / 8 is 31, or 0xF800.
    EXPECT_EQ(Pixel16(surface, 1, 0), (50 / 8) << 11);
}

// The palette is built from the image, with entries ordered by how often a colour occurs: red
// twice is entry 0, green once is entry 1. The first byte holds pixel 0 low and pixel 1 high,
// which makes 0x10, and the third pixel starts the next byte.
TEST_F(SurfaceTest, AFourBitSurfacePacksTheEvenPixelInTheLowNibble) {
    const std::uint8_t pixels[] = {0, 0, 255, 0, 255, 0, 0, 0, 255}; // red, green, red
    Surface surface;
    ASSERT_TRUE(surface.LoadFromPixels(pixels, 3, 3, 1, MakePalettedFormat(4), DDSCAPS_SYSTEMMEMORY,
                                       SurfaceSizeRules{}));
    const std::uint8_t first = Byte(surface, 0, 0);
    EXPECT_EQ(first & 15, 0) << "red is the most frequent colour: entry 0";
    EXPECT_EQ(first >> 4, 1);
    EXPECT_EQ(Byte(surface, 1, 0) & 15, 0);
    // Green 250 is not in the palette; the closest entry is the pure green at index 1.
    EXPECT_EQ(surface.ColorToValue(0, 250, 0, 255), 1u) << "nearest palette entry";
}

// --- The RSB cache ----------------------------------------------------------------------------

class ImageCacheTest : public SurfaceTest {
protected:
    // The base fixture is set up first, and the cache is switched on afterwards for these tests.
    void SetUp() override {
        SurfaceTest::SetUp();
        gRenderer.mCacheEnabled = 1;
    }
    std::string CachePath(const std::string& name) const { return PathOf("cache/" + name); }
    // Moves a file's date back so that the order of cache and source can be tested without
    // waiting. It uses the file system's own clock, the one last_write_time compares in.
    static void SetAge(const std::string& path, int secondsAgo) {
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                                   std::chrono::seconds(secondsAgo));
    }
};

// The load writes the cache as a side effect. The test then repeats the conversion by hand, from
// BMP through ImageConverter to RSB, into a memory stream and compares the whole file, so a change
// in the RSB output has to come from both paths alike.
TEST_F(ImageCacheTest, TheCacheFileIsTheConvertedImageByteForByte) {
    const Bytes bmp = MakeBmp24(2, 2, kBmpPixels);
    const std::string path = WriteImage("cached.bmp", bmp);
    Surface surface;
    ASSERT_TRUE(surface.LoadImage(path.c_str(), SurfaceLoadOptions{}));

    std::istringstream in(std::string(bmp.begin(), bmp.end()), std::ios::binary);
    BMP decoded;
    // Read reports success as 0, unlike the two converter calls below, which return true.
    ASSERT_EQ(decoded.Read(in), 0);
    ImageConverter image;
    ASSERT_TRUE(image.FromBMP(decoded, false));
    std::ostringstream expected(std::ios::binary);
    ASSERT_TRUE(image.WriteRSB(expected));
    const Bytes written = ReadFileBytes(CachePath("cached.RSB"));
    const std::string text = expected.str();
    EXPECT_EQ(written, Bytes(text.begin(), text.end()));
}

TEST_F(ImageCacheTest, ACacheNotOlderThanItsSourceIsUsedAndAnOlderOneRewritten) {
    const std::string path = WriteImage("dated.bmp", MakeBmp24(2, 2, kBmpPixels));
    {
        // This load only creates the cache file; the surface is gone before the source is changed.
        Surface first;
        ASSERT_TRUE(first.LoadImage(path.c_str(), SurfaceLoadOptions{}));
    }
    // The source changes but keeps its date: the cache, as new as it, is used.
    const std::vector<Bgr> black(4, Bgr{0, 0, 0});
    WriteImage("dated.bmp", MakeBmp24(2, 2, black));
    const auto sourceTime = std::filesystem::last_write_time(PathOf("dated.bmp"));
    // Makes the dates exactly equal, since writing the source again gave it a newer one. Equal
    // must still count as fresh, and the red of the first picture proves that the cache was read.
    std::filesystem::last_write_time(CachePath("dated.RSB"), sourceTime);
    const PixelFormat format = MakeRgb565Format();
    Surface cached;
    ASSERT_TRUE(cached.LoadImage(path.c_str(), OptionsIn(format)));
    EXPECT_EQ(Pixel16(cached, 0, 0), 0xF800) << "from the cache";

    // A cache older than its source is ignored and written again.
    SetAge(CachePath("dated.RSB"), 100);
    Surface fresh;
    ASSERT_TRUE(fresh.LoadImage(path.c_str(), OptionsIn(format)));
    EXPECT_EQ(Pixel16(fresh, 0, 0), 0x0000) << "from the source";
    Surface again;
    ASSERT_TRUE(again.LoadImage(path.c_str(), OptionsIn(format)));
    EXPECT_EQ(Pixel16(again, 0, 0), 0x0000) << "the rewritten cache";
}

// Two sources share the base name twin, so a common cache file would mix them up. A Targa's cache
// file gets the prefix TGA, which keeps TGAtwin.RSB apart from the BMP's twin.RSB.
TEST_F(ImageCacheTest, ATargaFromTheCacheKeepsItsSourceNameAndReloads) {
    const std::string bmp =
        WriteImage("twin.bmp", MakeBmp24(2, 2, std::vector<Bgr>(4, Bgr{0, 0, 0})));
    const std::string tga = WriteImage("twin.tga", MakeTga32(2, 2, kTgaPixels, true));
    const PixelFormat format = MakeArgb4444Format();
    Surface fromBmp, warm;
    ASSERT_TRUE(fromBmp.LoadImage(bmp.c_str(), OptionsIn(format)));
    // This load fills the Targa's cache, so that the later load of the same file can be served
    // from it.
    ASSERT_TRUE(warm.LoadImage(tga.c_str(), OptionsIn(format)));
    EXPECT_TRUE(std::filesystem::exists(CachePath("TGAtwin.RSB")));
    EXPECT_TRUE(std::filesystem::exists(CachePath("twin.RSB")));

    Surface surface;
    ASSERT_TRUE(surface.LoadImage(tga.c_str(), OptionsIn(format)));
    // Reload depends on this name: the picture must be found again through its source, not through
    // a path in the cache folder.
    EXPECT_EQ(std::string(surface.mFileName.GetText()), tga) << "not the cache file's name";
    // The opaque black of the BMP would be 0xF000 in this format.
    EXPECT_EQ(Pixel16(surface, 0, 1), 0x000F) << "blue with alpha 0: the Targa, not the BMP";

    // After the display surface is lost the picture comes back from its own name (in the
    // back buffer's format).
    surface.ReleaseSurface();
    // The surface was 4444 before, where red is 0xFF00; it comes back as 565, hence 0xF800 below.
    ASSERT_TRUE(surface.Reload());
    EXPECT_EQ(Pixel16(surface, 0, 0), 0xF800) << "the Targa's red, not the BMP's black";
}

// --- Damaged files ----------------------------------------------------------------------------

TEST_F(SurfaceTest, DamagedImageFilesFailCleanlyWithALogLine) {
    const char* files[] = {"truncated.bmp", "zero_height.bmp", "huge.bmp",       "rle8.bmp",
                           "cut_rle.tga",   "huge.tga",        "bad_header.tga", "empty.bmp"};
    for (const char* name : files) {
        const std::string path = std::string(QV_TEST_DATA_DIR) + "/" + name;
        // A missing file would also fail to load, so its presence is checked first to keep the
        // test from passing for the wrong reason.
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        // The log is shared by all passes; emptying it makes the count below belong to this file
        // alone.
        renderer_test::CapturedLog().clear();
        Surface surface;
        EXPECT_FALSE(surface.LoadImage(path.c_str(), SurfaceLoadOptions{})) << name;
        EXPECT_FALSE(surface.IsValid()) << name;
        // Exactly one line per file: the failure must be logged, but not again by each layer it
        // passes through.
        EXPECT_EQ(LogLinesStartingWith("Image file [").size(), 1u) << name;
    }
}

TEST_F(SurfaceTest, AnEightBitFixtureLoadsThroughItsPalette) {
    const std::string path = std::string(QV_TEST_DATA_DIR) + "/palette8.bmp";
    const PixelFormat format = MakeRgb565Format();
    Surface surface;
    ASSERT_TRUE(surface.LoadImage(path.c_str(), OptionsIn(format)));
    // The file stores palette indices, so red and blue appear here only if they were looked up
    // before the conversion to 565.
    EXPECT_EQ(Pixel16(surface, 0, 0), 0xF800);
    EXPECT_EQ(Pixel16(surface, 1, 0), 0x001F);
}

} // namespace
