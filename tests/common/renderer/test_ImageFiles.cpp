// BMP and Targa decoding, the 16-bit conversion and the RSB cache file format.

#include "ImageFileBuilders.h"

#include "common/renderer/Bmp.h"
#include "common/renderer/ImageConverter.h"
#include "common/renderer/Tga.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace image_test;

namespace {

// Feeds image files built in memory to the BMP, Targa and RSB readers and compares the decoded
// pixels with the ones that went in. Bytes pass through a string stream into BMP or TGA, and from
// there into an ImageConverter, which holds 16-bit rows and, on request, palette indices. Expected
// pixels are listed top row first, whatever row order the file uses. Broken files go the same way
// and have to be refused both by the reader and by the converter that is handed its result.
std::istringstream StreamOf(const Bytes& bytes) {
    return std::istringstream(std::string(bytes.begin(), bytes.end()), std::ios::binary);
}

int ReadBmp(const Bytes& bytes, BMP& bmp) {
    std::istringstream in = StreamOf(bytes);
    return bmp.Read(in);
}

bool ReadTga(const Bytes& bytes, TGA& tga) {
    std::istringstream in = StreamOf(bytes);
    return tga.Read(in);
}

// Blue rises by 40 and red falls by 10 along a row, while green rises by 90 a row, so a shifted,
// swapped or flipped pixel is noticed. In a 5 x 3 image the last pixel is blue 160, green 180, red
// 160. Widths up to 7 and heights up to 3 stay inside a byte without wrapping.
std::vector<Bgr> Gradient(int width, int height) {
    std::vector<Bgr> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back({static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 90),
                              static_cast<std::uint8_t>(200 - x * 10)});
    return pixels;
}

// The loops run over the converted image's size, so topDown has to hold at least width x height
// pixels, row after row. Both sides are compared in 5-6-5, as the low bits of the source are lost
// in the conversion.
void ExpectRgb565Rows(const ImageConverter& image, const std::vector<Bgr>& topDown) {
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const Bgr& p = topDown[static_cast<std::size_t>(y * image.GetWidth() + x)];
            EXPECT_EQ(image.GetRow(y)[x], Rgb565(p.r, p.g, p.b)) << "at " << x << "," << y;
        }
}

// --- BMP --------------------------------------------------------------------------------------

TEST(BmpRead, TwentyFourBitRowsArePaddedWhenTheImageSizeIsZero) {
    const std::vector<Bgr> pixels = Gradient(5, 3); // 15 bytes a row: one padding byte
    BMP bmp;
    ASSERT_EQ(ReadBmp(MakeBmp24(5, 3, pixels), bmp), BMP::kReadOk);
    ImageConverter image;
    ASSERT_TRUE(image.FromBMP(bmp, false));
    EXPECT_TRUE(image.IsRgb565());
    ASSERT_EQ(image.GetWidth(), 5);
    ASSERT_EQ(image.GetHeight(), 3);
    ExpectRgb565Rows(image, pixels);
}

// The header states 30 bytes for two rows of 5 x 3 = 15, whereas padded rows of 16 would need 32.
// The reader has to take the rows back to back; skipping a padding byte would shift the second
// row.
TEST(BmpRead, AnImageSizeWithoutRoomForPaddingReadsNone) {
    const std::vector<Bgr> pixels = Gradient(5, 2);
    BMP bmp;
    ASSERT_EQ(ReadBmp(MakeBmp24(5, 2, pixels, false, 5 * 2 * 3), bmp), BMP::kReadOk);
    ImageConverter image;
    ASSERT_TRUE(image.FromBMP(bmp, false));
    ExpectRgb565Rows(image, pixels);
}

TEST(BmpRead, EightBitImagesAreConvertedThroughTheirPalette) {
    BmpHeader h;
    h.width = 3;
    h.height = 2;
    h.bitCount = 8;
    h.clrUsed = 3;
    Bytes file = BmpHeaders(h);
    // Palette entries are stored blue, green, red and a spare byte, so index 0 is red, 1 is green
    // and 2 is blue.
    const std::uint8_t palette[3][4] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
    for (const auto& entry : palette)
        file.insert(file.end(), entry, entry + 4);
    const std::uint8_t bottom[4] = {2, 2, 1, 0}, top[4] = {0, 1, 2, 0}; // 3 bytes + 1 padding
    // BMP stores its rows from the bottom up, so the lower row goes into the file first and must
    // come out as row 1.
    file.insert(file.end(), bottom, bottom + 4);
    file.insert(file.end(), top, top + 4);

    BMP bmp;
    ASSERT_EQ(ReadBmp(file, bmp), BMP::kReadOk);
    ImageConverter image;
    ASSERT_TRUE(image.FromBMP(bmp, false));
    const std::uint16_t red = 0xF800, green = 0x07E0, blue = 0x001F;
    EXPECT_EQ(image.GetRow(0)[0], red);
    EXPECT_EQ(image.GetRow(0)[1], green);
    EXPECT_EQ(image.GetRow(0)[2], blue);
    EXPECT_EQ(image.GetRow(1)[0], blue);
    EXPECT_EQ(image.GetRow(1)[2], green);
}

// One broken file: a header, how much of its pixel data to drop, and the code that Read has to
// return for it.
struct BadBmpCase {
    const char* what;
    BmpHeader header;
    int cutPixelBytes; // bytes removed from the end of the pixel data
    int expected;
};

class BadBmp : public testing::TestWithParam<BadBmpCase> {};

TEST_P(BadBmp, IsRefusedWithItsCode) {
    const BadBmpCase& c = GetParam();
    Bytes file = BmpHeaders(c.header);
    // An 8-bit image has its palette between header and pixels; 1024 bytes are 256 entries of
    // four.
    if (c.header.bitCount == 8)
        file.insert(file.end(), 1024, 0);
    // Sizes outside 1 to 63 are replaced by 4 when the pixel data is built, so the huge and
    // negative cases don't need a huge or negative amount of bytes. The header itself keeps the
    // bad value.
    const int rowBytes = (c.header.width > 0 && c.header.width < 64 ? c.header.width : 4) * 3;
    const int rows = c.header.height > 0 && c.header.height < 64 ? c.header.height : 4;
    // The mask rounds a row up to a multiple of four. The 4 x 4 case has 12 bytes a row and 48 in
    // all, and a cut of 7 leaves 41.
    file.insert(file.end(),
                static_cast<std::size_t>(((rowBytes + 3) & ~3) * rows - c.cutPixelBytes), 0x55);
    BMP bmp;
    EXPECT_EQ(ReadBmp(file, bmp), c.expected) << c.what;
    // The same object is queried after the failure: a refused read must leave it unloaded, which
    // is what makes the conversion below fail too.
    EXPECT_FALSE(bmp.IsLoaded());
    ImageConverter image;
    EXPECT_FALSE(image.FromBMP(bmp, false)) << "a refused file converts to nothing";
}

// Takes plain ints so the case table can pass zero and negative sizes, which reach the header
// unchanged.
BmpHeader Header(int width, int height, int bits = 24) {
    BmpHeader h;
    h.width = width;
    h.height = height;
    h.bitCount = static_cast<std::uint16_t>(bits);
    return h;
}

// Like the two helpers after it, this changes its own copy of the header and returns it, so one
// field can be spoiled inside an initialiser.
BmpHeader WithPlanes(BmpHeader h, int planes) {
    h.planes = static_cast<std::uint16_t>(planes);
    return h;
}
BmpHeader WithCompression(BmpHeader h, int compression) {
    h.compression = static_cast<std::uint32_t>(compression);
    return h;
}
BmpHeader WithColorsUsed(BmpHeader h, int used) {
    h.clrUsed = static_cast<std::uint32_t>(used);
    return h;
}

// Apart from the named fault each header is an ordinary one, so the code can be traced to a single
// field. The huge case has 4,900,000,000 pixels, more than 32 bits can count, so a size check must
// not rely on a wrapped product.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadBmp,
    testing::Values(
        BadBmpCase{"two planes", WithPlanes(Header(4, 4), 2), 0, BMP::kReadBadHeader},
        BadBmpCase{"16 bits", Header(4, 4, 16), 0, BMP::kReadBadBitCount},
        BadBmpCase{"run-length coded", WithCompression(Header(4, 4), 1), 0, BMP::kReadCompressed},
        BadBmpCase{"zero height", Header(4, 0), 0, BMP::kReadBadSize},
        BadBmpCase{"zero width", Header(0, 4), 0, BMP::kReadBadSize},
        BadBmpCase{"negative width", Header(-4, 4), 0, BMP::kReadBadSize},
        BadBmpCase{"negative height", Header(4, -4), 0, BMP::kReadBadSize},
        BadBmpCase{"huge", Header(70000, 70000), 0, BMP::kReadBadSize},
        BadBmpCase{"palette over 256", WithColorsUsed(Header(4, 4, 8), 300), 0, BMP::kReadBadSize},
        BadBmpCase{"pixels cut short", Header(4, 4), 7, BMP::kReadTruncated}));

TEST(BmpRead, AnEmptyStreamOrACutHeaderIsABadHeader) {
    BMP bmp;
    EXPECT_EQ(ReadBmp(Bytes{}, bmp), BMP::kReadBadHeader);
    Bytes cut = BmpHeaders(Header(2, 2));
    // 30 bytes are the 14-byte file header and the first 16 of the 40 that follow, so the stream
    // ends in the middle of the header.
    cut.resize(30);
    EXPECT_EQ(ReadBmp(cut, bmp), BMP::kReadBadHeader);
}

TEST(BmpWrite, SetImage24WritesAFileThatReadsBackTheSame) {
    const std::vector<Bgr> pixels = Gradient(3, 2);
    std::vector<std::uint8_t> raw;
    // SetImage24 gets tightly packed blue, green, red triples with the top row first; the padding
    // appears only when the file is written.
    for (const Bgr& p : pixels)
        raw.insert(raw.end(), {p.b, p.g, p.r});
    BMP out;
    out.SetImage24(3, 2, raw.data());
    std::ostringstream stream(std::ios::binary);
    ASSERT_EQ(out.Write(stream), 0);
    const std::string text = stream.str();
    EXPECT_EQ(text.size(), 54u + 2 * 12); // two rows of 9 bytes padded to 12
    // Only the lowest byte of the field is compared, which is enough because 54 + 24 = 78 fits in
    // one byte.
    EXPECT_EQ(static_cast<std::uint8_t>(text[2]), text.size()) << "the file-size field";
    BMP in;
    ASSERT_EQ(ReadBmp(Bytes(text.begin(), text.end()), in), BMP::kReadOk);
    ImageConverter image;
    ASSERT_TRUE(image.FromBMP(in, false));
    ExpectRgb565Rows(image, pixels);
}

// --- Targa ------------------------------------------------------------------------------------

const std::vector<Bgra> kFourPixels = {
    {0, 0, 255, 255}, {0, 255, 0, 128}, {255, 0, 0, 64}, {255, 255, 255, 0}};

TEST(TgaRead, RowOrderFollowsTheOriginBit) {
    // The same four pixels are written once from the top and once from the bottom. The decoded
    // rows have to be identical, so a reader that ignores the origin bit fails one of the two
    // passes.
    for (bool topLeft : {true, false}) {
        TGA tga;
        ASSERT_TRUE(ReadTga(MakeTga32(2, 2, kFourPixels, topLeft), tga));
        ImageConverter image;
        ASSERT_TRUE(image.FromTGA(tga, false));
        EXPECT_TRUE(image.IsArgb4444());
        // Four bits a channel keep the upper half of each byte, so the alphas 255, 128, 64 and 0
        // become 15, 8, 4 and 0.
        EXPECT_EQ(image.GetRow(0)[0], Argb4444(255, 0, 0, 255)) << topLeft;
        EXPECT_EQ(image.GetRow(0)[1], Argb4444(0, 255, 0, 128)) << topLeft;
        EXPECT_EQ(image.GetRow(1)[0], Argb4444(0, 0, 255, 64)) << topLeft;
        EXPECT_EQ(image.GetRow(1)[1], Argb4444(255, 255, 255, 0)) << topLeft;
    }
}

TEST(TgaRead, RunLengthPacketsRepeatOrCarryLiteralPixels) {
    // 4 x 3 top-down: a repeat packet of 6 crosses the first row end, then 6 literal pixels.
    Bytes file = TgaHeader(4, 3, 10, 32, 0x28);
    // The high bit marks a repeat packet and the low seven bits hold the count less one: 0x85
    // means 5 + 1 = 6 copies of the next pixel.
    file.push_back(0x85);
    PutPixel(file, {1, 2, 3, 0xF0});
    // Without the high bit the same count announces 6 literal pixels; 6 + 6 fills the 4 x 3 image
    // exactly.
    file.push_back(0x05);
    for (std::uint8_t i = 0; i < 6; ++i)
        PutPixel(file, {static_cast<std::uint8_t>(i * 40), 0, 0, 0xFF});
    TGA tga;
    ASSERT_TRUE(ReadTga(file, tga));
    ASSERT_EQ(tga.GetWidth(), 4);
    const std::uint8_t* p = tga.GetPixels();
    for (int i = 0; i < 6; ++i) { // stored as alpha, blue, green, red
        EXPECT_EQ(p[i * 4 + 0], 0xF0);
        EXPECT_EQ(p[i * 4 + 1], 1);
        EXPECT_EQ(p[i * 4 + 3], 3);
    }
    // The literals start at pixel 6, the third of the second row, and their blue values run from 0
    // to 200 in steps of 40.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(p[(6 + i) * 4 + 1], i * 40);
}

TEST(TgaRead, AColourMapOfAnySupportedEntrySizeIsSkippedExactly) {
    for (int mapBits : {16, 24, 32}) {
        // The last arguments describe a map of two entries and an image id of 3 bytes, both of
        // which lie between the header and the pixel.
        Bytes file = TgaHeader(1, 1, 2, 32, 8, 1, 2, mapBits, 3);
        file.insert(file.end(), 3, 'I');                                       // image id
        // Two entries take 4, 6 or 8 bytes. Skipping one byte too few or too many would move the
        // channel values checked below.
        file.insert(file.end(), static_cast<std::size_t>(2 * mapBits / 8), 7); // colour map
        PutPixel(file, {10, 20, 30, 40});
        TGA tga;
        ASSERT_TRUE(ReadTga(file, tga)) << mapBits;
        EXPECT_EQ(tga.GetPixels()[1], 10) << mapBits;
        EXPECT_EQ(tga.GetPixels()[3], 30) << mapBits;
    }
}

struct BadTgaCase {
    const char* what;
    Bytes file;
};

// The cut is limited to the file's size, so asking for more gives an empty file instead of an
// iterator before the start.
Bytes Truncated(const Bytes& file, std::size_t cut) {
    return Bytes(file.begin(),
                 file.end() - static_cast<std::ptrdiff_t>(cut < file.size() ? cut : file.size()));
}

Bytes CutRunLength() {
    Bytes file = TgaHeader(4, 4, 10);
    // 0x83 is a repeat packet of 3 + 1 = 4 pixels, just the first row of the 4 x 4 image.
    file.push_back(0x83);
    PutPixel(file, {1, 1, 1, 1}); // 4 of 16 pixels, then the packets stop
    return file;
}

class BadTga : public testing::TestWithParam<BadTgaCase> {};

// A TGA that refused its file is still handed to the converter, which has to report failure rather
// than produce an image.
TEST_P(BadTga, IsRefused) {
    TGA tga;
    EXPECT_FALSE(ReadTga(GetParam().file, tga)) << GetParam().what;
    ImageConverter image;
    EXPECT_FALSE(image.FromTGA(tga, false));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadTga,
    testing::Values(
        BadTgaCase{"empty", Bytes{}}, BadTgaCase{"header cut", Truncated(TgaHeader(2, 2), 5)},
        BadTgaCase{"24 bits", TgaHeader(1, 1, 2, 24)},
        BadTgaCase{"grey scale", TgaHeader(1, 1, 3, 32)},
        BadTgaCase{"colour-mapped image", TgaHeader(1, 1, 1, 32)},
        BadTgaCase{"interleaved", TgaHeader(1, 1, 2, 32, 0x48)},
        BadTgaCase{"colour-map type 2", TgaHeader(1, 1, 2, 32, 8, 2)},
        BadTgaCase{"colour map of 300", TgaHeader(1, 1, 2, 32, 8, 1, 300, 24)},
        BadTgaCase{"colour map of 0 entries with type 1", TgaHeader(1, 1, 2, 32, 8, 1, 0, 24)},
        BadTgaCase{"zero width", TgaHeader(0, 4)}, BadTgaCase{"huge", TgaHeader(65535, 65535)},
        BadTgaCase{"pixels cut short", Truncated(MakeTga32(2, 2, kFourPixels, false), 3)},
        BadTgaCase{"packets run out", CutRunLength()}));

// --- The converter ----------------------------------------------------------------------------

TEST(ImageConverterPixels, PackAndUnpackFollowTheImageLayout) {
    // Packing drops low bits and unpacking leaves them zero. In 5-6-5, 255, 128 and 8 become 31,
    // 32 and 1, which pack to 0xFC01 and return as 248, 128 and 8. In the four-bit layout alpha
    // takes the top bits, so 0x12, 0x34, 0x56 and alpha 0x78 give 0x7135.
    struct Case {
        int bits[4];
        int r, g, b, a;
        std::uint16_t packed;
        UnpackedPixel unpacked;
    } cases[] = {{{5, 6, 5, 0}, 255, 128, 8, 0, 0xFC01, {248, 128, 8, 0}},
                 {{4, 4, 4, 4}, 0x12, 0x34, 0x56, 0x78, 0x7135, {0x10, 0x30, 0x50, 0x70}}};
    for (const Case& c : cases) {
        ImageConverter image;
        image.SetBitCounts(c.bits[0], c.bits[1], c.bits[2], c.bits[3]);
        EXPECT_EQ(image.PackPixel(c.r, c.g, c.b, c.a), c.packed);
        const UnpackedPixel u = image.UnpackPixel(c.packed);
        EXPECT_EQ(u.r, c.unpacked.r);
        EXPECT_EQ(u.g, c.unpacked.g);
        EXPECT_EQ(u.b, c.unpacked.b);
        EXPECT_EQ(u.a, c.unpacked.a);
    }
}

TEST(ImageConverterResample, HalvingAKeyedImageKeysEveryBlockThatHoldsTheKey) {
    ImageConverter image;
    image.SetBitCounts(5, 6, 5, 0);
    const std::uint16_t key = 0xF81F, white = 0xFFFF, grey = Rgb565(128, 128, 128);
    // Each target pixel covers a 2 x 2 block. The left block holds one key pixel and three white
    // ones and must become the key itself, since an average would give a tint that is no longer
    // keyed out. The right block is plain grey and stays so.
    image.SetPixels(4, 2,
                    {key, white, grey, grey, //
                     white, white, grey, grey});
    ASSERT_TRUE(image.Resample(2, 1, true, Color(255, 0, 255, 255)));
    EXPECT_EQ(image.GetRow(0)[0], key);
    EXPECT_EQ(image.GetRow(0)[1], grey);

    ImageConverter unkeyed;
    unkeyed.SetPixels(2, 2, {key, key, white, white});
    ASSERT_TRUE(unkeyed.Resample(1, 1, false, Color()));
    EXPECT_NE(unkeyed.GetRow(0)[0], key) << "without the key, the block is averaged";
}

TEST(ImageConverterResample, RefusesToEnlarge) {
    ImageConverter image;
    image.SetPixels(2, 2, {1, 2, 3, 4});
    EXPECT_FALSE(image.Resample(3, 2, false, Color()));
    EXPECT_FALSE(image.Resample(2, 0, false, Color()));
    // A refused call leaves the image alone: too wide a target and a height of zero both keep the
    // old size.
    EXPECT_EQ(image.GetWidth(), 2);
}

TEST(ImageConverterPalette, KeepsThe256MostFrequentColoursAndMapsTheRestToTheNearest) {
    // 256 colours appear twice; 44 rarer ones differ from one of them only by a little blue.
    auto frequent = [](int j) {
        // The steps of 16 survive the 5-6-5 conversion, so the 256 colours stay distinct. For j =
        // 37, green is 2 x 16 = 32 and red is 5 x 16 = 80.
        return Bgr{0, static_cast<std::uint8_t>((j / 16) * 16),
                   static_cast<std::uint8_t>((j % 16) * 16)};
    };
    std::vector<Bgr> pixels;
    for (int j = 0; j < 256; ++j) {
        pixels.push_back(frequent(j));
        pixels.push_back(frequent(j));
    }
    for (int j = 0; j < 44; ++j) {
        // j * 5 reaches at most 215, so each rare colour has a frequent parent of its own. It is 8
        // away from that parent in blue, while another frequent colour differs by at least 16 in
        // red or green.
        Bgr rare = frequent(j * 5);
        rare.b = 8;
        pixels.push_back(rare);
    }
    BMP bmp;
    ASSERT_EQ(ReadBmp(MakeBmp24(static_cast<int>(pixels.size()), 1, pixels), bmp), BMP::kReadOk);
    ImageConverter image;
    ASSERT_TRUE(image.FromBMP(bmp, true));
    ASSERT_TRUE(image.IsPalettised());
    const ImagePalette& palette = image.GetPalette();
    ASSERT_EQ(palette.count, 256);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const Bgr& p = pixels[i];
        // Blue is left out on purpose: frequent colours have none, and a rare one has to land on
        // its parent, whose blue is 0.
        const std::uint32_t expected = std::uint32_t(p.r & 0xF8) << 16 | std::uint32_t(p.g & 0xF8)
                                                                             << 8;
        EXPECT_EQ(palette.colors[image.GetIndexRow(0)[i]], expected) << "pixel " << i;
    }
}

// --- RSB --------------------------------------------------------------------------------------

TEST(RsbFile, WithoutPaletteItIsTheHeaderBitCountsAndPixelsByteForByte) {
    ImageConverter image;
    image.SetBitCounts(5, 6, 5, 0);
    image.SetPixels(2, 1, {0x1234, 0xABCD});
    std::ostringstream out(std::ios::binary);
    ASSERT_TRUE(image.WriteRSB(out));
    Bytes expected;
    // Eight 32-bit words: the width is at byte 4, the height at 8, the palette flag at 12, and the
    // bit counts for red, green, blue and alpha start at 16.
    for (std::uint32_t v : {0u, 2u, 1u, 0u, 5u, 6u, 5u, 0u})
        Put32(expected, v);
    Put16(expected, 0x1234);
    Put16(expected, 0xABCD);
    const std::string text = out.str();
    EXPECT_EQ(Bytes(text.begin(), text.end()), expected);
    EXPECT_EQ(text.size(), 16u + 16u + 2u * 1u * 2u);
}

TEST(RsbFile, WithPaletteItRoundTrips) {
    const std::vector<Bgr> pixels = Gradient(3, 2);
    BMP bmp;
    ASSERT_EQ(ReadBmp(MakeBmp24(3, 2, pixels), bmp), BMP::kReadOk);
    ImageConverter image;
    ASSERT_TRUE(image.FromBMP(bmp, true));
    std::stringstream file(std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(image.WriteRSB(file));
    // 1056 is 32 header bytes plus 256 palette entries of four bytes. Each of the six pixels then
    // takes three bytes, one for its index and two for its colour.
    EXPECT_EQ(file.str().size(), 1056u + 3u * 3u * 2u);

    ImageConverter read;
    // A string stream keeps separate read and write positions, so reading starts at the first byte
    // without a seek.
    ASSERT_TRUE(read.ReadRSB(file));
    EXPECT_TRUE(read.IsPalettised());
    EXPECT_TRUE(read.IsRgb565());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(read.GetRow(y)[x], image.GetRow(y)[x]);
            EXPECT_EQ(read.GetIndexRow(y)[x], image.GetIndexRow(y)[x]);
        }
    EXPECT_EQ(read.GetPalette().colors[0], image.GetPalette().colors[0]);
}

TEST(RsbFile, BadFilesAreRefusedAndLeaveTheImageAsItWas) {
    ImageConverter good;
    good.SetPixels(2, 2, {1, 2, 3, 4});
    std::ostringstream out(std::ios::binary);
    ASSERT_TRUE(good.WriteRSB(out));
    const std::string valid = out.str();

    // Returns a copy of the valid file with one 32-bit word replaced, lowest byte first. The
    // original stays intact, so each case carries a single fault.
    auto withWord = [&](std::size_t offset, std::uint32_t value) {
        std::string copy = valid;
        for (int i = 0; i < 4; ++i)
            copy[offset + i] = static_cast<char>(value >> (8 * i));
        return copy;
    };
    const std::string cases[] = {
        valid.substr(0, valid.size() - 1), // one pixel byte short
        valid.substr(0, 10),               // header cut
        withWord(4, 0),                    // zero width
        withWord(4, 0x7FFFFFFF),           // huge width
        withWord(8, 0xFFFFFFFF),           // negative height
        withWord(16, 7),                   // unknown bit counts
        withWord(12, 1),                   // claims a palette it does not have
    };
    for (const std::string& bad : cases) {
        ImageConverter image;
        // The image holds a recognisable pixel before the read; finding it afterwards shows that a
        // failed ReadRSB did not replace size or pixels halfway.
        image.SetPixels(1, 1, {0x7777});
        std::istringstream in(bad, std::ios::binary);
        EXPECT_FALSE(image.ReadRSB(in));
        EXPECT_EQ(image.GetWidth(), 1);
        EXPECT_EQ(image.GetRow(0)[0], 0x7777);
    }
}

} // namespace
