/*
 * Drives particle fountains through set-up, emission, update and drawing, and compares the outcome
 * with values worked out by hand. Setup sizes the pool, EmitAll starts a burst, and Update ages
 * the particles and, in a continuous fountain, fills free slots again. The shape tests emit a
 * whole pool at once and hold each particle against the geometry it was set up with. The sprite
 * tests run on a recorded device and read the quads back out of the draw calls. Random values come
 * from the shared gPresentationRandom, which the fixtures seed before each test that emits.
 */
#include "RendererTestFixture.h"

#include "common/math/Matrix44.h"
#include "common/renderer/AnimatedSprite.h"
#include "common/renderer/Material.h"
#include "common/renderer/SpriteBatch.h"
#include "common/renderer/SpriteFountain.h"
#include "foundation/Random.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

using namespace platform;
using namespace renderer_test;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
const Matrix43 kIdentity;

// Angle in radians, from the dot product divided by both lengths. Rounding can lift the quotient
// of two parallel vectors just above 1, where acos gives NaN, so it is clamped to -1..1 first. A
// zero-length vector makes the quotient NaN, which fmax turns into -1, so the answer is then pi.
float AngleBetween(const Vector3& a, const Vector3& b) {
    const float cosine = a.Dot(b) / (a.Length() * b.Length());
    return std::acos(std::fmin(1.0f, std::fmax(-1.0f, cosine)));
}

// Copies the positions in the order ForEachAlive visits them, so two snapshots of an unchanged
// pool can be compared element by element.
std::vector<Vector3> AlivePositions(const ParticleFountain& fountain) {
    std::vector<Vector3> positions;
    fountain.ForEachAlive([&](int, Particle& p) { positions.push_back(p.mPosition); });
    return positions;
}

// Emits every particle of the pool at once; each test seeds the presentation's generator.
class FountainTest : public ::testing::Test {
protected:
    // The fixed seed gives each test the same random sequence whatever ran before it, so a failure
    // repeats.
    void SetUp() override { gPresentationRandom.Seed(20240917u); }
};

// A one-shot cone of 10 particles living 1 s.
class OneShotTest : public FountainTest {
protected:
    void SetUp() override {
        FountainTest::SetUp();
        // The leading 0 makes the fountain one-shot, where a 1 makes it continuous. Next come the
        // pool size and the rate; with both at 10, one burst fills the pool.
        mFountain.Setup(0, 10, 10, kIdentity, ZeroVector, UnitZ, 0.0f);
        mFountain.SetSpeed(1.0f, 0.0f);
        mFountain.SetLifetime(1.0f);
    }
    ConicalParticleFountain mFountain;
};

TEST_F(OneShotTest, EmitsItsBurstOnceAndBurnsOutWhenTheLastDies) {
    mFountain.EmitAll();
    EXPECT_TRUE(mFountain.IsActive());
    EXPECT_EQ(mFountain.GetAliveCount(), 10);
    mFountain.Update(0.5f);
    EXPECT_EQ(mFountain.GetAliveCount(), 10);
    EXPECT_TRUE(mFountain.IsActive());
    // The two steps add up to exactly the lifetime of 1 s. A particle whose remaining life reaches
    // 0 is dead in that same update.
    mFountain.Update(0.5f);
    EXPECT_EQ(mFountain.GetAliveCount(), 0);
    EXPECT_FALSE(mFountain.IsActive());
    mFountain.Update(0.5f);
    EXPECT_EQ(mFountain.GetAliveCount(), 0);
}

TEST_F(OneShotTest, RestartingWithLiveParticlesCountsEachSlotOnceAndStillBurnsOut) {
    mFountain.EmitAll();
    mFountain.Update(0.5f);
    mFountain.EmitAll(); // all ten are alive: they start again
    EXPECT_EQ(mFountain.GetAliveCount(), 10);
    // This is 1.1 s after the first burst but 0.6 s after the second, so ten alive here shows that
    // the restart gave each particle a full new life. The next step brings the second burst to 1.1
    // s and ends it.
    mFountain.Update(0.6f);
    EXPECT_EQ(mFountain.GetAliveCount(), 10);
    mFountain.Update(0.5f);
    EXPECT_EQ(mFountain.GetAliveCount(), 0);
    EXPECT_FALSE(mFountain.IsActive());
}

TEST_F(FountainTest, AContinuousFountainRefillsOneSlotPerUpdateAtRateOne) {
    ConicalParticleFountain fountain;
    fountain.Setup(1, 20, 1, kIdentity, ZeroVector, UnitZ, 10.0f);
    // The 25 updates cover 0.4 s in all, so no particle dies and the count can only grow.
    fountain.SetLifetime(100.0f);
    fountain.EmitAll();
    EXPECT_EQ(fountain.GetAliveCount(), 1);
    for (int update = 1; update <= 25; ++update) {
        fountain.Update(0.016f);
        // One particle comes from EmitAll and one from each update, since ceil(1 x 0.016) = 1. The
        // pool of 20 is full from update 19 on.
        EXPECT_EQ(fountain.GetAliveCount(), std::min(1 + update, 20)) << "update " << update;
    }
}

TEST_F(FountainTest, EmissionFollowsTheElapsedTime) {
    struct Case {
        const char* name;
        float dt;
        int expectedAlive; // from 5 alive of 40, rate 5
    };
    // Starting from 5 alive, 0.01 s asks for 0.05 of a particle, which rounds up to 1. Half a
    // second adds ceil(2.5) = 3 and makes 8; three seconds add 15 and make 20. 1000 s would ask
    // for 5000, but only 35 slots are free, so the count stops at 40.
    const Case cases[] = {
        {"no time, no emission", 0.0f, 5},
        {"a short update emits one", 0.01f, 6},
        {"half a second: ceil(5 x 0.5)", 0.5f, 8},
        {"three seconds: ceil(5 x 3)", 3.0f, 20},
        {"no more than the free slots", 1000.0f, 40},
        {"a negative step emits nothing", -1.0f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConicalParticleFountain fountain;
        fountain.Setup(1, 40, 5, kIdentity, ZeroVector, UnitZ, 10.0f);
        // Far longer than the largest step of 1000 s, so that no death hides an emission in the
        // count.
        fountain.SetLifetime(1.0e6f);
        fountain.EmitAll();
        fountain.Update(c.dt);
        EXPECT_EQ(fountain.GetAliveCount(), c.expectedAlive);
    }
}

TEST_F(FountainTest, RestartingAContinuousFountainKeepsItsCountRight) {
    ConicalParticleFountain fountain;
    fountain.Setup(1, 10, 5, kIdentity, ZeroVector, UnitZ, 10.0f);
    fountain.SetLifetime(100.0f);
    fountain.EmitAll();
    // The second call starts the burst over instead of adding to it: five are alive afterwards,
    // not ten.
    fountain.EmitAll();
    EXPECT_EQ(fountain.GetAliveCount(), 5);
    fountain.Update(0.1f);
    EXPECT_EQ(fountain.GetAliveCount(), 6);
    // Fills the four remaining slots at once, regardless of the rate of 5.
    fountain.RefillDeadParticles();
    EXPECT_EQ(fountain.GetAliveCount(), 10);
}

TEST_F(FountainTest, APausedFountainLetsItsParticlesDieWithoutRefillingUntilRestarted) {
    ConicalParticleFountain fountain;
    fountain.Setup(1, 10, 10, kIdentity, ZeroVector, UnitZ, 10.0f);
    fountain.SetLifetime(1.0f);
    fountain.EmitAll();
    // The pause holds back the refill but not the ageing: after 0.5 s all ten still live, after
    // 1.1 s all are gone and none has been replaced.
    fountain.mPaused = 1;
    fountain.Update(0.5f);
    EXPECT_EQ(fountain.GetAliveCount(), 10);
    fountain.Update(0.6f);
    EXPECT_EQ(fountain.GetAliveCount(), 0);
    EXPECT_TRUE(fountain.IsActive()); // continuous: it is waiting, not burnt out
    // EmitAll lifts the pause itself; the caller need not reset mPaused first.
    fountain.EmitAll();
    EXPECT_EQ(fountain.mPaused, 0);
    EXPECT_EQ(fountain.GetAliveCount(), 10);
}

TEST_F(FountainTest, AccelerationChangesTheVelocityByHalfADtSquaredPerUpdate) {
    SphericalParticleFountain fountain;
    fountain.Setup(0, 1, 1, kIdentity, ZeroVector, 2.0f);
    // No speed is set, and the velocities expected below hold only for a particle that starts at
    // rest along z.
    fountain.SetLifetime(10.0f);
    fountain.mAcceleration = Vector3(0.0f, 0.0f, -10.0f);
    fountain.EmitAll();
    Particle& particle = *fountain.GetParticle(0);
    const Vector3 start = particle.mPosition;
    fountain.Update(0.1f);
    // 0.5 x -10 x 0.1 x 0.1 = -0.05. The position then moves by the new velocity, -0.05 x 0.1 =
    // -0.005, so the velocity has to be updated before the position.
    EXPECT_FLOAT_EQ(particle.mVelocity.z, -0.05f);
    EXPECT_NEAR(particle.mPosition.z - start.z, -0.005f, 1e-6f);
    EXPECT_EQ(particle.mPreviousPosition, start);

    particle.mAccelerationFactor = 2.0f;
    fountain.Update(0.1f);
    // The factor doubles this step's change: -0.05 + 2 x -0.05 = -0.15.
    EXPECT_FLOAT_EQ(particle.mVelocity.z, -0.15f);

    Particle dying;
    // A life of 0.05 s ends inside the 0.1 s step. The remaining life is held at 0 instead of
    // going to -0.05, and the particle does not move in the step that kills it.
    dying.Set(Vector3(1.0f, 2.0f, 3.0f), Vector3(1.0f, 0.0f, 0.0f), 0.05f);
    dying.Update(0.1f, Vector3(0.0f, 0.0f, -10.0f));
    EXPECT_EQ(dying.mLifeLeft, 0.0f);
    EXPECT_EQ(dying.mPosition, Vector3(1.0f, 2.0f, 3.0f));
}

TEST_F(FountainTest, PoolAndBurstStayWithinTheirLimits) {
    ConicalParticleFountain fountain;
    // Both the pool size and the rate are asked for above the limit; the pool is cut to
    // kMaxParticles.
    fountain.Setup(0, 5000, 9000, kIdentity, ZeroVector, UnitZ, 10.0f);
    EXPECT_EQ(fountain.GetParticleCount(), kMaxParticles);
    fountain.SetLifetime(1.0f);
    // Writing the field directly bypasses Setup, so EmitAll itself has to keep the burst within
    // the pool.
    fountain.mRate = 3000; // changed by hand after set-up
    fountain.EmitAll();
    EXPECT_EQ(fountain.GetAliveCount(), kMaxParticles);

    // Setting up again discards the live particles along with the old pool, so the count starts
    // from 0.
    fountain.Setup(0, 4, 2, kIdentity, ZeroVector, UnitZ, 10.0f); // a second set-up
    EXPECT_EQ(fountain.GetParticleCount(), 4);
    EXPECT_EQ(fountain.GetAliveCount(), 0);
    fountain.EmitAll();
    EXPECT_EQ(fountain.GetAliveCount(), 2);
}

// --- Shapes: every particle appears inside the shape its set-up describes ---

template <typename Fountain>
void EmitPool(Fountain& fountain, float speed, float spread) {
    fountain.SetSpeed(speed, spread);
    fountain.SetLifetime(10.0f);
    fountain.EmitAll();
    // Guards the callers' loops: ForEachAlive over a partly filled or empty pool would check too
    // little and still pass. A fatal assertion leaves only this helper, so the calling test goes
    // on after a failure here.
    ASSERT_EQ(fountain.GetAliveCount(), fountain.GetParticleCount());
}

TEST_F(FountainTest, ASphereEmitsOnItsSurfaceMovingOutward) {
    SphericalParticleFountain fountain;
    const Vector3 centre(5.0f, 6.0f, 7.0f);
    fountain.Setup(0, 400, 400, kIdentity, centre, 10.0f);
    EmitPool(fountain, 3.0f, 1.0f);
    fountain.ForEachAlive([&](int, Particle& p) {
        const Vector3 out = p.mPosition - centre;
        EXPECT_NEAR(out.Length(), 10.0f, 1e-3f);
        // Speed 3 with spread 1 allows lengths from 2 to 4; the small margins absorb rounding.
        EXPECT_GE(p.mVelocity.Length(), 2.0f - 1e-4f);
        EXPECT_LE(p.mVelocity.Length(), 4.0f + 1e-4f);
        EXPECT_LT(AngleBetween(out, p.mVelocity), 1e-3f);
    });

    SphericalParticleFountain tiny;
    // A negative radius is accepted but replaced by the small positive value 0.001.
    tiny.Setup(0, 1, 1, kIdentity, centre, -3.0f);
    EXPECT_FLOAT_EQ(tiny.mRadius, 0.001f);
}

TEST_F(FountainTest, ASphereIsTurnedByTheTransformsRotationOnly) {
    SphericalParticleFountain fountain;
    // A quarter turn about z carries the centre from the x axis to the y axis, about 1.4 units
    // away. Particles emitted around the unturned centre would therefore fail the distance check
    // of 2.
    Matrix43 turn(UnitZ, kPi / 2);
    turn.m[3][0] = 100.0f; // not applied
    fountain.Setup(0, 100, 100, turn, Vector3(1.0f, 0.0f, 0.0f), 2.0f);
    EmitPool(fountain, 1.0f, 0.0f);
    Vector3 turnedCentre;
    turn.TransformVector(Vector3(1.0f, 0.0f, 0.0f), turnedCentre);
    fountain.ForEachAlive([&](int, Particle& p) {
        EXPECT_NEAR(Distance(p.mPosition, turnedCentre), 2.0f, 1e-3f);
        EXPECT_LT(AngleBetween(p.mPosition - turnedCentre, p.mVelocity), 1e-3f);
    });
}

TEST_F(FountainTest, ARadialFountainEmitsOnAFlatRingWithItsBaseVelocity) {
    RadialParticleFountain fountain;
    const Vector3 centre(1.0f, 2.0f, 3.0f), baseVelocity(0.0f, 0.0f, 5.0f);
    const Matrix43 moved(Vector3(10.0f, 0.0f, 0.0f));
    fountain.SetupRadial(0, 300, 300, moved, centre, 4.0f, UnitZ, baseVelocity);
    // With UnitZ as the axis, the z scale of 0 flattens the emission into a ring in the xy plane.
    EXPECT_EQ(fountain.mScale, Vector3(1.0f, 1.0f, 0.0f));
    EmitPool(fountain, 2.0f, 0.0f);
    // Here the matrix's translation does count, unlike for the sphere above, so the ring stands 10
    // further along x.
    const Vector3 ringCentre = centre + Vector3(10.0f, 0.0f, 0.0f);
    fountain.ForEachAlive([&](int, Particle& p) {
        const Vector3 out = p.mPosition - ringCentre;
        EXPECT_NEAR(out.z, 0.0f, 1e-4f);
        EXPECT_NEAR(out.Length(), 4.0f, 1e-3f);
        // The particle's velocity is the base velocity plus an outward part; taking the base away
        // leaves the set speed of 2, pointing out from the ring's centre.
        const Vector3 spray = p.mVelocity - baseVelocity;
        EXPECT_NEAR(spray.Length(), 2.0f, 1e-4f);
        EXPECT_LT(AngleBetween(out, spray), 1e-3f);
    });
}

TEST_F(FountainTest, AConeOfAngleZeroEmitsExactlyAlongItsDirection) {
    ConicalParticleFountain fountain;
    const Vector3 origin(3.0f, 4.0f, 5.0f), direction(1.0f, 1.0f, 0.0f);
    // The direction has length 1.41, so the cone must normalise it: speed 5 gives about (3.54,
    // 3.54, 0). With angle and speed spread both 0, nothing random is left in the velocity.
    fountain.Setup(0, 50, 50, kIdentity, origin, direction, 0.0f);
    EmitPool(fountain, 5.0f, 0.0f);
    const Vector3 expected = 5.0f * Normalized(direction);
    fountain.ForEachAlive([&](int, Particle& p) {
        EXPECT_EQ(p.mPosition, origin);
        EXPECT_NEAR(p.mVelocity.x, expected.x, 1e-5f);
        EXPECT_NEAR(p.mVelocity.y, expected.y, 1e-5f);
        EXPECT_NEAR(p.mVelocity.z, expected.z, 1e-5f);
    });
}

TEST_F(FountainTest, AConeSpraysWithinItsHalfAngle) {
    // A rotation from z onto a direction has no unique axis when the two are parallel or opposite,
    // so both of those cases stand beside a slanted direction that is not of unit length.
    const Vector3 directions[] = {UnitZ, Vector3(0.0f, 0.0f, -1.0f), Vector3(1.0f, -2.0f, 0.5f)};
    for (const Vector3& direction : directions) {
        SCOPED_TRACE(testing::Message() << direction);
        ConicalParticleFountain fountain;
        fountain.Setup(0, 400, 400, kIdentity, ZeroVector, direction, 40.0f);
        EmitPool(fountain, 2.0f, 0.5f);
        float widest = 0.0f;
        fountain.ForEachAlive([&](int, Particle& p) {
            const float angle = AngleBetween(p.mVelocity, direction);
            // Set-up takes the half-angle in degrees, while AngleBetween answers in radians: 40 x
            // 0.017452 is about 0.698.
            EXPECT_LE(angle, 40.0f * 0.017452f + 1e-3f);
            widest = std::fmax(widest, angle);
        });
        // The upper bound alone would also pass if every particle flew straight along the axis. At
        // least one of the 400 must leave by more than 30 degrees.
        EXPECT_GT(widest, 30.0f * 0.017452f);
    }
}

TEST_F(FountainTest, ACylinderEmitsInsideItsColumnSprayingAlongItsAxis) {
    const Vector3 first(1.0f, 2.0f, 3.0f);
    // Of unit length (0.36 + 0.64 = 1), so a dot product with it is a distance along the column.
    const Vector3 axis(0.6f, 0.0f, 0.8f);
    CylindricalParticleFountain fountain;
    fountain.Setup(0, 400, 400, kIdentity, first, first + 10.0f * axis, 3.0f, 20.0f);
    EmitPool(fountain, 4.0f, 1.0f);
    float reach = 0.0f;
    fountain.ForEachAlive([&](int, Particle& p) {
        const Vector3 offset = p.mPosition - first;
        // Splits the offset into its part along the axis and the rest square to it, which is the
        // distance from the axis line. The length check takes the absolute value, so it admits
        // positions on either side of the first point.
        const float along = offset.Dot(axis);
        const float across = (offset - along * axis).Length();
        EXPECT_LE(std::fabs(along), 10.0f + 1e-3f);
        EXPECT_LE(across, 3.0f + 1e-3f);
        EXPECT_LE(AngleBetween(p.mVelocity, axis), 20.0f * 0.017452f + 1e-3f);
        reach = std::fmax(reach, along);
    });
    // Some particle must come near the far end; a column that emitted only around its first point
    // would satisfy the limits above.
    EXPECT_GT(reach, 8.0f);
}

TEST_F(FountainTest, AStreamRunsAlongItsPathAndStartsAgainPastTheLastPoint) {
    const Vector3 path[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    ParticleStream stream;
    stream.Setup(0, 1, 1, kIdentity, 3, path, 10.0f);
    // Entry i holds the path length up to point i + 1, so entry 1 covers both legs, 10 + 10.
    EXPECT_FLOAT_EQ(stream.mCumulativeLengths[1], 20.0f);
    stream.SetLifetime(100.0f);
    stream.EmitAll();
    const Particle& particle = *stream.GetParticle(0);
    EXPECT_EQ(particle.mPosition, path[0]);
    // Each particle has a speed of its own, here within 1 of the 10 asked for. The steps below
    // divide by it, so that the distance travelled is known exactly whatever the speed is.
    const float speed = stream.mSpeeds[0];
    EXPECT_NEAR(speed, 10.0f, 1.0f + 1e-4f);

    const float firstStep = 5.0f / speed;
    stream.Update(firstStep);
    EXPECT_EQ(particle.mPosition, Vector3(5.0f, 0.0f, 0.0f));
    // 5 + 10 = 15 along the path: 10 use up the first leg and 5 go up the second.
    stream.Update(10.0f / speed);
    EXPECT_EQ(particle.mPosition, Vector3(10.0f, 5.0f, 0.0f));
    // 15 + 10 = 25 lies beyond the length of 20. The distance goes back to 0 and the surplus of 5
    // is dropped.
    stream.Update(10.0f / speed); // runs past the last point
    EXPECT_EQ(particle.mPosition, path[0]);
    EXPECT_EQ(stream.mDistances[0], 0.0f);
}

TEST_F(FountainTest, AStreamWithTooShortAPathHoldsItsParticlesAtTheStart) {
    const Vector3 one[] = {{5, 5, 5}};
    ParticleStream stream;
    // One point makes no leg to travel along, so the particles stay alive and wait on that point.
    stream.Setup(1, 4, 4, kIdentity, 1, one, 10.0f);
    stream.SetLifetime(100.0f);
    stream.EmitAll();
    for (int i = 0; i < 5; ++i)
        stream.Update(0.5f);
    EXPECT_EQ(stream.GetAliveCount(), 4);
    for (const Vector3& position : AlivePositions(stream))
        EXPECT_EQ(position, one[0]);

    // A null path is valid with a count of 0; the particles then sit at the origin.
    stream.SetPath(0, nullptr);
    stream.EmitAll();
    stream.Update(0.5f);
    for (const Vector3& position : AlivePositions(stream))
        EXPECT_EQ(position, ZeroVector);

    Vector3 many[12];
    for (int i = 0; i < 12; ++i)
        many[i] = Vector3(float(i), 0.0f, 0.0f);
    // Extra points are cut off, not refused. The points stand 1 apart, so entry 6, the length up
    // to the eighth point, is 7.
    stream.SetPath(12, many);
    EXPECT_EQ(stream.mPointCount, ParticleStream::kMaxPathPoints);
    EXPECT_FLOAT_EQ(stream.mCumulativeLengths[6], 7.0f);
}

TEST_F(FountainTest, ASphereOfBandsEmitsAcrossTheLineFromTheAwayPointAndHoldsStill) {
    ParticleSphere sphere;
    const Vector3 centre(10.0f, 20.0f, 30.0f), away(10.0f, -80.0f, 30.0f);
    sphere.Setup(1, 300, 300, kIdentity, centre, away, 5.0f);
    sphere.mAcceleration = Vector3(0.0f, 0.0f, -100.0f); // not handed to these particles
    EmitPool(sphere, 7.0f, 0.0f);
    sphere.mPaused = 1; // nor does pausing stop the refill
    // The difference is (0, 100, 0), so the line runs along y.
    const Vector3 awayDirection = Normalized(centre - away);
    const auto before = AlivePositions(sphere);
    for (const Vector3& position : before) {
        const Vector3 out = position - centre;
        EXPECT_NEAR(out.Length(), 5.0f, 1e-3f);
        // Particles appear on the upper half of the sphere only.
        EXPECT_GE(out.z, -1e-4f);
        const Vector3 level(out.x, out.y, 0.0f);
        // Near the top the level part is too short to give a dependable direction, so those
        // particles are left out. For the others, an angle within 0.1 pi of a right angle means a
        // cosine of at most sin(0.1 pi), about 0.31.
        if (level.Length() > 0.5f) { // the bands stand within 0.1 pi of square to the line
            EXPECT_LE(std::fabs(Normalized(level).Dot(awayDirection)),
                      std::sin(0.1f * kPi) + 1e-4f);
        }
    }
    // Neither the speed of 7 given by EmitPool nor the acceleration of -100 may show in the
    // positions after half a second.
    sphere.Update(0.5f);
    EXPECT_EQ(AlivePositions(sphere), before);
    sphere.SetLifetime(0.1f);
    // 20 s outlasts both the 10 s these particles were emitted with and the new 0.1 s.
    sphere.Update(20.0f); // all die; refilled at once though paused
    EXPECT_GT(sphere.GetAliveCount(), 0);
}

// --- Sprite variants ---

TEST(SpriteParticleFrameTest, AParticleShowsTheFrameItsAgeHasReached) {
    // The frame is the first argument times the age, cut to a whole number: 8 x 0.25 = 2, and 9 x
    // 1.5 = 13.5 gives 13.
    EXPECT_EQ(SpriteParticleFrame(8, 0.25f), 2);
    EXPECT_EQ(SpriteParticleFrame(8, 0.0f), 0);
    EXPECT_EQ(SpriteParticleFrame(9, 1.5f), 13);
    // A negative age is held at frame 0. The product 8e30 in the next case fits no int, and
    // converting it directly is undefined in C++, so it has to be bounded before the conversion.
    EXPECT_EQ(SpriteParticleFrame(8, -1.0f), 0);
    EXPECT_GT(SpriteParticleFrame(8, 1.0e30f), 0);
}

// A running device and a sprite with a material of its own (no texture needed).
class SpriteFountainTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        gPresentationRandom.Seed(7u);
        ASSERT_TRUE(StartWindowed());
        gRenderer.SetWorldMatrix(Matrix44());
        mSprite.mMaterial = &mMaterial;
        // Four columns by two rows, eight frames in all.
        mSprite.SetFrameGrid(1.0f, 4, 2);
        mRecorder.Clear();
    }

    // The pointers lead into the recorder's own list, so use them before the recorder is cleared
    // or takes another call.
    std::vector<const DeviceCall*> Calls(DeviceCallKind kind) const {
        std::vector<const DeviceCall*> found;
        for (const DeviceCall& call : mRecorder.Calls())
            if (call.kind == kind)
                found.push_back(&call);
        return found;
    }

    Material mMaterial;
    AnimatedSprite mSprite;
};

TEST_F(SpriteFountainTest, EveryLiveParticleIsDrawnWithTheFrameOfItsAge) {
    SpriteFountain fountain;
    fountain.mSprite = &mSprite;
    // Three of the five slots are filled, so drawing whole pools instead of live particles would
    // show as 20 vertices.
    fountain.Setup(0, 5, 3, kIdentity, Vector3(0.0f, 0.0f, 50.0f), 1.0f);
    fountain.SetLifetime(2.0f);
    fountain.mViewerPosition = Vector3(0.0f, -100.0f, 50.0f);
    fountain.Draw(); // not started: nothing
    EXPECT_TRUE(mRecorder.Calls().empty());

    fountain.EmitAll();
    fountain.Update(0.25f); // frame 8 x 0.25 = 2: column 2 of the top row
    mSprite.SetSize(1.0f, 1.0f);
    Matrix44 world;
    world.m[3][0] = 7.0f; // the caller's world matrix, which the draw must give back
    gRenderer.SetWorldMatrix(world);
    mRecorder.Clear();
    fountain.Draw();
    // The live particles go to the device together, one quad each in slot order, placed in the
    // world under the identity.
    const auto draws = Calls(DeviceCallKind::DrawIndexedPrimitive);
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0]->vertexCount, 12u);
    ASSERT_EQ(draws[0]->indices.size(), 18u);
    std::vector<LVertex> quads(12);
    std::memcpy(quads.data(), draws[0]->vertices.data(), 12 * sizeof(LVertex));
    const std::vector<Vector3> alive = AlivePositions(fountain);
    ASSERT_EQ(alive.size(), 3u);
    // Triangles 0-1-2 and 1-3-2 share the edge 1-2. In the joint index list, the quad numbered q
    // has 4q added to each.
    const std::uint16_t corners[6] = {0, 1, 2, 1, 3, 2};
    for (int q = 0; q < 3; ++q) {
        const LVertex* quad = &quads[4 * q];
        // Column 2 of 4 spans tu 0.5 to 0.75 and the top row of 2 spans tv 0 to 0.5. Corner 1 has
        // the left edge and corner 0 the right.
        EXPECT_FLOAT_EQ(quad[1].tu, 0.5f);
        EXPECT_FLOAT_EQ(quad[0].tu, 0.75f);
        EXPECT_FLOAT_EQ(quad[2].tv, 0.0f);
        EXPECT_FLOAT_EQ(quad[0].tv, 0.5f);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(draws[0]->indices[6 * q + k], 4 * q + corners[k]);
        // Centred on its particle, 50 units a side, its face across the line to the viewer.
        Vector3 centre(0.0f, 0.0f, 0.0f);
        for (int k = 0; k < 4; ++k)
            centre += Vector3(quad[k].x, quad[k].y, quad[k].z) * 0.25f;
        EXPECT_LT((centre - alive[q]).Length(), 1e-3f) << "quad " << q;
        const Vector3 across(quad[0].x - quad[1].x, quad[0].y - quad[1].y, quad[0].z - quad[1].z);
        const Vector3 toViewer = fountain.mViewerPosition - alive[q];
        EXPECT_NEAR(across.Length(), 50.0f, 1e-3f);
        // Only the level part of the line to the viewer is used, because the quad turns about z
        // and stays upright. The next check confirms this: corners 0 and 2 differ in z by the full
        // side.
        EXPECT_NEAR(across.Dot(Vector3(toViewer.x, toViewer.y, 0.0f)), 0.0f, 1e-2f);
        EXPECT_NEAR(quad[2].z - quad[0].z, 50.0f, 1e-3f);
    }
    const auto transforms = Calls(DeviceCallKind::SetTransform);
    // The corners are already in world space, so the draw sets the identity first and the caller's
    // matrix afterwards. The renderer's stored copy has to agree with what the device got last.
    ASSERT_EQ(transforms.size(), 2u);
    const Matrix44 identity;
    EXPECT_EQ(std::memcmp(&transforms[0]->matrix, &identity.m, sizeof(float) * 16), 0);
    EXPECT_EQ(std::memcmp(&transforms[1]->matrix, &world.m, sizeof(float) * 16), 0);
    EXPECT_EQ(std::memcmp(&gRenderer.mWorldMatrix.m, &world.m, sizeof(float) * 16), 0);
}

// Quads of two materials, and more quads than one draw takes: each run of one material is drawn
// on its own, in the order added, in draws of at most kMaxQuads.
TEST_F(SpriteFountainTest, ABatchDrawsEachRunOfOneMaterialInOrder) {
    Material other;
    SpriteBatch batch;
    const Matrix43 place(Vector3(10.0f, 0.0f, 0.0f));
    batch.Add(&mMaterial, mSprite.mQuad, place);
    batch.Add(&mMaterial, mSprite.mQuad, place);
    batch.Add(&other, mSprite.mQuad, place);
    for (int i = 0; i < SpriteBatch::kMaxQuads + 1; ++i)
        batch.Add(&mMaterial, mSprite.mQuad, place);
    batch.Flush();
    EXPECT_EQ(batch.GetQuadCount(), 0);
    const auto draws = Calls(DeviceCallKind::DrawIndexedPrimitive);
    ASSERT_EQ(draws.size(), 4u);
    // The long last run is split into kMaxQuads and 1. It shares its material with the first run
    // but is not joined to it, since that would move quads ahead of the one in between.
    const std::uint32_t quads[4] = {2, 1, SpriteBatch::kMaxQuads, 1};
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(draws[d]->vertexCount, 4 * quads[d]) << "draw " << d;
        ASSERT_EQ(draws[d]->indices.size(), 6 * quads[d]) << "draw " << d;
        // Indices start from 0 in each draw, and the last one is corner 2 of the last quad: 4 x (n
        // - 1) + 2 = 4n - 2, which is 6 for two quads.
        EXPECT_EQ(draws[d]->indices.back(), 4 * quads[d] - 2) << "draw " << d;
    }
    // Placed by the matrix: the corners of a quad at the origin moved 10 along x.
    LVertex corner;
    std::memcpy(&corner, draws[0]->vertices.data(), sizeof corner);
    EXPECT_FLOAT_EQ(corner.x, mSprite.mQuad.mVertices[0].x + 10.0f);
    EXPECT_FLOAT_EQ(corner.z, mSprite.mQuad.mVertices[0].z);
}

TEST_F(SpriteFountainTest, AllSixSpriteVariantsDrawTheirLiveParticles) {
    const Vector3 path[] = {{0, 0, 0}, {50, 0, 0}};
    SpriteFountain sphere;
    RadialSpriteFountain ring;
    ConicalSpriteFountain cone;
    CylindricalSpriteFountain column;
    SpriteStream stream;
    SpriteSphere halo;
    // Each variant has its own mSprite and its own set-up arguments, so the table keeps a pointer
    // to the sprite member and a closure, and reaches the rest through the common base.
    struct Entry {
        ParticleFountain* fountain;
        AnimatedSprite** sprite;
        std::function<void()> setup;
    };
    const Entry entries[] = {
        {&sphere, &sphere.mSprite, [&] { sphere.Setup(0, 6, 6, kIdentity, ZeroVector, 5.0f); }},
        {&ring, &ring.mSprite,
         [&] { ring.SetupRadial(0, 6, 6, kIdentity, ZeroVector, 5.0f, UnitZ, ZeroVector); }},
        {&cone, &cone.mSprite, [&] { cone.Setup(0, 6, 6, kIdentity, ZeroVector, UnitZ, 30.0f); }},
        {&column, &column.mSprite,
         [&] { column.Setup(0, 6, 6, kIdentity, ZeroVector, UnitZ, 2.0f, 30.0f); }},
        {&stream, &stream.mSprite, [&] { stream.Setup(0, 6, 6, kIdentity, 2, path, 10.0f); }},
        {&halo, &halo.mSprite,
         [&] { halo.Setup(0, 6, 6, kIdentity, ZeroVector, Vector3(0, -50, 0), 5.0f); }},
    };
    for (const Entry& entry : entries) {
        *entry.sprite = &mSprite;
        entry.setup();
        entry.fountain->SetLifetime(1.0f);
        entry.fountain->EmitAll();
        entry.fountain->Update(0.1f);
        mRecorder.Clear();
        entry.fountain->Draw();
        const auto draws = Calls(DeviceCallKind::DrawIndexedPrimitive);
        // All six particles outlive the 0.1 s step and share one material, so they fit in a single
        // draw.
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0]->vertexCount, 4u * 6u); // one quad for each of the six
    }
}

} // namespace
