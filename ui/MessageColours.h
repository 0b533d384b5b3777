#pragma once
// The text colours of message lines by their sender's player number, shared by the lines over
// the view and the message log. Lines without a sender, or of a player the table does not
// know, use the interface's gold.

#include <cstdint>

namespace message_colours {

constexpr int32_t kPlayerCount = 8;
// 0x00BBGGRR, as the game's colour values are written.
constexpr uint32_t kInterfaceGold = 0xD2FF;
constexpr uint32_t kPlayers[kPlayerCount] = {0x393939, 0xD2FF,   0xDC6E6E, 0x46468C,
                                             0x468C64, 0x767676, 0x3C9CE6, 0xB4B43C};

constexpr uint32_t ColourOf(int32_t colourIndex) {
    return colourIndex >= 0 && colourIndex < kPlayerCount ? kPlayers[colourIndex] : kInterfaceGold;
}

// The colour in the 0x00RRGGBB layout the bitmap font packs into pixels.
constexpr uint32_t ToRgb(uint32_t bgr) {
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

// The pixel value to draw a line in on the back buffer's format.
uint32_t PixelOf(int32_t colourIndex);

} // namespace message_colours
