/*
 * Tests the viewpoint that a player sees the world through: its defaults, its two record formats,
 * the limits on where it may stand and look, and the speeds its keys set. Records and visual
 * set-up go through HandleMessage, which takes a pointer to the stream or buffer as its first
 * number. Placement goes through SetPlacement, which corrects position and pitch before storing
 * them, so the tests read back the corrected values. Ground and water heights come from the
 * fixture's environment. Key actions only set rates, and their meaning changes while the viewpoint
 * follows an object.
 */
#include "tests/ui/SpectreTestSupport.h"
#include "world/ObjectTypeBits.h"
#include "world/ScenarioRecordSizes.h"

#include <cmath>
#include <numbers>
#include <sstream>

namespace {

TEST_F(SpectreTest, StartsWithItsDefaults) {
    Spectre spectre;
    EXPECT_TRUE(spectre.ObjectTypeBits & type_bits::kSpectre);
    EXPECT_EQ(spectre.mAutoMode, 1);
    EXPECT_EQ(spectre.mAutoInterval, 2000);
    EXPECT_EQ(spectre.mStore.mCapacity[2], 1000.0f);
    EXPECT_EQ(spectre.mStore.mStored[0], 0.0f);
    EXPECT_EQ(spectre.mBounds[5], 700.0f);
    // Clone hands over a new object that the caller must delete. Its type bits show that the copy
    // is a viewpoint and not just the base type.
    std::unique_ptr<GameThing> copy(spectre.Clone());
    EXPECT_TRUE(copy->ObjectTypeBits & type_bits::kSpectre);
}

// The file gives the pitch speed in degrees, and reading turns it into radians: 30 becomes about
// 0.524.
TEST_F(SpectreTest, ScenarioRecordStoresPitchSpeedInRadians) {
    Bytes record;
    // The bases' parts come first: the base object's and the actor's, whose fields the
    // viewpoint does not keep.
    record.Raw(std::string(size_t(GetScenarioRecordSize("Actor")), '\0'));
    record.F32(30.0f).F32(250.0f).I32(7).U32(42).Vec({1, 2, 3}).Vec({4, 5, 6});
    // The viewpoint's own part is 40 bytes: four 4-byte values and two vectors of 12 bytes each.
    // This check stops the test if the made-up record and the size table disagree.
    ASSERT_EQ(record.str().size(), size_t(GetScenarioRecordSize("Spectre")));
    // Bytes that belong to the next record, so that reading too far moves the position instead of
    // simply hitting the end of the stream.
    record.Raw("next");
    // What the base record needs to succeed is the world's business; read the part after it.
    Spectre spectre;
    std::istringstream file(record.str());
    spectre.HandleMessage(MsgRead, reinterpret_cast<intptr_t>(&file), 0);
    // The whole record is taken and nothing of the next one.
    EXPECT_EQ(file.tellg(), std::streampos(GetScenarioRecordSize("Spectre")));
    EXPECT_NEAR(spectre.mPitchSpeed, 30.0f * kPi / 180.0f, 1e-6f);
    EXPECT_EQ(spectre.mViewDistance, 250.0f);
    // The record holds 7, and reading makes it a plain 1: a nonzero value means that the viewpoint
    // follows.
    EXPECT_EQ(spectre.mFollowing, 1);
    EXPECT_EQ(spectre.mFollowedId, 42);
    // In the scenario record B comes before A. The state record has them the other way round, so
    // the two readers cannot share this part.
    EXPECT_EQ(spectre.mRecordB, Vector3(1, 2, 3));
    EXPECT_EQ(spectre.mRecordA, Vector3(4, 5, 6));
}

// The record ends after the pitch speed. Reading must answer 0, so that the loader learns of the
// failure.
TEST_F(SpectreTest, ShortScenarioRecordFails) {
    Bytes record;
    record.Raw(std::string(size_t(GetScenarioRecordSize("Actor")), '\0')).F32(30.0f);
    Spectre spectre;
    std::istringstream file(record.str());
    EXPECT_EQ(spectre.HandleMessage(MsgRead, reinterpret_cast<intptr_t>(&file), 0), 0);
}

// Each field gets a value that differs from its default or its neighbours, so a swapped or
// forgotten field shows in the bytes.
TEST_F(SpectreTest, StateRecordRoundTripsWithTheStore) {
    Spectre spectre;
    spectre.mPitchSpeed = 0.5f;
    spectre.mViewDistance = 300.0f;
    spectre.mFollowing = 1;
    spectre.mFollowedId = 77;
    spectre.mRecordA = Vector3(1, 2, 3);
    spectre.mRecordB = Vector3(4, 5, 6);
    spectre.mAutoMode = 0;
    spectre.mStore.mStored[1] = 12.5f;
    const std::string written = WrittenBy(spectre, MsgWriteState);
    GameThing base;
    ASSERT_EQ(written.size(), WrittenBy(base, MsgWriteState).size() + Spectre::kStateSize);
    // After the heading, the pitch and the height above the ground.
    const std::string own = written.substr(written.size() - Spectre::kStateSize + 12);
    // The order and width of the fields are the format itself: A before B, one byte for the
    // automatic mode, and the three stored amounts at the end, with 12.5 in the middle.
    const std::string expected = Bytes()
                                     .F32(0.5f)
                                     .F32(300.0f)
                                     .I32(1)
                                     .I32(77)
                                     .Vec({1, 2, 3})
                                     .Vec({4, 5, 6})
                                     .U8(0)
                                     .I32(0)
                                     .F32(0.0f)
                                     .F32(12.5f)
                                     .F32(0.0f)
                                     .str();
    EXPECT_EQ(own, expected);

    Spectre loaded;
    // The cast is there because Buffer wants a pointer to writable bytes. Here the buffer is only
    // read from.
    Buffer buffer(reinterpret_cast<uint8_t*>(const_cast<char*>(written.data())), written.size());
    loaded.HandleMessage(MsgReadState, reinterpret_cast<intptr_t>(&buffer), 0);
    // Writing the loaded object again compares the whole record at once, including the base part.
    EXPECT_EQ(WrittenBy(loaded, MsgWriteState), written);
}

// Sideways the position is held within 0 and 6144. Its height stays at least 15 above the ground
// or the water, whichever is higher: 100 + 15 = 115, then 150 + 15 = 165. The upper limit is 700,
// the value of mBounds[5].
TEST_F(SpectreTest, PlacementIsPulledInsideBoundsAndHeightBand) {
    Spectre spectre;
    mEnvironment.mGround = 100.0f;
    spectre.SetPlacement(Vector3(-50.0f, 7000.0f, 0.0f), Quat());
    EXPECT_EQ(spectre.s.mPosition, Vector3(0.0f, 6144.0f, 115.0f));
    mEnvironment.mWater = 150.0f;
    spectre.SetPlacement(Vector3(10.0f, 10.0f, 0.0f), Quat());
    EXPECT_EQ(spectre.s.mPosition.z, 165.0f);
    spectre.SetPlacement(Vector3(10.0f, 10.0f, 900.0f), Quat());
    EXPECT_EQ(spectre.s.mPosition.z, 700.0f);
}

// In the starting mode the pitch is held within 45 degrees up and down, so 63 and -72 become 45
// and -45. In mode 1 the view must point at least 15 degrees down, except while following, when
// the upper limit is 45 again.
TEST_F(SpectreTest, PitchLimitsDependOnCameraModeAndFollowing) {
    Spectre spectre;
    const Quat lookUp = RotationBetween(Vector3(1, 0, 0), Vector3(1, 0, 2));    // about +63 deg
    const Quat lookDown = RotationBetween(Vector3(1, 0, 0), Vector3(1, 0, -3)); // about -72 deg
    spectre.SetPlacement(Vector3(10, 10, 100), lookUp);
    EXPECT_NEAR(PitchOf(spectre), kPi / 4, 1e-4f);
    spectre.SetPlacement(Vector3(10, 10, 100), lookDown);
    EXPECT_NEAR(PitchOf(spectre), -kPi / 4, 1e-4f);
    // The mode is set on the class and not on this object, so it holds for every viewpoint until
    // it is set again.
    Spectre::SetCameraMode(1);
    spectre.SetPlacement(Vector3(10, 10, 100), lookUp);
    EXPECT_NEAR(PitchOf(spectre), -kPi / 12, 1e-4f);
    spectre.mFollowing = 1;
    spectre.SetPlacement(Vector3(10, 10, 100), lookUp);
    EXPECT_NEAR(PitchOf(spectre), kPi / 4, 1e-4f);
}

TEST_F(SpectreTest, KeyActionsSetRatesFreeAndFollowing) {
    Spectre spectre;
    spectre.mPitchSpeed = 0.5f;
    spectre.mTurnRate = 0.8f;
    spectre.CameraForward();
    spectre.CameraUp();
    spectre.CameraStrafeLeft();
    spectre.CameraPitchDown();
    spectre.CameraSwingLeft();
    EXPECT_EQ(spectre.mForwardSpeed, 100.0f);
    EXPECT_EQ(spectre.mVerticalSpeed, 50.0f);
    EXPECT_EQ(spectre.mStrafeSpeed, 33.33f);
    EXPECT_EQ(spectre.mPitchRate, 0.5f);
    EXPECT_EQ(spectre.mSwingRate, 0.8f);
    spectre.StopForward();
    spectre.StopVertical();
    spectre.StopStrafe();
    spectre.StopPitch();
    spectre.StopSwing();
    // One sum is enough for all five: each rate was positive before, so one that was not stopped
    // would leave the total above zero.
    EXPECT_EQ(spectre.mForwardSpeed + spectre.mVerticalSpeed + spectre.mStrafeSpeed +
                  spectre.mPitchRate + spectre.mSwingRate,
              0.0f);

    Add(5, 1);
    spectre.FollowObject(5);
    spectre.CameraForward();
    // While following, the movement keys circle the object instead: forward tilts the view, up
    // comes closer, and strafing swings round it. Strafing left gives -0.8, the opposite sign of
    // CameraSwingLeft in free flight.
    EXPECT_EQ(spectre.mPitchRate, -0.5f);
    spectre.CameraUp();
    EXPECT_EQ(spectre.mForwardSpeed, 100.0f); // zoom in
    spectre.CameraStrafeLeft();
    EXPECT_EQ(spectre.mSwingRate, -0.8f);
    spectre.CameraPitchUp();
    EXPECT_EQ(spectre.mForwardSpeed, -100.0f);
    // The pitch keys zoom while following, so releasing them has to stop the forward speed and not
    // the pitch rate.
    spectre.StopPitch();
    EXPECT_EQ(spectre.mForwardSpeed, 0.0f);
    spectre.StopFollowing();
    EXPECT_FALSE(spectre.IsFollowing());
    // The strafe key set this rate and was never released. Ending the follow must clear it, or the
    // free camera would go on turning.
    EXPECT_EQ(spectre.mSwingRate, 0.0f);
}

TEST_F(SpectreTest, VisualSetUpMarksTheLocalPlayersViewpoint) {
    Spectre mine;
    Spectre theirs;
    mine.s.mPlayerId = 1; // the hosted game's local player
    theirs.s.mPlayerId = 2;
    mine.HandleMessage(MsgInitVisuals, 0, 0);
    theirs.HandleMessage(MsgInitVisuals, 0, 0);
    EXPECT_EQ(mine.mIsLocal, 1);
    EXPECT_EQ(theirs.mIsLocal, 0);
}

// The pitch is 0.19444 of pi, which is 35 degrees. A heading of pi / 2 points along y, so x is
// nearly zero and y is positive.
TEST_F(SpectreTest, ReadOrientationLooksDownThirtyFiveDegreesAlongTheHeading) {
    Spectre spectre;
    spectre.mHeading = kPi / 2;
    spectre.ResetOrientation();
    const Vector3 f = spectre.GetViewDirection();
    EXPECT_NEAR(PitchOf(spectre), -kPi * 0.19444f, 1e-4f);
    EXPECT_NEAR(f.x, 0.0f, 1e-4f);
    EXPECT_GT(f.y, 0.0f);
}

} // namespace
