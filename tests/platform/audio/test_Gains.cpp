/*
 * Checks the arithmetic that turns an attenuation, a pan position or a placement in space into
 * amplitude factors between 0 and 1. For a 3D source the distance sets the level and the side it
 * is on lowers the far ear. Listener and source are plain values passed in, so each case stands
 * alone.
 */
#include "platform/audio/Gains.h"

#include <gtest/gtest.h>

using namespace platform::audio;

TEST(AttenuationToGain, HundredthsOfADecibelBecomeAmplitudeFactors) {
    struct Case {
        int32_t attenuation;
        float gain;
    };
    // The factor is 10 to the power of attenuation / 2000, so -600 gives 10^-0.3 = 0.501187.
    // Values above 0 count as full volume, and from kVolumeMin down the result is silence.
    const Case cases[] = {
        {0, 1.0f},        {-600, 0.501187f},  {-2000, 0.1f},  {-4000, 0.01f},
        {-9999, 1.0e-5f}, {kVolumeMin, 0.0f}, {-20000, 0.0f}, {500, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AttenuationToGain(c.attenuation), c.gain, c.gain * 1e-4f + 1e-7f)
            << c.attenuation;
}

TEST(PanToGains, OnlyTheFarSideIsCut) {
    // Positive is to the right, so the left ear loses 2000 hundredths, 20 dB, and keeps a tenth.
    const StereoGains right = PanToGains(2000);
    EXPECT_NEAR(right.left, 0.1f, 1e-6f);
    EXPECT_EQ(right.right, 1.0f);
    const StereoGains left = PanToGains(-4000);
    EXPECT_EQ(left.left, 1.0f);
    EXPECT_NEAR(left.right, 0.01f, 1e-6f);
    // At the end of the range the far side is exactly 0, not just very quiet.
    const StereoGains hardRight = PanToGains(kPanRight);
    EXPECT_EQ(hardRight.left, 0.0f);
    EXPECT_EQ(PanToGains(0).left, 1.0f);
}

// The listener at the origin facing +z with +y up, so +x is to the right.
TEST(Compute3DGains, DistanceAndSideForKnownPlacements) {
    struct Case {
        const char* what;
        AudioVector position;
        bool mute;
        float left;
        float right;
    };
    const float side = kFarEarGain;
    // Between the two distances the level is minimum / distance: 100 / 200 = 0.5 and 100 / 400 =
    // 0.25. Beyond the maximum it is either muted or held at 100 / 1000 = 0.1.
    const Case cases[] = {
        {"inside the minimum distance", {0, 0, 50}, true, 1.0f, 1.0f},
        {"ahead at twice the minimum", {0, 0, 200}, true, 0.5f, 0.5f},
        {"behind at four times the minimum", {0, 0, -400}, true, 0.25f, 0.25f},
        {"to the right at three times", {300, 0, 0}, true, side / 3.0f, 1.0f / 3.0f},
        {"to the left at the minimum", {-100, 0, 0}, true, 1.0f, side},
        {"above the listener", {0, 200, 0}, true, 0.5f, 0.5f},
        {"at the maximum distance", {0, 0, 1000}, true, 0.1f, 0.1f},
        {"beyond the maximum, muted", {0, 0, 1001}, true, 0.0f, 0.0f},
        {"beyond the maximum, held", {0, 0, 5000}, false, 0.1f, 0.1f},
    };
    ListenerState listener;
    for (const Case& c : cases) {
        Source3DState source;
        source.position = c.position;
        source.minDistance = 100.0f;
        source.maxDistance = 1000.0f;
        const StereoGains gains = Compute3DGains(listener, source, c.mute);
        EXPECT_NEAR(gains.left, c.left, 1e-5f) << c.what;
        EXPECT_NEAR(gains.right, c.right, 1e-5f) << c.what;
    }
}

TEST(Compute3DGains, FollowsTheListenersPlaceAndFacing) {
    ListenerState listener;
    listener.position = {1000, 0, 0};
    listener.front = {1, 0, 0}; // turned to face +x, so +z is now on the left
    listener.top = {0, 1, 0};
    Source3DState source;
    // Relative to the listener this is 300 away, hence a third. Measured from the origin it would
    // be about 1044, past the maximum and muted.
    source.position = {1000, 0, 300};
    source.minDistance = 100.0f;
    source.maxDistance = 1000.0f;
    const StereoGains gains = Compute3DGains(listener, source, true);
    EXPECT_NEAR(gains.left, 1.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(gains.right, kFarEarGain / 3.0f, 1e-5f);
}

TEST(Compute3DGains, RolloffScalesTheFalloffAndDisabledIgnoresPlacement) {
    ListenerState listener;
    listener.rolloffFactor = 2.0f;
    Source3DState source;
    source.position = {0, 0, 200};
    source.minDistance = 100.0f;
    source.maxDistance = 1000.0f;
    // The factor scales the distance beyond the minimum: 100 / (100 + 2 * 100) = 1/3, where a
    // factor of 1 gives 0.5.
    EXPECT_NEAR(Compute3DGains(listener, source, true).left, 1.0f / 3.0f, 1e-5f);
    source.mode = Mode3D::Disabled;
    // Far past the maximum with muting on, which would give 0 if the placement still counted.
    source.position = {0, 0, 5000};
    EXPECT_EQ(Compute3DGains(listener, source, true).left, 1.0f);
}
