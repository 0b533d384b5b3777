/*
 * Checks how Color packs its channels, with alpha in the top byte followed by red, green and blue,
 * although the constructor takes alpha last. The stream tests cover the binary form, in which each
 * channel is a four-byte integer, sixteen bytes in all.
 */
#include "foundation/Color.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

std::string Bytes(const std::initializer_list<int> values) {
    std::string bytes;
    // Each value becomes one byte, so 0xFF is stored as a single char whatever the sign of char.
    for (int v : values)
        bytes.push_back(static_cast<char>(v));
    return bytes;
}

TEST(Color, PacksArgbAndClampsEveryChannel) {
    EXPECT_EQ(Color().GetWord(), 0u);
    EXPECT_EQ(Color(0x12, 0x34, 0x56, 0x78).GetWord(), 0x78123456u);
    const Color c(300, -1, 128, 1000);
    EXPECT_EQ(c.GetAlpha(), 255);
    EXPECT_EQ(c.GetRed(), 255);
    EXPECT_EQ(c.GetGreen(), 0);
    EXPECT_EQ(c.GetBlue(), 128);
    EXPECT_EQ(c.GetWord(), 0xFFFF0080u);
}

TEST(Color, SetAlphaClampsAndKeepsTheColour) {
    Color c(16, 32, 48, 255);
    c.SetAlpha(-20);
    EXPECT_EQ(c.GetWord(), 0x00102030u);
    c.SetAlpha(999);
    EXPECT_EQ(c.GetWord(), 0xFF102030u);
}

TEST(Color, TheEightConstantsAreOpaque) {
    EXPECT_EQ(Color::White.GetWord(), 0xFFFFFFFFu);
    EXPECT_EQ(Color::Red.GetWord(), 0xFFFF0000u);
    EXPECT_EQ(Color::Green.GetWord(), 0xFF00FF00u);
    EXPECT_EQ(Color::Blue.GetWord(), 0xFF0000FFu);
    EXPECT_EQ(Color::Yellow.GetWord(), 0xFFFFFF00u);
    EXPECT_EQ(Color::Cyan.GetWord(), 0xFF00FFFFu);
    EXPECT_EQ(Color::Magenta.GetWord(), 0xFFFF00FFu);
    EXPECT_EQ(Color::Black.GetWord(), 0xFF000000u);
}

TEST(Color, WritesFourLittleEndianIntegers) {
    std::ostringstream out;
    Color::WriteBinary(out, Color::Red);
    EXPECT_EQ(out.str(), Bytes({0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0}));
}

TEST(Color, ReadingClampsInsteadOfMasking) {
    // 256, 0, 0, -1
    std::istringstream in(Bytes({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    // Clamping turns 256 into 255 and -1 into 0. Keeping the low byte instead would give red 0 and
    // alpha 255.
    Color c;
    EXPECT_TRUE(Color::ReadBinary(in, c));
    EXPECT_EQ(c.GetWord(), 0x00FF0000u);
}

TEST(Color, RoundTripsAndLeavesTheColourOnAShortRead) {
    std::stringstream stream;
    Color::WriteBinary(stream, Color(1, 2, 3, 4));
    Color c;
    Color::ReadBinary(stream, c);
    EXPECT_EQ(c, Color(1, 2, 3, 4));

    // Six bytes hold all of red but only half of green; even the complete red must not reach the
    // destination.
    std::istringstream shortInput(Bytes({1, 0, 0, 0, 2, 0}));
    Color kept = Color::Cyan;
    EXPECT_FALSE(Color::ReadBinary(shortInput, kept));
    EXPECT_EQ(kept, Color::Cyan);
}

} // namespace
