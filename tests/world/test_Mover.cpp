// Movers: their scenario and state records, steering on the ground, following the terrain,
// leaving the ground, the free fall and the landing.

#include "tests/world/MoverTestSupport.h"
#include "world/ObjectFactory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <typeinfo>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

class MoverRecord : public MoverFixture {
protected:
    static int ReadMover(Mover& mover, const MoverPartFields& f) {
        return Read(mover, ThingRecord(5, 0, 0).str() + VObjectPart().str() + MoverPart(f).str());
    }
};

TEST_F(MoverRecord, SpeedCapAndSlopeLimitAreConvertedAsRead) {
    const struct {
        float maxSpeed, slopeDegrees, expectedSpeed, expectedSlope;
    } cases[] = {{1000.0f, 45.0f, 600.0f, 0.785398f},
                 {600.0f, 90.0f, 600.0f, 0.0f},
                 {250.0f, 120.0f, 250.0f, 0.0f},
                 {-5.0f, 0.0f, -5.0f, 0.0f},
                 {100.0f, 89.0f, 100.0f, 1.553343f}};
    for (const auto& c : cases) {
        MoverPartFields f;
        f.maxSpeed = c.maxSpeed;
        f.slopeDegrees = c.slopeDegrees;
        Mover mover;
        ASSERT_EQ(ReadMover(mover, f), 1) << c.maxSpeed;
        EXPECT_EQ(mover.GetMaxSpeed(), c.expectedSpeed);
        EXPECT_NEAR(mover.GetSlopeLimit(), c.expectedSlope, 1e-6f) << c.slopeDegrees;
        EXPECT_EQ(mover.GetMass(), 1.0f);
    }
}

TEST_F(MoverRecord, MassThatIsNotPositiveAndShortRecordsAreRefused) {
    for (float mass : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
        WorldLogCapture log;
        MoverPartFields f;
        f.mass = mass;
        Mover mover;
        EXPECT_EQ(ReadMover(mover, f), 0) << mass;
        EXPECT_TRUE(log.Contains("a mover's mass must be above 0")) << mass;
    }
    const std::string whole = ThingRecord(5, 0, 0).str() + VObjectPart().str() + MoverPart().str();
    for (size_t cut : {size_t(1), size_t(4), size_t(23)}) {
        Mover mover;
        EXPECT_EQ(Read(mover, whole.substr(0, whole.size() - cut)), 0) << cut;
    }
}

TEST_F(MoverRecord, StateBlockIsEightyEightBytesAheadOfTheBases) {
    Mover mover;
    mover.ms.mMaxSpeed = 120.0f;
    mover.ms.mCurSpeed = -30.0f;
    mover.ms.mAcceleration = 15.0f;
    mover.ms.mVelocity = {1.0f, 2.0f, 3.0f};
    mover.ms.mMass = 4.0f;
    mover.ms.mGravityScale = 0.5f;
    mover.ms.mSlopeLimit = 0.7f;
    mover.ms.mLateralGrip = 0.25f;
    mover.ms.mFalling = 1;
    mover.ms.mFallTime = 1.5f;
    mover.ms.mFallStartPosition = {10.0f, 20.0f, 30.0f};
    mover.ms.mFallStartVelocity = {-1.0f, -2.0f, -3.0f};
    mover.ms.mSavedFollowTerrain = 0xFF;
    mover.ms.mSavedOrientToTerrain = 0;
    mover.ms.mUpVector = {0.0f, 0.6f, 0.8f};
    const std::string block = Bytes()
                                  .F32(120.0f)
                                  .F32(-30.0f)
                                  .F32(15.0f)
                                  .Vec({1.0f, 2.0f, 3.0f})
                                  .F32(4.0f)
                                  .F32(0.5f)
                                  .F32(0.7f)
                                  .F32(0.25f)
                                  .U8(1)
                                  .U8(0)
                                  .U8(0)
                                  .U8(0)
                                  .F32(1.5f)
                                  .Vec({10.0f, 20.0f, 30.0f})
                                  .Vec({-1.0f, -2.0f, -3.0f})
                                  .U8(0xFF)
                                  .U8(0)
                                  .U8(0)
                                  .U8(0)
                                  .Vec({0.0f, 0.6f, 0.8f})
                                  .str();
    ASSERT_EQ(block.size(), size_t(Mover::kStateBlockSize));
    for (int id : {MsgWriteState, MsgWriteNetworkState}) {
        const std::string written = WrittenBy(mover, id);
        EXPECT_EQ(written.substr(0, block.size()), block) << id;
        VObject bases;
        bases.vs = mover.vs;
        bases.s = mover.s;
        EXPECT_EQ(written.substr(block.size()), WrittenBy(bases, id)) << id;

        Mover copy;
        std::string bytes = written;
        Buffer buffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        copy.HandleMessage(id + 1, reinterpret_cast<intptr_t>(&buffer), 0);
        EXPECT_FALSE(buffer.HasFailed());
        EXPECT_EQ(WrittenBy(copy, id), written) << id;
    }
}

TEST_F(MoverRecord, ShortOrMasslessStateBlocksChangeNothingTheyCannotTrust) {
    Mover mover;
    mover.ms.mMass = 3.0f;
    mover.ms.mMaxSpeed = 50.0f;
    const std::string before = WrittenBy(mover, MsgWriteState);
    {
        WorldLogCapture log;
        std::string bytes = before.substr(0, 40);
        Buffer buffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        mover.HandleMessage(MsgReadState, reinterpret_cast<intptr_t>(&buffer), 0);
        EXPECT_TRUE(buffer.HasFailed());
        EXPECT_TRUE(log.Contains("cut short"));
        EXPECT_EQ(WrittenBy(mover, MsgWriteState), before);
    }
    {
        WorldLogCapture log;
        Mover massless;
        massless.ms.mMass = 0.0f;
        massless.ms.mMaxSpeed = 70.0f;
        std::string bytes = WrittenBy(massless, MsgWriteState);
        Buffer buffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        mover.HandleMessage(MsgReadState, reinterpret_cast<intptr_t>(&buffer), 0);
        EXPECT_EQ(mover.GetMass(), 3.0f);
        EXPECT_EQ(mover.GetMaxSpeed(), 70.0f);
        EXPECT_TRUE(log.Contains("keeps its mass"));
    }
}

TEST_F(MoverRecord, FactoryMakesAMoverThatClonesWhole) {
    std::unique_ptr<GameThing> made(CreateObjectByName("mover"));
    ASSERT_NE(dynamic_cast<Mover*>(made.get()), nullptr);
    auto& mover = static_cast<Mover&>(*made);
    EXPECT_NE(mover.ObjectTypeBits & type_bits::kMover, 0u);
    mover.ms.mMass = 7.0f;
    mover.ms.mVelocity = {1.0f, 0.0f, 0.0f};
    std::unique_ptr<GameThing> copy(mover.Clone());
    EXPECT_EQ(typeid(*copy), typeid(Mover));
    EXPECT_EQ(copy->GetMass(), 7.0f);
    EXPECT_EQ(*copy->GetVelocity(), Vector3(1.0f, 0.0f, 0.0f));
}

using MoverSteering = MoverFixture;

TEST_F(MoverSteering, VelocityApproachesTheTargetSpeedAtItsRates) {
    const struct {
        const char* what;
        Vector3 velocity;
        float curSpeed, grip;
        bool oneShotAnimation;
        std::vector<Vector3> expected; // after each tick of 0.5 s
    } cases[] = {
        {"speeding up 0 to 40 at 20 takes 2 s",
         {0, 0, 0},
         40.0f,
         1.0f,
         false,
         {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}, {40, 0, 0}}},
        {"slowing 40 to 0 takes 1 s", {40, 0, 0}, 0.0f, 1.0f, false, {{20, 0, 0}, {0, 0, 0}}},
        {"reverse counts as slowing", {0, 0, 0}, -30.0f, 1.0f, false, {{-20, 0, 0}, {-30, 0, 0}}},
        {"sideways braking at the floor of 90",
         {0, 50, 0},
         0.0f,
         0.1f,
         false,
         {{0, 5, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"sideways braking by grip", {0, -200, 0}, 0.0f, 2.0f, false, {{0, -100, 0}, {0, 0, 0}}},
        {"a one-shot animation holds it", {0, 50, 0}, 40.0f, 0.1f, true, {{0, 5, 0}, {0, 0, 0}}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Mover> mover(MakeGrounded());
        mover->ms.mLateralGrip = c.grip;
        mover->ms.mCurSpeed = c.curSpeed;
        mover->SetVelocity(c.velocity);
        mover->mAnimPlaying = c.oneShotAnimation;
        mover->mAnimLoop = !c.oneShotAnimation;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            Tick(*mover, 0.5f);
            const Vector3 v = *mover->GetVelocity();
            EXPECT_NEAR(v.x, c.expected[i].x, 1e-4f) << c.what << " tick " << i;
            EXPECT_NEAR(v.y, c.expected[i].y, 1e-4f) << c.what << " tick " << i;
            EXPECT_NEAR(v.z, c.expected[i].z, 1e-4f) << c.what << " tick " << i;
        }
        EXPECT_EQ(mover->s.mPosition.z, 0.0f) << c.what;
    }
}

TEST_F(MoverSteering, MovesByVelocityAlongItsHeadingAndSnapsToTheGround) {
    mPlane.mHeight = 12.0f;
    std::unique_ptr<Mover> mover(MakeGrounded({100.0f, 100.0f, 0.0f}));
    mover->vs.mHeightOffset = 2.0f;
    mover->SetHeading(kPi / 2);
    mover->ms.mCurSpeed = 40.0f;
    mover->ms.mAcceleration = 1000.0f;
    Tick(*mover, 0.5f);
    EXPECT_NEAR(mover->GetVelocity()->x, 0.0f, 1e-3f);
    EXPECT_NEAR(mover->GetVelocity()->y, 40.0f, 1e-3f);
    EXPECT_NEAR(mover->s.mPosition.x, 100.0f, 1e-3f);
    EXPECT_NEAR(mover->s.mPosition.y, 120.0f, 1e-3f);
    EXPECT_EQ(mover->s.mPosition.z, 14.0f);
}

// The pull is the acceleration along the ground; sideways it works against the braking.
TEST_F(MoverSteering, GroundSlopePullsItDownhillSideways) {
    mPlane.mSlopeX = -0.5f; // falls away toward +x
    std::unique_ptr<Mover> mover(MakeGrounded());
    mover->SetHeading(kPi / 2);
    mover->ms.mSlopeLimit = 1.4f;
    mover->ms.mAcceleration = 1000.0f;
    Tick(*mover, 0.1f);
    const float pull = 1000.0f * 0.1f * std::sin(std::atan(0.5f));
    EXPECT_NEAR(std::hypot(mover->GetVelocity()->x, mover->GetVelocity()->z), pull - 9.0f, 1e-2f);
    EXPECT_GT(mover->GetVelocity()->x, 0.0f);
    EXPECT_NEAR(mover->GetVelocity()->y, 0.0f, 1e-4f);
}

TEST_F(MoverSteering, UpVectorTurnsAtMostThirtyDegreesASecond) {
    const struct {
        float dt, expectedAngle;
    } cases[] = {{0.1f, 0.1f * kPi / 6}, {0.5f, 0.5f * kPi / 6}, {0.005f, kPi / 4}};
    for (const auto& c : cases) {
        mPlane.mSlopeX = 0.0f;
        std::unique_ptr<Mover> mover(MakeGrounded({0, 0, 0}, VObject::kOrientToTerrain));
        mover->s.mCollisionRadius = 8.0f;
        Tick(*mover, 0.02f);
        ASSERT_NEAR(mover->GetUpVector()->z, 1.0f, 1e-6f);
        mPlane.mSlopeX = 1.0f; // 45 degrees
        Tick(*mover, c.dt);
        const Vector3 up = *mover->GetUpVector();
        EXPECT_NEAR(std::acos(std::min(up.z, 1.0f)), c.expectedAngle, 2e-3f) << c.dt;
        EXPECT_LT(up.x, 0.0f) << c.dt;
        EXPECT_NEAR(up.Length(), 1.0f, 1e-4f) << c.dt;
    }
}

// The orientation a tick leaves is the heading's turn tilted onto the up vector, for the heading
// the mover has at that tick, however the headings before it ran.
TEST_F(MoverSteering, EveryTickTurnsByTheHeadingItHasNow) {
    const float headings[] = {0.0f, -0.0f, 1.25f, 1.25f, -2.5f, 0.0f, 1.25f, 3.0f, 3.0f};
    const Vector3 kUp(0.0f, 0.0f, 1.0f);
    for (uint32_t placement : {0u, VObject::kOrientToTerrain}) {
        mPlane.mSlopeX = 0.25f;
        mPlane.mSlopeY = -0.5f;
        std::unique_ptr<Mover> mover(MakeGrounded({50, 50, 0}, placement));
        mover->s.mCollisionRadius = 8.0f;
        mover->ms.mCurSpeed = 30.0f;
        for (float heading : headings) {
            mover->vs.mHeading = heading;
            Tick(*mover, 0.02f);
            const Quat expected = RotationBetween(kUp, *mover->GetUpVector()) * Quat(kUp, heading);
            const Quat& got = mover->vs.mOrientation;
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof(Quat)), 0)
                << "placement " << placement << " heading " << heading << ": " << got << " for "
                << expected;
        }
    }
}

// The tilt onto an up direction is kept from the last turn: an up of other bits, one met
// before, or a first one (even the zero vector) must turn as if worked out afresh.
TEST_F(MoverSteering, TurnsOntoEachUpAsIfWorkedOutAfresh) {
    const Vector3 kUp(0.0f, 0.0f, 1.0f);
    const Vector3 tiltedA = Normalized(Vector3(0.2f, -0.1f, 1.0f));
    const Vector3 tiltedB = Normalized(Vector3(-0.3f, 0.05f, 1.0f));
    const Vector3 ups[] = {Vector3::Zero(), Vector3::Zero(),     kUp, tiltedA, tiltedB,
                           tiltedA,         {-0.0f, 0.0f, 1.0f}, kUp};
    std::unique_ptr<Mover> mover(MakeGrounded({50, 50, 0}));
    mover->SetHeading(0.75f);
    for (const Vector3& up : ups) {
        mover->OrientToUp(up);
        const Quat expected = RotationBetween(kUp, up) * Quat(kUp, 0.75f);
        EXPECT_EQ(std::memcmp(&mover->vs.mOrientation, &expected, sizeof(Quat)), 0)
            << "up " << up << ": " << mover->vs.mOrientation << " for " << expected;
    }
}

// The collision centre is carried round by the orientation and stands on the ground once the
// tick is over, where the collision detector finds it.
TEST_F(MoverSteering, CollisionCentreStandsWhereTheTickLeavesTheMover) {
    for (uint32_t placement : {0u, VObject::kOrientToTerrain}) {
        mPlane.mHeight = 7.0f;
        mPlane.mSlopeX = 0.5f;
        std::unique_ptr<Mover> mover(MakeGrounded({20, 30, 0}, placement));
        mover->s.mCollisionRadius = 8.0f;
        mover->s.mCollisionCenter = Vector3(1.0f, 0.0f, 6.0f);
        mover->SetHeading(0.75f);
        mover->ms.mCurSpeed = 40.0f;
        mover->ms.mAcceleration = 1000.0f;
        for (int tick = 0; tick < 3; ++tick) {
            Tick(*mover, 0.25f);
            Vector3 offset;
            mover->vs.mOrientation.Rotate(mover->s.mCollisionCenter, offset);
            EXPECT_EQ(mover->mWorldCollisionCenter, mover->s.mPosition + offset)
                << "placement " << placement << " tick " << tick;
            EXPECT_EQ(mover->s.mPosition.z,
                      mPlane.GetHeight(mover->s.mPosition.x, mover->s.mPosition.y));
        }
        EXPECT_GT(std::hypot(mover->s.mPosition.x - 20.0f, mover->s.mPosition.y - 30.0f), 10.0f)
            << placement;
    }
}

// Ground of 16-unit cells split on their diagonals, each triangle tilted its own way, read from
// the file `serial` names; with serial 0 it keeps no normal and every point is asked for. Its
// tilts turn with `twist` (a file of its own).
class FacetedGround : public FakeGround {
public:
    explicit FacetedGround(std::uint32_t serial, float twist = 0.0f)
        : mSerial(serial), mTwist(twist) {}
    Vector3 GetFileNormal(float x, float y) const override {
        const std::uint64_t facet = FacetOf(x, y);
        const float a = float(facet % 7) * 0.9f + mTwist, slope = float(facet % 5) * 0.06f;
        return Normalized(Vector3(slope * std::cos(a), slope * std::sin(a), 1.0f));
    }
    std::uint32_t GetFileSerial() const override { return mSerial; }
    void KeepFileNormal(float x, float y, KeptFileNormal& kept) const override {
        kept.normal = GetFileNormal(x, y);
        kept.file = std::isfinite(x) && std::isfinite(y) ? mSerial : 0;
        kept.x0 = 16.0f * std::floor(x / 16.0f);
        kept.y0 = 16.0f * std::floor(y / 16.0f);
        kept.lowY = x - kept.x0 > y - kept.y0;
    }

private:
    static std::uint64_t FacetOf(float x, float y) {
        const float cx = std::floor(x / 16.0f), cy = std::floor(y / 16.0f);
        const bool lowY = x - 16.0f * cx > y - 16.0f * cy;
        return std::uint64_t(int64_t(cx) + 1000) * 4096 + std::uint64_t(int64_t(cy) + 1000) * 2 +
               (lowY ? 1 : 0) + 1;
    }
    std::uint32_t mSerial;
    float mTwist;
};

// A walk over the triangles, half way through onto another ground of the same facets tilted
// other ways, leaves the mover where it leaves one on a ground whose every point is asked for:
// tilted by the ground under it, or turned to the ground under its middle and its sides.
TEST_F(MoverSteering, WalksAcrossFacetsAsWhereEveryPointIsAskedFor) {
    FacetedGround named(1), unnamed(0), namedTwisted(2, 1.0f), unnamedTwisted(0, 1.0f);
    const auto walk = [&](uint32_t placement, const WorldGround& first, const WorldGround& second) {
        std::unique_ptr<Mover> mover(MakeGrounded({3.0f, 5.0f, 0.0f}, placement));
        mover->s.mCollisionRadius = 9.0f;
        mover->ms.mCurSpeed = 60.0f;
        mover->ms.mAcceleration = 200.0f;
        std::vector<float> state;
        for (int tick = 0; tick < 120; ++tick) {
            SetWorldGround(tick < 60 ? &first : &second);
            mover->vs.mHeading = 0.3f + 0.01f * float(tick / 10);
            Tick(*mover, 0.05f);
            for (const float* f :
                 {&mover->s.mPosition.x, &mover->s.mPosition.y, &mover->ms.mVelocity.x,
                  &mover->ms.mVelocity.y, &mover->ms.mVelocity.z, &mover->ms.mUpVector.x,
                  &mover->ms.mUpVector.y, &mover->vs.mOrientation.x, &mover->vs.mOrientation.w})
                state.push_back(*f);
        }
        SetWorldGround(&mPlane);
        return state;
    };
    for (uint32_t placement : {0u, VObject::kOrientToTerrain}) {
        const std::vector<float> asked = walk(placement, unnamed, unnamedTwisted);
        const std::vector<float> kept = walk(placement, named, namedTwisted);
        ASSERT_EQ(asked.size(), kept.size());
        EXPECT_EQ(std::memcmp(asked.data(), kept.data(), asked.size() * sizeof(float)), 0)
            << placement;
        EXPECT_GT(kept[kept.size() - 9], 100.0f) << placement; // it crossed many cells
    }
}

// A mover keeps its turns, tilts and frames from tick to tick; a copy keeps none. Ticked side
// by side, the copy made afresh before every tick, they must stay alike bit for bit.
TEST_F(MoverSteering, WhatAMoverKeepsLeavesEachTickAsAFreshCopyWouldHaveIt) {
    FacetedGround ground(3, 0.5f);
    SetWorldGround(&ground);
    const float headings[] = {0.3f, 0.3f, -0.0f, 0.0f, 2.0f, 2.0f, 2.0f, 0.3f, 5.5f, 5.5f};
    const Vector3 centres[] = {{0.0f, 0.0f, 6.0f}, {0.0f, 0.0f, 6.0f}, {-0.0f, 0.0f, 6.0f},
                               {3.0f, 0.0f, 6.0f}, {3.0f, 0.0f, 6.0f}, {3.0f, -2.0f, 0.0f},
                               {0.0f, 0.0f, 0.0f}};
    const float accelerations[] = {200.0f, 200.0f, 200.0f, 150.0f, 150.0f, 0.0f, -0.0f, 0.0f};
    for (uint32_t placement : {0u, VObject::kOrientToTerrain}) {
        std::unique_ptr<Mover> kept(MakeGrounded({3.0f, 5.0f, 0.0f}, placement));
        kept->s.mCollisionRadius = 12.0f;
        kept->ms.mCurSpeed = 60.0f;
        kept->ms.mAcceleration = 200.0f;
        for (int tick = 0; tick < 60; ++tick) {
            kept->vs.mHeading = headings[tick % std::size(headings)];
            kept->s.mCollisionCenter = centres[tick % std::size(centres)];
            kept->ms.mAcceleration = accelerations[tick % std::size(accelerations)];
            std::unique_ptr<Mover> fresh(static_cast<Mover*>(kept->Clone()));
            Tick(*kept, 0.05f);
            Tick(*fresh, 0.05f);
            ASSERT_EQ(std::memcmp(&kept->s.mPosition, &fresh->s.mPosition, sizeof(Vector3)), 0)
                << placement << " tick " << tick;
            ASSERT_EQ(std::memcmp(&kept->ms.mVelocity, &fresh->ms.mVelocity, sizeof(Vector3)), 0)
                << placement << " tick " << tick;
            ASSERT_EQ(std::memcmp(&kept->ms.mUpVector, &fresh->ms.mUpVector, sizeof(Vector3)), 0)
                << placement << " tick " << tick;
            ASSERT_EQ(std::memcmp(&kept->vs.mOrientation, &fresh->vs.mOrientation, sizeof(Quat)), 0)
                << placement << " tick " << tick;
            ASSERT_EQ(std::memcmp(&kept->mWorldCollisionCenter, &fresh->mWorldCollisionCenter,
                                  sizeof(Vector3)),
                      0)
                << placement << " tick " << tick;
        }
    }
    SetWorldGround(&mPlane);
}

// A mover leaning with the ground steers in its orientation and keeps that frame's turns: a
// frame apart from the last in one component only, or in the sign of a zero, must steer as a
// fresh copy does.
TEST_F(MoverSteering, SteersInEachFrameAsIfWorkedOutAfresh) {
    const Quat frames[] = {
        {0.0f, 0.0f, 0.6f, 0.8f},   {0.0f, 0.0f, 0.6f, 0.8f},  {0.0f, 0.0f, 0.6f, -0.8f},
        {0.0f, 0.0f, -0.6f, -0.8f}, {0.0f, 0.6f, 0.0f, -0.8f}, {0.6f, 0.0f, 0.0f, -0.8f},
        {0.6f, 0.0f, 0.0f, 0.8f},   {-0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f},
        {0.0f, 0.0f, 0.0f, 0.0f},   {0.0f, 0.0f, 0.0f, 2.0f},  {0.0f, 0.0f, 0.0f, 1.0f}};
    std::unique_ptr<Mover> kept(MakeGrounded({50, 50, 0}, VObject::kOrientToTerrain));
    kept->ms.mCurSpeed = 40.0f;
    kept->ms.mAcceleration = 200.0f;
    for (const Quat& frame : frames) {
        kept->vs.mOrientation = frame;
        kept->ms.mVelocity = Vector3(10.0f, -5.0f, 3.0f);
        std::unique_ptr<Mover> fresh(static_cast<Mover*>(kept->Clone()));
        Tick(*kept, 0.05f);
        Tick(*fresh, 0.05f);
        EXPECT_EQ(std::memcmp(&kept->ms.mVelocity, &fresh->ms.mVelocity, sizeof(Vector3)), 0)
            << "frame " << frame << ": " << kept->ms.mVelocity << " for " << fresh->ms.mVelocity;
    }
}

// A mover leaning with the ground keeps the up direction its feet gave while their normals
// stay kept. Feet that step into the water or out of it, onto another facet or back, or a
// middle under the water must leave it turned as a fresh copy is. Ticks of 0.01 s turn the up
// all the way, so the feet's up is what the tick leaves.
TEST_F(MoverSteering, TurnsToItsFeetAsIfWorkedOutAfresh) {
    FacetedGround ground(4, 0.25f);
    SetWorldGround(&ground);
    constexpr float kDry = -1e30f;
    struct Step {
        float lean; // about x, radians: lowers one side foot below the other
        float water;
        float x, y;
    };
    const Step steps[] = {
        {0.3f, kDry, 40.0f, 44.0f},   {0.3f, kDry, 40.0f, 44.0f},  {0.3f, -1.0f, 40.0f, 44.0f},
        {0.3f, -1.0f, 40.0f, 44.0f},  {0.3f, kDry, 40.0f, 44.0f},  {0.3f, kDry, 40.5f, 44.1f},
        {0.3f, 0.5f, 40.5f, 44.1f},   {0.3f, kDry, 40.5f, 44.1f},  {0.3f, kDry, 47.9f, 44.2f},
        {-0.3f, -1.0f, 56.0f, 42.2f}, {-0.3f, kDry, 56.0f, 42.2f}, {-0.3f, kDry, 40.0f, 44.0f},
        {0.0f, kDry, 40.0f, 44.0f},   {0.0f, kDry, 40.0f, 44.0f}};
    std::unique_ptr<Mover> kept(
        MakeGrounded({40.0f, 44.0f, 0.0f}, VObject::kOrientToTerrain | VObject::kFloatOnWater));
    kept->s.mCollisionRadius = 12.0f;
    std::vector<Vector3> ups;
    for (const Step& step : steps) {
        ground.mWater = step.water;
        kept->SetPosition({step.x, step.y, 0.0f});
        kept->ms.mVelocity = Vector3::Zero();
        kept->vs.mOrientation = Quat(Vector3(1.0f, 0.0f, 0.0f), step.lean);
        std::unique_ptr<Mover> fresh(static_cast<Mover*>(kept->Clone()));
        Tick(*kept, 0.01f);
        Tick(*fresh, 0.01f);
        EXPECT_EQ(std::memcmp(&kept->ms.mUpVector, &fresh->ms.mUpVector, sizeof(Vector3)), 0)
            << "step " << ups.size() << ": " << kept->ms.mUpVector << " for "
            << fresh->ms.mUpVector;
        EXPECT_EQ(std::memcmp(&kept->vs.mOrientation, &fresh->vs.mOrientation, sizeof(Quat)), 0)
            << "step " << ups.size();
        ups.push_back(kept->ms.mUpVector);
    }
    // The water under a foot shows in the up, or the steps above would prove little.
    EXPECT_NE(ups[3], ups[4]);
    EXPECT_NE(ups[9], ups[10]);
    SetWorldGround(&mPlane);
}

TEST_F(MoverSteering, LeavesGroundSteeperThanItsLimitOnlyWhenFastAndGoingDown) {
    const struct {
        const char* what;
        float slopeLimit;
        Vector3 velocity;
        bool falls;
    } cases[] = {
        {"steeper than the limit", 0.5f, {12, 0, -10}, true},
        {"within the limit", 1.0f, {12, 0, -10}, false},
        {"limit 0 leaves any sloped ground", 0.0f, {12, 0, -10}, true},
        {"not going down fast enough", 0.5f, {12, 0, -4}, false},
        {"too slow", 0.5f, {6, 0, -7}, false},
        {"into the ground", 0.5f, {-12, 0, -10}, false},
    };
    for (const auto& c : cases) {
        mPlane.mSlopeX = -1.0f; // 45 degrees, falling away toward +x
        std::unique_ptr<Mover> mover(MakeGrounded({0, 0, 0}, VObject::kOrientToTerrain));
        mover->ms.mSlopeLimit = c.slopeLimit;
        mover->SetVelocity(c.velocity);
        Tick(*mover, 0.05f);
        EXPECT_EQ(mover->IsFalling(), c.falls) << c.what;
        if (c.falls) {
            EXPECT_EQ(mover->s.mPosition, Vector3::Zero()) << c.what;
            EXPECT_EQ(mover->vs.mPlacement & (VObject::kFollowTerrain | VObject::kOrientToTerrain),
                      0u);
            EXPECT_EQ(mover->ms.mSavedFollowTerrain, 0xFF);
            EXPECT_EQ(mover->ms.mSavedOrientToTerrain, 0xFF);
        }
    }
}

// The look at the ground ahead reads a normal the mover keeps when the point ahead lies in that
// normal's triangle. Led down across facets steeper and flatter than its limit, in directions
// that go down their slopes and up them, on a ground that keeps normals and on one whose every
// point is asked for, a mover must leave the ground at the same ticks, leaning with it or not.
TEST_F(MoverSteering, LeavesSteepFacetsAtTheTicksWhereEveryPointAskedForLeavesThem) {
    FacetedGround named(5, 0.4f), unnamed(0, 0.4f);
    const auto leaves = [&](uint32_t placement, const WorldGround& ground) {
        SetWorldGround(&ground);
        std::unique_ptr<Mover> mover(MakeGrounded({3.0f, 5.0f, 0.0f}, placement));
        mover->s.mCollisionRadius = 9.0f;
        mover->ms.mSlopeLimit = 0.15f; // the two steepest of the five slopes are beyond it
        std::vector<bool> left;
        for (int tick = 0; tick < 400; ++tick) {
            const float t = float(tick), way = 0.7f * t;
            mover->SetPosition({3.0f + 2.1f * t, 5.0f + 1.3f * t, 0.0f});
            // Fast enough across that the steeper slopes fall away ahead of it.
            mover->SetVelocity({40.0f * std::cos(way), 40.0f * std::sin(way), -5.5f});
            Tick(*mover, 0.05f);
            left.push_back(mover->IsFalling());
            if (mover->IsFalling()) { // back on the ground, with what it keeps
                mover->ms.mFalling = 0;
                mover->vs.mPlacement = VObject::kFollowTerrain | placement;
            }
        }
        SetWorldGround(&mPlane);
        return left;
    };
    for (uint32_t placement : {0u, VObject::kOrientToTerrain}) {
        const std::vector<bool> kept = leaves(placement, named);
        EXPECT_EQ(kept, leaves(placement, unnamed)) << placement;
        const auto falls = std::count(kept.begin(), kept.end(), true);
        EXPECT_GT(falls, 40) << placement;
        EXPECT_LT(falls, 360) << placement;
    }
}

using MoverFall = MoverFixture;

TEST_F(MoverFall, FallsNineEightyOneUnitsInTheFirstSecond) {
    std::unique_ptr<Mover> mover(MakeGrounded({0, 0, 1000.0f}));
    mover->BeginFreeFall();
    Tick(*mover, 0.5f);
    Tick(*mover, 0.5f);
    EXPECT_NEAR(mover->s.mPosition.z, 1000.0f - 9.81f, 1e-3f);
    EXPECT_NEAR(mover->GetVelocity()->z, -19.62f, 1e-4f);
    EXPECT_TRUE(mover->IsFalling());
}

TEST_F(MoverFall, LandingHurtsByTheHeightOfTheFallUpToTheCap) {
    const struct {
        float startZ, fallSpeed, ground;
        int32_t damage; // 0: no message
    } cases[] = {
        {100.0f, 40.4f, 60.0f, 101},
        {600.0f, 500.5f, 100.0f, 1000},
        {60.1f, 0.15f, 60.0f, 0},
        {50.0f, -5.0f, 60.0f, 0}, // lands above where it started
    };
    for (const auto& c : cases) {
        mRecording.mSent.clear();
        mPlane.mHeight = c.ground;
        std::unique_ptr<Mover> mover(MakeGrounded({3, 4, c.startZ}, VObject::kFloatOnWater));
        mover->s.mId = 9;
        mover->vs.mCurHitPoints = mover->vs.mTotalHitPoints = 5000;
        mover->ms.mGravityScale = 0.0f;
        mover->SetVelocity({2.0f, 0.0f, -c.fallSpeed});
        mover->BeginFreeFall();
        Tick(*mover, 1.0f);
        EXPECT_FALSE(mover->IsFalling()) << c.startZ;
        EXPECT_EQ(mover->s.mPosition, Vector3(5.0f, 4.0f, c.ground)) << c.startZ;
        EXPECT_EQ(*mover->GetVelocity(), Vector3(2.0f, 0.0f, 0.0f)) << c.startZ;
        EXPECT_EQ(mover->vs.mPlacement, VObject::kFollowTerrain | VObject::kFloatOnWater);
        if (c.damage == 0) {
            EXPECT_EQ(mRecording.CountOf(MsgDamage), 0) << c.startZ;
            continue;
        }
        ASSERT_EQ(mRecording.mSent.size(), 1u) << c.startZ;
        EXPECT_EQ(mRecording.mSent[0], std::make_tuple(9, int(MsgDamage), intptr_t(c.damage) << 8));
    }
}

TEST_F(MoverFall, LandsOnTheWaterLevelTestButStandsOnTheGround) {
    mPlane.mHeight = 0.0f;
    mPlane.mWater = 30.0f;
    std::unique_ptr<Mover> mover(MakeGrounded({0, 0, 40.0f}));
    mover->ms.mGravityScale = 0.0f;
    mover->SetVelocity({0.0f, 0.0f, -20.0f});
    mover->BeginFreeFall();
    Tick(*mover, 0.25f);
    EXPECT_TRUE(mover->IsFalling());
    Tick(*mover, 0.5f); // z 25, below the water
    EXPECT_FALSE(mover->IsFalling());
    EXPECT_EQ(mover->s.mPosition.z, 0.0f);
}

TEST_F(MoverFall, ASecondStartKeepsThePlacementToGiveBack) {
    std::unique_ptr<Mover> mover(MakeGrounded({0, 0, 100.0f}, VObject::kOrientToTerrain));
    mover->BeginFreeFall();
    Tick(*mover, 0.5f);
    const Vector3 where = mover->s.mPosition;
    mover->SetVelocity({0.0f, 0.0f, 50.0f}); // knocked up again in the air
    mover->BeginFreeFall();
    EXPECT_EQ(mover->ms.mFallTime, 0.0f);
    EXPECT_EQ(mover->ms.mFallStartPosition, where);
    for (int i = 0; i < 40 && mover->IsFalling(); ++i)
        Tick(*mover, 0.25f);
    EXPECT_FALSE(mover->IsFalling());
    EXPECT_EQ(mover->vs.mPlacement, VObject::kFollowTerrain | VObject::kOrientToTerrain);
}

} // namespace
