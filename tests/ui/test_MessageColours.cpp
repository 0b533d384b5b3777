// The message lines' colours by sender: the six of the game's table, two more for players 6
// and 7, and the interface's gold for lines without a sender or of an unknown player.

#include "ui/MessageColours.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageColours, EverySenderHasAColourAndTheRestAreGold) {
    using namespace message_colours;
    const struct {
        int32_t sender;
        uint32_t bgr, rgb;
    } cases[] = {
        {-1, 0xD2FF, 0xFFD200},  {0, 0x393939, 0x393939}, {1, 0xD2FF, 0xFFD200},
        {2, 0xDC6E6E, 0x6E6EDC}, {3, 0x46468C, 0x8C4646}, {4, 0x468C64, 0x648C46},
        {5, 0x767676, 0x767676}, {6, 0xC83CC8, 0xC83CC8}, {7, 0xC8C83C, 0x3CC8C8},
        {8, 0xD2FF, 0xFFD200},   {-2, 0xD2FF, 0xFFD200},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColourOf(c.sender), c.bgr) << c.sender;
        EXPECT_EQ(ToRgb(ColourOf(c.sender)), c.rgb) << c.sender;
    }
}

} // namespace
