#include "app/frontend/CreditsScreenLayout.h"

#include <gtest/gtest.h>

TEST(CreditsLayout, SplitsAtEveryAsterisk) {
    EXPECT_EQ(SplitCreditText("one line"), std::vector<std::string>{"one line"});
    EXPECT_EQ(SplitCreditText("a**b*"), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(SplitCreditText(""), std::vector<std::string>{""});
    EXPECT_EQ(SplitCreditText(nullptr), std::vector<std::string>{""});
}

TEST(CreditsLayout, LinesRiseThirtyPixelsASecondAtFullSize) {
    const struct {
        uint32_t ms;
        std::optional<int32_t> first, second;
    } cases[] = {
        {0, 530, 575},    // both inside the band (70..630)
        {1000, 500, 545}, // 30 pixels a second
        {15300, 71, 116}, // the first line just inside the top
        {15334, {}, 115}, // offset 460: at the top, so gone
        {16834, {}, {}},  // the second follows 45 pixels behind
    };
    for (const auto& c : cases) {
        // Four lines, so neither is the pinned one.
        const auto y = CreditLinePositions(4, c.ms, 480);
        EXPECT_EQ(y[0], c.first) << c.ms;
        EXPECT_EQ(y[1], c.second) << c.ms;
    }
}

TEST(CreditsLayout, SecondToLastLineStaysAtTheTop) {
    const auto early = CreditLinePositions(4, 0, 480);
    EXPECT_EQ(early[3], std::nullopt); // 530 + 135 = 665: below the band
    const auto late = CreditLinePositions(4, 60000, 480);
    EXPECT_EQ(late[0], std::nullopt);
    EXPECT_EQ(late[2], 70);
    EXPECT_EQ(late[3], std::nullopt);
}

TEST(CreditsLayout, OneLineLeavesAndNothingStays) {
    EXPECT_EQ(CreditLinePositions(1, 0, 480)[0], 530);
    EXPECT_EQ(CreditLinePositions(1, 20000, 480)[0], std::nullopt);
    EXPECT_TRUE(CreditLinePositions(0, 0, 480).empty());
}

TEST(CreditsLayout, LowResolutionScalesTheBand) {
    // 240 high: bottom 315, speed 15 a second, top 35.
    EXPECT_EQ(CreditLinePositions(1, 0, 240)[0], 215);
    EXPECT_EQ(CreditLinePositions(1, 2000, 240)[0], 185);
    EXPECT_EQ(CreditScrollOffset(0xFFFFFFFFu, 480), 128849019);
}
