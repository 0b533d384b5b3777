// The terrain's ground as objects see it: its view tests count only once the terrain has culled.

#include "terrain/TerrainEngine.h"
#include "world/TerrainGround.h"

#include <gtest/gtest.h>

namespace {

TEST(TerrainGround, EverythingIsInViewUntilTheTerrainHasDrawnAFrame) {
    TerrainGround flat;
    EXPECT_TRUE(flat.IsPointVisible(Vector3(5.0f, 5.0f, 0.0f)));
    EXPECT_EQ(flat.GetFileHeight(5.0f, 5.0f), 0.0f);
    TerrainEngine engine;
    TerrainGround ground(&engine);
    EXPECT_TRUE(ground.IsPointVisible(Vector3(5.0f, 5.0f, 0.0f)));
    EXPECT_TRUE(ground.IsSegmentVisible(Vector3::Zero(), Vector3(9.0f, 9.0f, 0.0f)));
    const Vector3 square[] = {{5.0f, 5.0f, 0.0f}, {9.0f, 9.0f, 0.0f}, {1.0f, 1.0f, 0.0f}};
    EXPECT_TRUE(ground.IsAnyPointVisible(square));
    EXPECT_FALSE(ground.IsAnyPointVisible({}));
    engine.SetFrameStamp(1); // a frame drawn, nothing culled in view
    EXPECT_FALSE(ground.IsPointVisible(Vector3(5.0f, 5.0f, 0.0f)));
    EXPECT_FALSE(ground.IsAnyPointVisible(square));
}

} // namespace
