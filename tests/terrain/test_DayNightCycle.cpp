/*
 * Checks the day and night cycle and the HsvColor arithmetic beside it. The day runs from 0 at
 * noon through 0.5 at midnight to 1 at the next noon. Setup turns the day length and sunset into
 * timed keyframes, taking light directions from the atlas passed to Init; SetTime or Advance then
 * moves the clock, and the getters and ShadeVertex work from the two keyframes round it. So a test
 * sets the schedule first, then the time, then reads.
 */
#include "terrain/Atlas.h"
#include "terrain/DayNightCycle.h"
#include "tests/foundation/ContainerTestLog.h"
#include "tests/platform/TempDirectory.h"
#include "tests/terrain/TerrainTestMaps.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

DayNightValues Values(std::uint32_t dayLength, std::uint32_t sunset) {
    DayNightValues v;
    v.dayLength = dayLength;
    v.sunsetSeconds = sunset;
    const int sky[4][3] = {{100, 150, 250}, {250, 120, 60}, {10, 10, 40}, {240, 160, 90}};
    const int light[4][3] = {{255, 250, 240}, {255, 140, 60}, {60, 60, 120}, {255, 180, 120}};
    std::memcpy(v.sky, sky, sizeof sky);
    std::memcpy(v.light, light, sizeof light);
    v.dayAmbientFraction = 0.3f;
    v.dayAmbientScale = 1.0f;
    v.sunsetAmbientScale = 0.8f;
    v.nightAmbientFraction = 0.6f;
    v.nightAmbientScale = 0.5f;
    v.sunriseAmbientScale = 0.8f;
    return v;
}

Color Rgb(const int* channels) {
    return Color(channels[0], channels[1], channels[2], 255);
}

} // namespace

TEST(DayNightCycle, TheScheduleFollowsTheSunsetWithTheFileLightDirections) {
    TempDirectory directory;
    TerrainFileBuilder map = MakeFlatMap();
    // Each direction has its own height, 0.1 for k = 0 up to 0.8 for k = 7, so the elevation of a
    // keyframe shows which direction it took.
    for (int k = 0; k < 8; ++k) {
        map.header.lightDirections[k][0] = 0.6f;
        map.header.lightDirections[k][1] = 0.0f;
        map.header.lightDirections[k][2] = 0.8f * float(k + 1) / 8.0f;
    }
    ASSERT_TRUE(map.WriteTo(directory.Path() + "/map.ter"));
    Atlas atlas;
    ASSERT_EQ(atlas.Init((directory.Path() + "/map.ter").c_str(), {}, 0), 0);
    DayNightCycle cycle;
    cycle.Init(&atlas);
    // 300 of 1000 seconds puts sunset at 0.3, and sunrise mirrors it at 1 - 0.3 = 0.7.
    ASSERT_TRUE(cycle.Setup(Values(1000, 300)));
    EXPECT_FLOAT_EQ(cycle.GetSunsetTime(), 0.3f);
    EXPECT_FLOAT_EQ(cycle.GetSunriseTime(), 0.7f);
    EXPECT_EQ(cycle.GetDayLength(), 1000.0f);
    // Four directional keyframes split the time between two main ones into five steps: 0.3 / 5 =
    // 0.06 from noon to sunset, (0.5 - 0.3) / 5 = 0.04 from sunset to midnight. The second half
    // mirrors the first, which gives 5 main and 16 directional keyframes.
    const float times[21] = {0,     0.06f, 0.12f, 0.18f, 0.24f, 0.3f,  0.34f,
                             0.38f, 0.42f, 0.46f, 0.5f,  0.54f, 0.58f, 0.62f,
                             0.66f, 0.7f,  0.76f, 0.82f, 0.88f, 0.94f, 1.0f};
    const int kinds[21] = {1, 2, 2, 2, 2, 0, 2, 2, 2, 2, 1, 2, 2, 2, 2, 0, 2, 2, 2, 2, 1};
    // Bit k belongs to direction k. Directions 4 to 7 serve from noon to sunset and again from
    // midnight to sunrise, 0 to 3 in the other two quarters.
    const int bits[21] = {0,    0x10, 0x20, 0x40, 0x80, 0, 1, 2, 4, 8, 0,
                          0x10, 0x20, 0x40, 0x80, 0,    1, 2, 4, 8, 0};
    ASSERT_EQ(cycle.GetKeyframeCount(), 21);
    for (int i = 0; i < 21; ++i) {
        EXPECT_NEAR(cycle.GetKeyframe(i).time, times[i], 1e-6f) << i;
        EXPECT_EQ(cycle.GetKeyframe(i).kind, kinds[i]) << i;
        EXPECT_EQ(cycle.GetKeyframe(i).maskBit, bits[i]) << i;
    }
    // Keyframe 1 is lit from direction 4, keyframe 6 from direction 0.
    EXPECT_NEAR(cycle.GetKeyframe(1).elevation, std::atan2(0.5f, 0.6f), 1e-6f);
    EXPECT_NEAR(cycle.GetKeyframe(6).elevation, std::atan2(0.1f, 0.6f), 1e-6f);
    EXPECT_NEAR(cycle.GetKeyframe(5).elevation, -M_PI / 2, 1e-6f); // sunset: no direction
    EXPECT_EQ(cycle.GetKeyframe(0).elevation, float(M_PI / 2));
    // There is room for 22 keyframes, one more than Setup makes; AddKeyframe returns 0 when it
    // stores one and 1 when the list is full.
    EXPECT_EQ(cycle.AddKeyframe(1.0f, 0, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(cycle.AddKeyframe(1.0f, 0, 0, 0, 0, 0, 0, 0, 0), 1); // the 23rd is refused
    EXPECT_EQ(cycle.GetKeyframeCount(), 22);
}

TEST(DayNightCycle, SunsetMustFallBetweenNoonAndMidnight) {
    struct Case {
        std::uint32_t dayLength, sunset;
        bool accepted;
    };
    // Sunset may fall exactly on noon (0) or midnight (500 of 1000); one second later is refused,
    // and so is a day of no length.
    const Case cases[] = {
        {1000, 0, true}, {1000, 500, true}, {1000, 501, false}, {1000, 9999, false}, {0, 0, false}};
    for (const Case& c : cases) {
        DayNightCycle cycle;
        ContainerTestLog log;
        EXPECT_EQ(cycle.Setup(Values(c.dayLength, c.sunset)), c.accepted) << c.sunset;
        EXPECT_EQ(log.GetText() == "error sunset can't occur before noon or after midnight\n",
                  !c.accepted);
        cycle.SetTime(0.0f); // equal keyframe times must never give NaN
        EXPECT_FALSE(std::isnan(cycle.GetUpperWeight()));
        EXPECT_FALSE(std::isnan(cycle.GetLightDirection().x));
        EXPECT_EQ(cycle.GetLowerWeight() + cycle.GetUpperWeight(), 1.0f);
    }
}

TEST(DayNightCycle, TheClockKeepsItsLimits) {
    DayNightCycle cycle;
    ASSERT_TRUE(cycle.Setup(Values(1000, 300)));
    const std::pair<float, float> setTimes[] = {
        {1.5f, 0.99f}, {-2.0f, 0.0f}, {NAN, 0.0f}, {0.4f, 0.4f}};
    for (const auto& [set, expected] : setTimes) {
        cycle.SetTime(set);
        EXPECT_EQ(cycle.GetTime(), expected);
    }
    cycle.SetTime(0.5f);
    cycle.Advance(500.0f);
    EXPECT_EQ(cycle.GetTime(), 1.0f); // exactly 1 stays
    cycle.Advance(100.0f);
    EXPECT_NEAR(cycle.GetTime(), 0.1f, 1e-6f);
    cycle.SetTime(0.25f);
    cycle.Advance(5000.0f); // a frame longer than the day: one whole day
    EXPECT_EQ(cycle.GetTime(), 0.25f);
    cycle.Advance(-3.0f);
    EXPECT_EQ(cycle.GetTime(), 0.25f);
}

TEST(DayNightCycle, ShadingFollowsTheMasksWithShadowsOnAndOff) {
    DayNightCycle cycle;
    ASSERT_TRUE(cycle.Setup(Values(1000, 300)));
    cycle.SetTime(0.09f); // halfway between the masks 0x10 and 0x20, both of the day
    EXPECT_EQ(cycle.GetLowerKeyframe(), 1);
    EXPECT_NEAR(cycle.GetUpperWeight(), 0.5f, 1e-5f);
    // A vertex is lit by the share of the keyframes whose bit its mask has: 0x10 has the lower
    // one, 0.5; 0x30 has both, 1; 0x0F has neither.
    EXPECT_NEAR(cycle.GetLightFactor(0x10), 0.5f, 1e-5f);
    EXPECT_NEAR(cycle.GetLightFactor(0x30), 1.0f, 1e-5f);
    EXPECT_EQ(cycle.GetLightFactor(0x0F), 0.0f);
    const Vector3 facing = cycle.GetLightDirection();
    const int* ambient = cycle.GetAmbientColor();
    const int* light = cycle.GetLightColor();
    const Color shaded = Color::FromWord(cycle.ShadeVertex(0x00, facing));
    EXPECT_EQ(shaded.GetWord(), Color(ambient[0], ambient[1], ambient[2], 255).GetWord());
    const Color lit = Color::FromWord(cycle.ShadeVertex(0x30, facing));
    for (int c = 0; c < 3; ++c) {
        // Full light is 256 in 8-bit fixed point, so the shift gives the light colour back;
        // ambient is added and the sum capped at 255.
        const int expected = std::min(255, ((light[c] * 256) >> 8) + ambient[c]);
        EXPECT_EQ((lit.GetWord() >> (16 - 8 * c)) & 255, std::uint32_t(expected));
    }
    // Without shadows the mask no longer counts, but the normal still does: one facing away gets
    // ambient light alone.
    cycle.SetShadowsOn(false);
    EXPECT_EQ(cycle.GetLightFactor(0x00), 1.0f);
    EXPECT_EQ(cycle.ShadeVertex(0x00, facing), lit.GetWord());
    const Vector3 away(-facing.x, -facing.y, -facing.z);
    EXPECT_EQ(cycle.ShadeVertex(0xFF, away), shaded.GetWord());
    // Between two directional keyframes of one period the colours stay the lower one's.
    cycle.SetTime(0.07f);
    const Color before = Rgb(cycle.GetLightColor());
    cycle.SetTime(0.11f);
    EXPECT_EQ(Rgb(cycle.GetLightColor()).GetWord(), before.GetWord());
}

TEST(DayNightCycle, BrightVerticesSaturateAndDimmingHalvesTheColours) {
    DayNightCycle cycle;
    // White light, ambient fraction 0.5 with scale 2: ambient 255, directional 128.
    cycle.AddLitKeyframe(0.0f, 255, 255, 255, 0, 0, 255, 0.5f, 2.0f, Vector3(0, 0, 1));
    cycle.AddLitKeyframe(1.0f, 255, 255, 255, 0, 0, 255, 0.5f, 2.0f, Vector3(0, 0, 1));
    cycle.SetTime(0.5f);
    EXPECT_EQ(cycle.GetAmbientColor()[0], 255);
    EXPECT_EQ(cycle.GetLightColor()[0], 128);
    EXPECT_EQ(cycle.ShadeVertex(0xFF, Vector3(0, 0, 1)), 0xFFFFFFFFu);
    std::uint8_t ramp[256];
    for (int i = 0; i < 256; ++i)
        ramp[i] = std::uint8_t(255 - i);
    // The reversed ramp turns the capped 255 into 0 and leaves alpha at 255, so white comes out
    // black.
    cycle.SetGammaRamp(ramp);
    EXPECT_EQ(cycle.ShadeVertex(0xFF, Vector3(0, 0, 1)), 0xFF000000u);
    cycle.SetDim(true);
    // The time is set again so that the colours are worked out with dimming on: 255 / 2 gives 127.
    cycle.SetTime(0.5f);
    EXPECT_EQ(cycle.GetAmbientColor()[0], 127);
    EXPECT_EQ(cycle.GetSkyColor()[2], 127);
}

TEST(HsvColor, ConvertsFromAndToRgb) {
    struct Case {
        int r, g, b;
        float hue, saturation, value;
    };
    // Equal channels have no hue and get 1964 in its place. For 200, 100, 50 the value is 200 /
    // 255, the saturation (200 - 50) / 200 = 0.75 and the hue 60 * (100 - 50) / (200 - 50) = 20
    // degrees.
    const Case cases[] = {
        {255, 0, 0, 0.0f, 1.0f, 1.0f},    {0, 255, 0, 120.0f, 1.0f, 1.0f},
        {0, 0, 255, 240.0f, 1.0f, 1.0f},  {255, 0, 255, 300.0f, 1.0f, 1.0f},
        {255, 255, 0, 60.0f, 1.0f, 1.0f}, {128, 128, 128, 1964.0f, 0.0f, 128 / 255.0f},
        {0, 0, 0, 1964.0f, 0.0f, 0.0f},   {200, 100, 50, 20.0f, 0.75f, 200 / 255.0f}};
    for (const Case& c : cases) {
        HsvColor hsv;
        hsv.FromRgb(c.r, c.g, c.b, 255);
        EXPECT_NEAR(hsv.mHue, c.hue, 1e-3f) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(hsv.mSaturation, c.saturation, 1e-5f);
        EXPECT_NEAR(hsv.mValue, c.value, 1e-5f);
        EXPECT_EQ(hsv.ToColor().GetWord(), Color(c.r, c.g, c.b, 255).GetWord());
    }
}

TEST(HsvColor, HuesWrapAndBlendTheShortWayRound) {
    const std::pair<float, float> wraps[] = {
        {370.5f, 10.5f}, {360.0f, 360.0f}, {725.0f, 5.0f}, {-10.0f, 350.0f}, {-370.0f, 350.0f}};
    for (const auto& [in, out] : wraps) {
        HsvColor hsv;
        hsv.Set(in, 1.0f, 1.0f, 1.0f);
        EXPECT_NEAR(hsv.mHue, out, 1e-3f) << in;
    }
    HsvColor grey;
    // Saturation 0 drops the hue given, the value 2 is cut to 1 and a NaN alpha becomes 1.
    grey.Set(100.0f, 0.0f, 2.0f, NAN);
    EXPECT_EQ(grey.mHue, HsvColor::kNoHue);
    EXPECT_EQ(grey.mValue, 1.0f);
    EXPECT_EQ(grey.mAlpha, 1.0f);
    HsvColor a, b, mix;
    a.Set(350.0f, 1.0f, 1.0f, 1.0f);
    b.Set(10.0f, 1.0f, 1.0f, 1.0f);
    // The hues 350 and 10 lie 20 degrees apart across the wrap, so halfway is 0 or 360, which fmod
    // treats alike. A quarter of the way from b to a is 10 - 5 = 5.
    mix.Lerp(0.5f, a, b);
    EXPECT_NEAR(std::fmod(mix.mHue, 360.0f), 0.0f, 1e-3f);
    mix.Lerp(0.25f, b, a);
    EXPECT_NEAR(mix.mHue, 5.0f, 1e-3f);
    mix.Lerp(0.5f, grey, b); // a grey takes the other colour's hue
    EXPECT_EQ(mix.mHue, 10.0f);
    EXPECT_NEAR(mix.mSaturation, 0.5f, 1e-6f);
    // So small a fraction gives the first colour's hue exactly, not 350.01.
    mix.Lerp(0.0005f, a, b);
    EXPECT_EQ(mix.mHue, 350.0f);
    HsvColor orange;
    orange.Set(30.0f, 1.0f, 1.0f, 1.0f);
    orange.Scale(0.5f); // every component is scaled, the hue too
    EXPECT_EQ(orange.mHue, 15.0f);
    EXPECT_EQ(orange.mValue, 0.5f);
}

TEST(DayNightCycle, LightAtAPointReadsTheTerrainMaskUnderIt) {
    TempDirectory directory;
    TerrainFileBuilder map = MakeFlatMap();
    // The mask is set for cell (2, 3) of 16-unit cells, which the point (37, 53) below falls in;
    // (200, 200) lies in cell (12, 12), which does not get the bit.
    map.records[0].SetLightMask(2, 3, 0x10); // lit from direction 4 only
    ASSERT_TRUE(map.WriteTo(directory.Path() + "/map.ter"));
    Atlas atlas;
    ASSERT_EQ(atlas.Init((directory.Path() + "/map.ter").c_str(), {}, 0), 0);
    DayNightCycle cycle;
    cycle.Init(&atlas);
    ASSERT_TRUE(cycle.Setup(Values(1000, 300)));
    cycle.SetTime(0.06f); // exactly at the keyframe of direction 4
    EXPECT_NEAR(cycle.GetLightAt(Vector3(2 * 16 + 5, 3 * 16 + 5, 0)), 1.0f, 1e-5f);
    EXPECT_NEAR(cycle.GetLightAt(Vector3(200, 200, 0)), 0.0f, 1e-5f);
    cycle.SetTime(0.5f); // midnight: lit from overhead, no masks
    EXPECT_EQ(cycle.GetLightAt(Vector3(200, 200, 0)), 1.0f);
}
