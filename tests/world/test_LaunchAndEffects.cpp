/*
 * Checks where shots leave their launcher, which effect textures are chosen, how the status box
 * mode cycles and how a Target becomes a position. Launch offsets are looked up by template name
 * in a registry shared by the whole program, so the tests use entries that are already there and
 * one name, Tower9, that is not. Failures are checked in two ways: the output keeps its old value,
 * and for launch offsets a WorldLogCapture, created before the call, holds the message.
 */
#include "WorldTestSupport.h"
#include "common/renderer/Renderer.h"
#include "world/EffectTextures.h"
#include "world/ObjectClassInfo.h"
#include "world/Target.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

struct OffsetCase {
    const char* name;
    bool found;
    Vector3 offset;
};

class LaunchOffsets : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(LaunchOffsets, AreFoundByExactTemplateName) {
    // The lookup is case-sensitive: GunTower2 is found and guntower2 gives null.
    const Vector3* offset = ObjectClassInfo::Find(GetParam().name);
    ASSERT_EQ(offset != nullptr, GetParam().found);
    if (offset) {
        EXPECT_FLOAT_EQ(offset->x, GetParam().offset.x);
        EXPECT_FLOAT_EQ(offset->y, GetParam().offset.y);
        EXPECT_FLOAT_EQ(offset->z, GetParam().offset.z);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LaunchOffsets,
                         ::testing::Values(OffsetCase{"GunTower2", true, {25.0f, 0.0f, 20.0f}},
                                           OffsetCase{"guntower2", false, {}},
                                           OffsetCase{"Floater2", true, {-131.62f, 0.0f, 444.59f}},
                                           OffsetCase{"Crawler2", true, {33.43f, 7.71f, 30.07f}},
                                           OffsetCase{"HumGunTower3", true, {6.79f, -3.4f, 13.8f}},
                                           OffsetCase{"AAA", true, {0.97f, 0.0f, 2.28f}},
                                           OffsetCase{"", false, {}}));

TEST(LaunchOffsetRegistry, RepeatedNameIsRefusedAndTheFirstStays) {
    WorldLogCapture log;
    const float offset[3] = {1.0f, 2.0f, 3.0f};
    // AAA is already registered with x 0.97, so adding it again returns false, logs a message and
    // must not overwrite the entry with 1.0.
    EXPECT_FALSE(AddObjectClassInfo("AAA", offset));
    EXPECT_TRUE(log.Contains("AddObjectClassInfo - Failed to add object class info to map."));
    EXPECT_FLOAT_EQ(ObjectClassInfo::Find("AAA")->x, 0.97f);
    LogObjectClassInfoNotFound("Tower9");
    EXPECT_TRUE(log.Contains("ObjectClassInfo not found. Tower9"));
}

TEST(LaunchPoint, OffsetIsScaledThenRotatedThenMoved) {
    Vector3 point = Vector3::Zero();
    ASSERT_TRUE(GetLaunchPoint("GunTower2", Vector3(2.0f, 2.0f, 2.0f),
                               Quat(Vector3(0.0f, 0.0f, 1.0f), std::numbers::pi_v<float> / 2),
                               Vector3(100.0f, 0.0f, 5.0f), point));
    // (25, 0, 20) doubled is (50, 0, 40); a quarter turn about z puts it on the y axis.
    EXPECT_NEAR(point.x, 100.0f, 1e-3f);
    // The absolute value leaves open which way a positive angle turns. Moving before turning would
    // give 150 here, because the 100 would be turned onto y as well.
    EXPECT_NEAR(std::fabs(point.y), 50.0f, 1e-3f);
    EXPECT_NEAR(point.z, 45.0f, 1e-3f);

    WorldLogCapture log;
    // Known values, to show that a failed lookup leaves the output as it was.
    point = Vector3(1.0f, 1.0f, 1.0f);
    EXPECT_FALSE(GetLaunchPoint("Tower9", Vector3(1.0f, 1.0f, 1.0f), Quat(0, 0, 0, 1),
                                Vector3::Zero(), point));
    EXPECT_EQ(point.x, 1.0f);
    EXPECT_TRUE(log.Contains("ObjectClassInfo not found. Tower9"));
}

struct AlphaCase {
    uint32_t sourceCaps;
    uint32_t destinationCaps;
    // Tested as zero or not zero in the table below: 2 turns alpha on just as 1 does.
    int32_t useAlpha;
    bool alpha;
};

class AlphaTest : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(AlphaTest, NeedsBothBlendFactorsAndTheSetting) {
    DeviceRecord device;
    device.mDesc.triCaps.srcBlendCaps = GetParam().sourceCaps;
    device.mDesc.triCaps.destBlendCaps = GetParam().destinationCaps;
    EXPECT_EQ(UseAlphaTextures(&device, GetParam().useAlpha), GetParam().alpha);
    EXPECT_STREQ(GetEffectTextureLists(GetParam().alpha).first,
                 GetParam().alpha ? "Bitmaps\\SFX\\alphafx.cxp" : "Bitmaps\\SFX\\clrkeyfx.cxp");
    // The second list is the same either way; alpha decides the first one alone.
    EXPECT_STREQ(GetEffectTextureLists(GetParam().alpha).second, "Bitmaps\\SFX\\specialfx.cxp");
}

constexpr uint32_t kSrc = platform::D3DPBLENDCAPS_SRCALPHA;
constexpr uint32_t kInv = platform::D3DPBLENDCAPS_INVSRCALPHA;

INSTANTIATE_TEST_SUITE_P(Table, AlphaTest,
                         ::testing::Values(AlphaCase{kSrc, kInv, 1, true},
                                           AlphaCase{kSrc, kInv, 2, true},
                                           AlphaCase{kSrc, kInv, 0, false},
                                           AlphaCase{0, kInv, 1, false},
                                           AlphaCase{kSrc, 0, 1, false}));

// The table above runs under the suite name Table/AlphaTest, so this plain test of the same name
// does not clash with its fixture.
TEST(AlphaTest, NoDeviceMeansNoAlpha) {
    EXPECT_FALSE(UseAlphaTextures(nullptr, 1));
}

TEST(StatusBoxMode, CyclesThroughFiveModesAndLoadingResetsIt) {
    // Starting from 3 makes the reset visible, as the first mode read after loading is 0. Six
    // reads are needed to see mode 4 wrap round to 0.
    SetStatusBoxMode(3);
    EXPECT_TRUE(LoadEffectTextures(nullptr, false));
    std::vector<int32_t> modes;
    for (int i = 0; i < 6; ++i) {
        modes.push_back(GetStatusBoxMode());
        CycleStatusBoxMode();
    }
    EXPECT_EQ(modes, (std::vector<int32_t>{0, 1, 2, 3, 4, 0}));
}

using TargetTest = WorldFixture;

TEST_F(TargetTest, PointOrObjectCentreOrNothing) {
    ProbeThing* probe = AddProbe(6, Vector3(1.0f, 2.0f, 3.0f));
    probe->s.mCollisionCenter = Vector3(0.0f, 0.0f, 10.0f);
    // Brings the stored centre in line with the offset just changed, so that the z read below is 3
    // + 10 = 13.
    probe->UpdateCollisionCenter();
    Vector3 out(9.0f, 9.0f, 9.0f);
    ASSERT_TRUE(Target::AtPoint(Vector3(4.0f, 5.0f, 6.0f)).GetPosition(mObjects, out));
    EXPECT_EQ(out.x, 4.0f);
    ASSERT_TRUE(Target::AtObject(6).GetPosition(mObjects, out));
    EXPECT_EQ(out.z, 13.0f);
    // Set again because the two successful calls overwrote it; id 7 does not exist, and the 9 must
    // survive that lookup.
    out = Vector3(9.0f, 9.0f, 9.0f);
    EXPECT_FALSE(Target::AtObject(7).GetPosition(mObjects, out));
    EXPECT_EQ(out.x, 9.0f);
}

} // namespace
