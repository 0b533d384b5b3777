/*
 * Shines directional and ambient lights on a single surface colour and compares the resulting
 * channels exactly. Illuminate adjusts the colour it is given: the surface colour is scaled by
 * gamma, and for a directional light by the cosine as well, then multiplied by the light's colour
 * and added. A flag of 0 turns the ambient addition into a subtraction and switches the
 * directional light off. Gamma is read from the global renderer, so a test sets it before
 * Illuminate and the fixture puts it back.
 */
#include "common/renderer/Light.h"
#include "common/renderer/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

::testing::AssertionResult SameColor(Color expected, Color actual) {
    // Returns a result with a message instead of a bool, so a failed check prints the channels of
    // both colours.
    if (expected == actual)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected (" << expected.GetRed() << ", " << expected.GetGreen() << ", "
           << expected.GetBlue() << ", " << expected.GetAlpha() << ") got (" << actual.GetRed()
           << ", " << actual.GetGreen() << ", " << actual.GetBlue() << ", " << actual.GetAlpha()
           << ")";
}

// Lights read the renderer's gamma; each test starts and ends at 1.
class LightTest : public ::testing::Test {
protected:
    void SetUp() override { gRenderer.mGamma = 1.0f; }
    void TearDown() override { gRenderer.mGamma = 1.0f; }

    const Vector3 mPoint{0.0f, 0.0f, 0.0f};
    const Color mSurface{128, 64, 254, 255};
};

struct DirectionalCase {
    const char* name;
    Vector3 normal;
    float gamma;
    Color expected; // added to (10, 20, 30, 77)
};

// A light of (200, 100, 50) shining straight down on the surface colour (128, 64, 254).
TEST_F(LightTest, DirectionalLightAddsByTheCosineTimesGamma) {
    const float sin60 = std::sin(kPi / 3), cos60 = std::cos(kPi / 3);
    // At 60 degrees the surface is halved to (64, 32, 127). Multiplying by the light and shifting
    // right by 8 gives (50, 12, 24), and adding (10, 20, 30) gives (60, 32, 54). Gamma 2 cancels
    // the cosine of 0.5 and brings back the fully lit result. A negative cosine adds nothing
    // rather than darkening.
    const DirectionalCase cases[] = {
        {"facing the light", {0.0f, 0.0f, 1.0f}, 1.0f, Color(110, 45, 79, 77)},
        {"at 60 degrees", {sin60, 0.0f, cos60}, 1.0f, Color(60, 32, 54, 77)},
        {"at 60 degrees, gamma 2", {sin60, 0.0f, cos60}, 2.0f, Color(110, 45, 79, 77)},
        {"edge on", {1.0f, 0.0f, 0.0f}, 1.0f, Color(10, 20, 30, 77)},
        {"facing away", {0.0f, 0.0f, -1.0f}, 1.0f, Color(10, 20, 30, 77)},
    };
    for (const DirectionalCase& c : cases) {
        SCOPED_TRACE(c.name);
        gRenderer.mGamma = c.gamma;
        // The direction has length 3, yet the results are those of a unit vector: the light
        // normalises it, or the cosine would be three times too large.
        DirectionalLight light(Vector3(0.0f, 0.0f, -3.0f), 200, 100, 50);
        Color color(10, 20, 30, 77);
        light.Illuminate(mPoint, c.normal, color, mSurface, 1);
        EXPECT_TRUE(SameColor(c.expected, color));
    }
}

TEST_F(LightTest, DirectionalLightWithTheAddFlagClearChangesNothing) {
    DirectionalLight light(Vector3(0.0f, 0.0f, -1.0f), Color(200, 100, 50, 255));
    Color color(10, 20, 30, 77);
    light.Illuminate(mPoint, Vector3(0.0f, 0.0f, 1.0f), color, mSurface, 0);
    EXPECT_TRUE(SameColor(Color(10, 20, 30, 77), color));
}

TEST_F(LightTest, ChannelsSaturateWhenLightsAddUpAndAlphaNeverChanges) {
    DirectionalLight light(Vector3(0.0f, 0.0f, -1.0f), 255, 255, 255);
    Color color(250, 3, 250, 10);
    light.Illuminate(mPoint, Vector3(0.0f, 0.0f, 1.0f), color, Color::White, 1);
    // White on white loses one unit in the modulation: 255 x 255 >> 8 = 254.
    EXPECT_TRUE(SameColor(Color(255, 255, 255, 10), color));
}

// A vector of length zero can't be normalised, so it has to stay zero instead of turning into a
// division by zero. Its cosine with the normal is then 0.
TEST_F(LightTest, AZeroDirectionStaysZeroAndLightsNothing) {
    DirectionalLight light(Vector3(0.0f, 0.0f, 0.0f), 255, 255, 255);
    EXPECT_EQ(light.mDirection, Vector3(0.0f, 0.0f, 0.0f));
    Color color(1, 2, 3, 4);
    light.Illuminate(mPoint, Vector3(0.0f, 0.0f, 1.0f), color, Color::White, 1);
    EXPECT_TRUE(SameColor(Color(1, 2, 3, 4), color));
}

TEST_F(LightTest, AmbientLightAddsWithTheFlagAndDarkensWithoutItStoppingAtZero) {
    AmbientLight light(Color(100, 150, 200, 255));
    EXPECT_EQ(light.mKind, 4);
    Color lit(0, 0, 0, 255);
    light.Illuminate(mPoint, Vector3(0.0f, 0.0f, 1.0f), lit, Color::White, 1);
    EXPECT_TRUE(SameColor(Color(99, 149, 199, 255), lit));

    Color darkened(50, 200, 250, 33);
    light.Illuminate(mPoint, Vector3(0.0f, 0.0f, 1.0f), darkened, Color::White, 0);
    // The light on white amounts to (99, 149, 199). Taking that from (50, 200, 250) leaves 51
    // twice, while 50 - 99 stops at 0.
    EXPECT_TRUE(SameColor(Color(0, 51, 51, 33), darkened));
}

TEST_F(LightTest, AmbientLightScalesByGammaWhateverTheNormal) {
    gRenderer.mGamma = 0.5f;
    AmbientLight light(Color::White);
    Color color(0, 0, 0, 255);
    // The scaled surface is (50, 26, 128), and white light then takes a little off each channel:
    // 50 x 255 >> 8 = 49, and likewise 25 and 127. The normal faces down and makes no difference.
    light.Illuminate(mPoint, Vector3(0.0f, 0.0f, -1.0f), color, Color(100, 51, 255, 255), 1);
    // 51 x 0.5 = 25.5 rounds to the even 26; 255 x 0.5 = 127.5 to 128.
    EXPECT_TRUE(SameColor(Color(49, 25, 127, 255), color));
}

// An object turned a quarter round z: its local normal (0, 1, 0) faces world -x, which a light
// shining along +x lights fully only once the light is moved into the object's frame.
TEST_F(LightTest, ALightMovedIntoAnObjectsFrameLightsItsLocalNormals) {
    DirectionalLight light(Vector3(1.0f, 0.0f, 0.0f), 255, 255, 255);
    const Quat quarterTurn(UnitZ, kPi / 2);
    Vector3 worldNormal;
    quarterTurn.Rotate(Vector3(0.0f, 1.0f, 0.0f), worldNormal);
    ASSERT_EQ(worldNormal, Vector3(-1.0f, 0.0f, 0.0f));

    // The direction is turned by the inverse of the object's rotation, from (1, 0, 0) to (0, -1,
    // 0), which meets the local normal head on. The position doesn't matter to a light that has
    // only a direction.
    light.EnterLocalFrame(Vector3(5.0f, 5.0f, 5.0f), quarterTurn, 1.0f);
    Color color(0, 0, 0, 255);
    light.Illuminate(mPoint, Vector3(0.0f, 1.0f, 0.0f), color, Color::White, 1);
    EXPECT_TRUE(SameColor(Color(254, 254, 254, 255), color));

    // Leaving has to bring the world direction back, or the next object would be lit from the
    // frame of this one.
    light.LeaveLocalFrame();
    EXPECT_EQ(light.mDirection, Vector3(1.0f, 0.0f, 0.0f));
}

TEST(LightColorTest, TheColourOperationsRoundClampAndKeepAlpha) {
    // 200 x 1.5 = 300 stops at 255, and 7 x 1.5 = 10.5 rounds to the even 10. A negative factor
    // gives black, not wrapped values.
    EXPECT_TRUE(SameColor(Color(255, 10, 3, 9), ScaleColor(Color(200, 7, 2, 9), 1.5f)));
    EXPECT_TRUE(SameColor(Color(0, 0, 0, 9), ScaleColor(Color(200, 7, 2, 9), -1.0f)));
    // Modulation is the one operation here that treats alpha like a colour: 255 x 128 >> 8 = 127.
    // The 256 counts as 255, hence 254 in blue.
    EXPECT_TRUE(SameColor(Color(199, 0, 254, 127),
                          ModulateColors(Color(255, 1, 255, 255), Color(200, 255, 256, 128))));
    // Adding and subtracting keep the alpha of the first colour, here 1, and ignore the 250 of the
    // second.
    EXPECT_TRUE(SameColor(Color(255, 3, 0, 1),
                          AccumulateColor(Color(200, 1, 0, 1), Color(100, 2, 0, 250))));
    EXPECT_TRUE(
        SameColor(Color(0, 1, 0, 1), SubtractColor(Color(20, 3, 0, 1), Color(30, 2, 5, 250))));
}

} // namespace
