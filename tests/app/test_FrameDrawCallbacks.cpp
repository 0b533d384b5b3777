/*
 * Pins down three answers the frame drawing needs: whether a screen shows the world, which point
 * of a cursor picture is its hot spot at high and low resolution, and which strips remain around a
 * view drawn smaller than its area.
 */
#include "app/FrameDrawCallbacks.h"

#include "app/frontend/ScreenManager.h"

#include <gtest/gtest.h>

using SM = ScreenManager;

TEST(FrameDrawCallbacks, ScreensWithoutWorld) {
    for (int32_t screen : {1, 2, 4, 5, 25, 32, 33, 34, 35, 36, 39})
        EXPECT_FALSE(ScreenShowsWorld(screen)) << screen;
    for (int32_t screen : {3, 12, 14, 15, 22, 23, 37, 38})
        EXPECT_TRUE(ScreenShowsWorld(screen)) << screen;
}

TEST(FrameDrawCallbacks, CursorHotSpots) {
    const struct {
        int32_t slot;
        CursorOffset high, low;
    } cases[] = {{0, {-1, -1}, {0, 0}}, {1, {-1, -19}, {0, -10}},  {2, {-1, -1}, {0, 0}},
                 {3, {-1, -1}, {0, 0}}, {4, {-10, -10}, {-5, -5}}, {5, {-10, -10}, {-5, -5}}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetCursorHotSpot(c.slot, false).x, c.high.x) << c.slot;
        EXPECT_EQ(GetCursorHotSpot(c.slot, false).y, c.high.y) << c.slot;
        EXPECT_EQ(GetCursorHotSpot(c.slot, true).x, c.low.x) << c.slot;
        EXPECT_EQ(GetCursorHotSpot(c.slot, true).y, c.low.y) << c.slot;
    }
}

TEST(FrameDrawCallbacks, BordersFrameTheScaledView) {
    // 640 x 332 at half scale in software: 83 rows above, 160 columns each side.
    const BorderRects b = GetScaledViewBorders(640, 332, 0.5f, false);
    // Rows are left, top, right, bottom. The scaled view is 320 x 166, so 83 rows stay above it
    // and the lower strip starts at 83 + 166 - 1 = 248. The right strip starts at 477 here, two
    // columns further left than the 479 expected when the last argument is true.
    const int32_t expected[4][4] = {
        {0, 0, 640, 83}, {0, 248, 640, 332}, {0, 83, 160, 248}, {640 - 160 - 1 - 2, 83, 640, 248}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(b.rects[i][j], expected[i][j]) << i << ',' << j;
    EXPECT_EQ(GetScaledViewBorders(640, 332, 0.5f, true).rects[3][0], 640 - 160 - 1);
}
