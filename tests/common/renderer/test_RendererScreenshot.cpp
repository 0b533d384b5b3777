/*
 * Checks the bitmap image made from a 16-bit surface, first as bytes in memory and then as a file
 * saved from the renderer's back buffer. The image is a 54-byte header followed by 24-bit pixels
 * in blue, green, red order, bottom row first, with the width rounded up to a multiple of four
 * pixels. The in-memory tests pass a hand-made source to the builder and need no device. The file
 * tests start a window first, because the screenshot is taken from its back buffer.
 */
#include "RendererTestFixture.h"

#include "common/renderer/RendererScreenshot.h"
#include "platform/graphics/DrawSurface.h"
#include "platform/graphics/PixelFormat.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace platform;
using namespace renderer_test;

namespace {

// Puts the value together byte by byte, lowest first, so the result depends neither on the byte
// order of the host nor on the alignment of the offset.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 |
           uint32_t(bytes[offset + 2]) << 16 | uint32_t(bytes[offset + 3]) << 24;
}
uint16_t U16At(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}

TEST(ScreenshotImage, TheHeaderOfA640By480View) {
    // An empty source still gives a full-size image, so the header can be checked without any
    // pixels: 640 * 480 * 3 = 921600, plus 54.
    const std::vector<uint8_t> bmp = BuildScreenshotBmp(ScreenshotSource{}, 640, 480);
    ASSERT_EQ(bmp.size(), 921654u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(U32At(bmp, 2), 921654u);
    EXPECT_EQ(U32At(bmp, 6), 0u);
    EXPECT_EQ(U32At(bmp, 10), 54u);
    EXPECT_EQ(U32At(bmp, 14), 40u);
    EXPECT_EQ(U32At(bmp, 18), 640u);
    EXPECT_EQ(U32At(bmp, 22), 480u);
    EXPECT_EQ(U16At(bmp, 26), 1u);
    EXPECT_EQ(U16At(bmp, 28), 24u);
    EXPECT_EQ(U32At(bmp, 30), 0u);
    EXPECT_EQ(U32At(bmp, 34), 921600u);
    EXPECT_EQ(U32At(bmp, 38), 4740u);
    EXPECT_EQ(U32At(bmp, 42), 4740u);
    EXPECT_EQ(U32At(bmp, 46), 0u);
    EXPECT_EQ(U32At(bmp, 50), 0u);
}

// A 401-pixel-wide surface: the rows are written 404 pixels wide, and the three extra columns
// (and, on the last row, the memory after the surface) are never read.
TEST(ScreenshotImage, ARoundedUpWidthNeverReadsPastTheSurface) {
    const int width = 401, height = 3;
    const int pitch = width * 2;
    // The vector ends right at the last pixel, so a read of column 401 on the last row would leave
    // its memory.
    std::vector<uint8_t> pixels(size_t(pitch) * height); // exactly the surface, no slack
    auto* words = reinterpret_cast<uint16_t*>(pixels.data());
    for (int i = 0; i < width * height; ++i)
        words[i] = 0xFFFF;
    ScreenshotSource source{pixels.data(), pitch, width, height, MakeRgb565Format()};
    const std::vector<uint8_t> bmp = BuildScreenshotBmp(source, width, height);
    // 401 is rounded up to 404 pixels, or 1212 bytes, which is a multiple of four and needs no
    // further padding.
    const size_t row = 404 * 3;
    ASSERT_EQ(bmp.size(), 54 + row * height);
    EXPECT_EQ(U32At(bmp, 18), 404u);
    for (int y = 0; y < height; ++y) {
        const size_t start = 54 + row * y;
        // Byte 1200 of the row is the blue of column 400: a full five-bit channel gives 31 * 8 =
        // 248, not 255.
        EXPECT_EQ(bmp[start + 400 * 3], 248) << "the last surface pixel";
        for (size_t x = 401 * 3; x < row; ++x)
            EXPECT_EQ(bmp[start + x], 0) << "padding column " << x / 3;
    }
}

TEST(ScreenshotImage, PixelsAreScaledByTheIntegerChannelFactorAndStoredBottomUp) {
    // Top row: pure red, pure green; bottom row: pure blue, a mixed colour.
    const uint16_t rows[2][4] = {{0xF800, 0x07E0, 0, 0}, {0x001F, (3 << 11) | (10 << 5) | 7, 0, 0}};
    // The pitch of 8 bytes covers four words per row, although only the first two are pixels of
    // the image.
    ScreenshotSource source{reinterpret_cast<const uint8_t*>(rows), 8, 2, 2, MakeRgb565Format()};
    const std::vector<uint8_t> bmp = BuildScreenshotBmp(source, 2, 2);
    // A width of 2 is written as 4 pixels, so a row takes 12 bytes and the top row starts 12 bytes
    // after the bottom one.
    ASSERT_EQ(bmp.size(), 54u + 2 * 4 * 3);
    const uint8_t* bottom = &bmp[54]; // written first
    const uint8_t* top = &bmp[54 + 12];
    EXPECT_EQ((std::vector<uint8_t>(bottom, bottom + 6)),
              (std::vector<uint8_t>{248, 0, 0, 7 * 8, 10 * 4, 3 * 8}));
    // Five-bit channels are multiplied by 8 and the six-bit green by 4, so full green gives 63 * 4
    // = 252.
    EXPECT_EQ((std::vector<uint8_t>(top, top + 6)), (std::vector<uint8_t>{0, 0, 248, 0, 252, 0}));
}

using ScreenshotTest = RendererTest;

// Fills the back buffer with values that change along both axes, so swapped rows, columns or
// channels would show up in the samples.
TEST_F(ScreenshotTest, TheFileMatchesTheBackBuffer) {
    ASSERT_TRUE(StartWindowed(640, 480));
    DrawSurface* back = gRenderer.mBackBuffer->mSurface;
    for (uint32_t y = 0; y < back->Height(); ++y)
        for (uint32_t x = 0; x < back->Width(); ++x)
            back->Row16(y)[x] = uint16_t(x * 31 + y * 7);
    char pattern[] = "/tmp/qv-screenshot-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/shot.bmp";
    ASSERT_TRUE(gRenderer.SaveScreenshot(path.c_str()));
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(file.size(), 921654u);
    // The first and last rows and columns are among the samples because an error in the row order
    // or in the row length shows there first.
    for (uint32_t y : {0u, 1u, 240u, 479u})
        for (uint32_t x : {0u, 5u, 333u, 639u}) {
            const uint16_t pixel = back->Row16(y)[x];
            const size_t offset = 54 + (size_t(479 - y) * 640 + x) * 3;
            EXPECT_EQ(file[offset], (pixel & 0x1F) * 8);
            EXPECT_EQ(file[offset + 1], ((pixel >> 5) & 0x3F) * 4);
            EXPECT_EQ(file[offset + 2], (pixel >> 11) * 8);
        }
    std::filesystem::remove_all(pattern);
}

// The directory does not exist, so the file cannot be created; the failure has to come back as
// false.
TEST_F(ScreenshotTest, AFileThatCannotBeOpenedFails) {
    ASSERT_TRUE(StartWindowed(640, 480));
    EXPECT_FALSE(gRenderer.SaveScreenshot("/nonexistent-dir/none/shot.bmp"));
}

} // namespace
