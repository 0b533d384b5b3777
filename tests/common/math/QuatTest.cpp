#include "common/math/Quat.h"
#include "common/math/Matrix33.h"
#include "common/math/Matrix43.h"
#include "common/math/Matrix44.h"
#include "tests/common/math/MathTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <sstream>
#include <vector>

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
}

TEST(QuatTest, HamiltonProductTable) {
    struct Case {
        Quat a, b, product;
    };
    // Products worked out with the (w1w2 − v1·v2, w1v2 + w2v1 + v1×v2) form.
    const Case cases[] = {
        {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},  // i·j = k
        {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, -1, 0}}, // j·i = −k
        {{1, 2, 3, 4}, {5, 6, 7, 8}, {24, 48, 48, -6}},
        {{0.5f, -1, 2, 0.25f}, {-3, 0.5f, 1, 2}, {-1.75f, -8.375f, 1.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        ExpectNear(c.a * c.b, c.product, 0.0f);
        Quat inPlace = c.a;
        inPlace *= c.b; // must use the old components throughout
        ExpectNear(inPlace, c.product, 0.0f);
    }
}

TEST(QuatTest, AxisAngle) {
    ExpectNear(Quat(ZeroVector, 1.0f), Quat(0, 0, 0, 1), 0.0f);
    ExpectNear(Quat(Vector3(0, 0, 2), kPi), Quat(0, 0, 1, 0), 1e-7f);
    const float h = std::sin(0.35f);
    Quat q;
    q.FromAxisAngle(Vector3(1, 2, 2), 0.7f);
    ExpectNear(q, Quat(h / 3, 2 * h / 3, 2 * h / 3, std::cos(0.35f)), 1e-6f);
}

TEST(QuatTest, RotationBetween) {
    struct Case {
        Vector3 from, to;
        Quat expected;
    };
    const float r = std::sqrt(0.5f);
    const Case cases[] = {
        {{3, 0, 0}, {1, 0, 0}, {0, 0, 0, 1}},   {{1, 0, 0}, {0, 5, 0}, {0, 0, r, r}},
        {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1, 0}},  // opposite: half turn about z
        {{0, 1, 0}, {0, -1, 0}, {0, 0, -1, 0}}, // opposite: about (0, f.z, −f.y)
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 0, 1}},   // no direction to turn
    };
    for (const Case& c : cases) {
        ExpectNear(RotationBetween(c.from, c.to), c.expected, 1e-6f);
        ExpectNear(Quat(c.from, c.to), c.expected, 1e-6f);
    }
    // Any pair: the rotation takes the one direction onto the other.
    const Vector3 from(1, 2, 3), to(-2, 0.5f, 1);
    Vector3 turned;
    RotationBetween(from, to).Rotate(Normalized(from), turned);
    ExpectNear(turned, Normalized(to), 1e-5f);
}

TEST(QuatTest, RotateIgnoresTheQuaternionsLength) {
    const Quat quarter(UnitZ, kPi / 2);
    Vector3 result;
    quarter.Rotate(UnitX, result);
    ExpectNear(result, UnitY, 1e-6f);
    const Quat doubled(2 * quarter.x, 2 * quarter.y, 2 * quarter.z, 2 * quarter.w);
    doubled.Rotate(UnitX, result);
    ExpectNear(result, UnitY, 1e-6f);
    // q = (1, 2, 3, 4) unnormalised; q·v·q⁻¹ worked out separately.
    Quat(1, 2, 3, 4).Rotate(Vector3(0.5f, -1, 2), result);
    ExpectNear(result, Vector3(2.2f, 0.4f, 0.5f), 1e-5f);
}

TEST(QuatTest, RotationFactorsGiveTheSameRotation) {
    const Quat q(1, 2, 3, 4);
    RotationFactors factors;
    q.GetRotationFactors(factors);
    EXPECT_FLOAT_EQ(factors.mA, 1.0f);
    EXPECT_FLOAT_EQ(factors.mD, 16.0f);
    EXPECT_FLOAT_EQ(factors.mInverseNorm, 1.0f / 30.0f);
    Vector3 result;
    RotateWithFactors(factors, Vector3(0.5f, -1, 2), result);
    ExpectNear(result, Vector3(2.2f, 0.4f, 0.5f), 1e-5f);
}

namespace {

// Floats of every kind: signed zeros, subnormals, the largest, infinities, NaNs of both signs
// and other payloads, then random bit patterns (NaNs among them).
std::vector<float> AwkwardFloats(int randomCount) {
    std::vector<float> values = {0.0f,     -0.0f,     1e-45f, -1e-45f, 1e-38f, -3e-39f, 1e-7f,
                                 -2e-5f,   0.5f,      -0.75f, 1.0f,    kPi,    -kPi,    2 * kPi,
                                 -7.5f,    1e4f,      -3e7f,  1e20f,   -1e30f, FLT_MAX, -FLT_MAX,
                                 INFINITY, -INFINITY, NAN,    -NAN};
    for (std::uint32_t bits : {0x7F800001u, 0xFFC12345u}) // a signalling NaN, a payload
        values.push_back(std::bit_cast<float>(bits));
    std::mt19937 random(74);
    for (int i = 0; i < randomCount; ++i)
        values.push_back(std::bit_cast<float>(std::uint32_t(random())));
    std::uniform_real_distribution<float> plain(-10.0f, 10.0f);
    for (int i = 0; i < randomCount; ++i)
        values.push_back(plain(random));
    return values;
}

bool SameBits(const Vector3& a, const Vector3& b) {
    return std::memcmp(&a, &b, sizeof(Vector3)) == 0;
}

bool SameBits(const Quat& a, const Quat& b) {
    return std::memcmp(&a, &b, sizeof(Quat)) == 0;
}

} // namespace

// The turn about z leaves out the axis's length: its every bit must still be the general one's.
TEST(QuatTest, TurnAboutZHasTheBitsOfTheAxisAngleTurn) {
    for (float angle : AwkwardFloats(20000)) {
        const Quat general(UnitZ, angle), aboutZ = Quat::AboutZ(angle);
        ASSERT_TRUE(SameBits(aboutZ, general)) << std::hex << std::bit_cast<std::uint32_t>(angle)
                                               << ": " << aboutZ << " for " << general;
    }
}

// The rows are the factors summed once: a vector they turn must come out as the factors' own
// sums, in their order, turn it, bit for bit.
TEST(QuatTest, RowsTurnAVectorAsTheFactorsSums) {
    const auto byFactors = [](const RotationFactors& f, const Vector3& v) {
        const float r = f.mInverseNorm;
        return Vector3(((f.mA + f.mD - f.mC - f.mB) * v.x + (f.mTwoXY - f.mTwoZW) * v.y +
                        (f.mTwoYW + f.mTwoXZ) * v.z) *
                           r,
                       ((f.mD + f.mB - f.mA - f.mC) * v.y + (f.mTwoXY + f.mTwoZW) * v.x +
                        (f.mTwoYZ - f.mTwoXW) * v.z) *
                           r,
                       ((f.mD + f.mC - f.mB - f.mA) * v.z + (f.mTwoXZ - f.mTwoYW) * v.x +
                        (f.mTwoYZ + f.mTwoXW) * v.y) *
                           r);
    };
    // Mostly plain components, one in eight awkward.
    const std::vector<float> awkward = AwkwardFloats(400);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> plain(-2.0f, 2.0f);
    const auto component = [&] {
        return random() % 8 == 0 ? awkward[random() % awkward.size()] : plain(random);
    };
    for (int i = 0; i < 200000; ++i) {
        const Quat q(component(), component(), component(), component());
        const Vector3 v(component(), component(), component());
        const RotationFactors f = ComputeRotationFactorsOrIdentity(q);
        Vector3 turned;
        RotateWithRows(ComputeRotationRowsOrIdentity(q), v, turned);
        const Vector3 expected = byFactors(f, v);
        ASSERT_TRUE(SameBits(turned, expected))
            << q << " turning " << v << ": " << turned << " for " << expected;
        Vector3 rotated;
        q.Rotate(v, rotated);
        ASSERT_TRUE(SameBits(rotated, expected)) << q << " turning " << v;
    }
}

// The inverse's rows worked out from the rows of the rotation: bit for bit those of the inverse
// worked out afresh, for the rotations of norm exactly 1 that take the transpose and for every
// other quaternion alike.
TEST(QuatTest, InverseRowsAreThoseOfTheInverse) {
    std::vector<Quat> quats = {
        Quat(),           {0, 0, 1, 0},   {-0.0f, 0, 0, 1},    {0, 0, 0, -1},
        {0, 0, 0, 2},     {0, 0, 0, 0},   {0, 0, 0, 1e-30f},   {0.6f, 0, 0, 0.8f},
        {1e20f, 0, 0, 1}, {NAN, 0, 0, 1}, {0, -0.0f, 1, -0.0f}};
    for (float angle : AwkwardFloats(500))
        quats.push_back(Quat::AboutZ(angle));
    std::mt19937 random(11);
    std::uniform_real_distribution<float> plain(-1.0f, 1.0f);
    for (int i = 0; i < 60000; ++i) {
        Quat q(plain(random), plain(random), plain(random), plain(random));
        if (i % 2 == 0)
            q.Normalize();
        // A frame tilted onto a ground normal and turned by a heading, as a mover steers in.
        if (i % 3 == 0)
            q = RotationBetween(UnitZ, Vector3(plain(random) * 0.4f, plain(random) * 0.4f, 1.0f)) *
                Quat::AboutZ(plain(random) * 4.0f);
        quats.push_back(q);
    }
    int transposed = 0;
    for (const Quat& q : quats) {
        const RotationRows rows = ComputeRotationRowsOrIdentity(q);
        const RotationRows inverse = ComputeInverseRotationRows(q, rows);
        const RotationRows expected = ComputeRotationRowsOrIdentity(q.Inverse());
        ASSERT_EQ(std::memcmp(&inverse, &expected, sizeof(RotationRows)), 0) << q;
        transposed += q.Dot(q) == 1.0f;
    }
    // Most rotations have a norm of exactly 1: the transpose is the path they take.
    EXPECT_GT(transposed, 20000);
}

TEST(QuatTest, ZeroQuaternionFactorsAreReportedAndRotationLeavesVectorsAlone) {
    LogCapture log;
    RotationFactors factors;
    Quat(0, 0, 0, 0).GetRotationFactors(factors);
    log.ExpectOneCheck("Quat.cpp", "rotationFactors.mA + rotationFactors.mB + rotationFactors.mC + "
                                   "rotationFactors.mD != 0.0f");
    EXPECT_TRUE(std::isinf(factors.mInverseNorm));
    // Rotating by the zero quaternion directly stays finite: it turns nothing.
    Vector3 result;
    Quat(0, 0, 0, 0).Rotate(Vector3(1, 2, 3), result);
    ExpectNear(result, Vector3(1, 2, 3), 0.0f);
}

TEST(QuatTest, NormalizeNegateConjugateInverse) {
    Quat q(0, 3, 0, 4);
    q.Normalize();
    ExpectNear(q, Quat(0, 0.6f, 0, 0.8f), 1e-7f);
    q.Negate();
    ExpectNear(q, Quat(0, -0.6f, 0, -0.8f), 0.0f);
    ExpectNear(Quat(1, 2, 3, 4).Conjugate(), Quat(-1, -2, -3, 4), 0.0f);
    ExpectNear(Quat(1, 2, 3, 4).Inverse(), Quat(-1 / 30.f, -2 / 30.f, -3 / 30.f, 4 / 30.f), 1e-7f);
    ExpectNear(Quat(1, 2, 3, 4) * Quat(1, 2, 3, 4).Inverse(), Quat(0, 0, 0, 1), 1e-6f);
    // The zero quaternion has neither length nor inverse: it stays zero, not NaN.
    Quat zero(0, 0, 0, 0);
    zero.Normalize();
    ExpectNear(zero, Quat(0, 0, 0, 0), 0.0f);
    ExpectNear(zero.Inverse(), Quat(0, 0, 0, 0), 0.0f);
}

TEST(QuatTest, ExpAndLogUseTheWholeAngle) {
    // exp((0, 0, θ), 0) = (0, 0, sin θ, cos θ)
    ExpectNear(Exp(Quat(0, 0, 0.5f, 0)), Quat(0, 0, std::sin(0.5f), std::cos(0.5f)), 1e-7f);
    ExpectNear(Exp(Quat(0, 0, 0, 0)), Quat(0, 0, 0, 1), 0.0f);
    ExpectNear(Log(Quat(0, 0, std::sin(0.5f), std::cos(0.5f))), Quat(0, 0, 0.5f, 0), 1e-6f);
    ExpectNear(Log(Quat(0, 0, 0, 1)), Quat(0, 0, 0, 0), 0.0f);
    Quat q(0.1f, -0.2f, 0.3f, 0.0f);
    q.Exp();
    q.Log();
    ExpectNear(q, Quat(0.1f, -0.2f, 0.3f, 0.0f), 1e-6f);
}

TEST(QuatTest, SlerpTable) {
    const Quat identity;
    const Quat quarterZ(UnitZ, kPi / 2);
    // a·(a⁻¹b)^t worked out separately for a = 0.7 rad about (1, 2, 3), b = 2.1 rad about
    // (−2, 1, 0.5).
    const Quat a(0.0916432939f, 0.183286588f, 0.274929882f, 0.939372713f);
    const Quat b(-0.757149065f, 0.378574532f, 0.189287266f, 0.497571048f);
    struct Case {
        Quat a, b;
        float t;
        Quat expected;
    };
    const Case cases[] = {
        {identity, quarterZ, 0.0f, identity},
        {identity, quarterZ, 1.0f, quarterZ},
        {identity, quarterZ, 0.5f, {0, 0, 0.382683432f, 0.923879533f}},
        {a, b, 0.25f, {-0.149952563f, 0.261323652f, 0.279739722f, 0.911575486f}},
        {a, b, 0.5f, {-0.381763391f, 0.322308259f, 0.266295381f, 0.824294164f}},
        {a, b, 0.8f, {-0.625825901f, 0.367471785f, 0.22738296f, 0.649309956f}},
        // b on the far side: a is flipped, so the path is the short one and ends at b.
        {a,
         {-b.x, -b.y, -b.z, -b.w},
         0.5f,
         {0.381763391f, -0.322308259f, -0.266295381f, -0.824294164f}},
        {a, {-b.x, -b.y, -b.z, -b.w}, 0.0f, {-a.x, -a.y, -a.z, -a.w}},
    };
    for (const Case& c : cases) {
        Quat result;
        Slerp(result, c.a, c.b, c.t);
        ExpectNear(result, c.expected, 2e-6f);
    }
}

TEST(QuatTest, SlerpOfNearlyEqualRotationsFallsBackToLinearWeights) {
    const Quat a(UnitZ, 0.0f);
    const Quat b(UnitZ, 0.01f); // 1 − cos(0.005) ≈ 1.25e-5: within the tolerance
    Quat result;
    Slerp(result, a, b, 0.3f);
    ExpectNear(result,
               Quat(0.7f * a.x + 0.3f * b.x, 0.7f * a.y + 0.3f * b.y, 0.7f * a.z + 0.3f * b.z,
                    0.7f * a.w + 0.3f * b.w),
               1e-7f);
    // Identical and slightly overlong inputs (cosine above 1) stay finite.
    Slerp(result, Quat(0, 0, 0.6f, 0.81f), Quat(0, 0, 0.6f, 0.81f), 0.5f);
    ExpectNear(result, Quat(0, 0, 0.6f, 0.81f), 1e-6f);
}

TEST(QuatTest, LerpFlipsTheFirstInput) {
    const Quat minusQuarter(-0.0f, -0.0f, -std::sqrt(0.5f), -std::sqrt(0.5f));
    ExpectNear(Lerp(Quat(), minusQuarter, 0.5f), Quat(0, 0, -0.353553391f, -0.853553391f), 1e-6f);
    ExpectNear(Lerp(Quat(0, 0, 0, 1), Quat(0, 1, 0, 0), 0.25f), Quat(0, 0.25f, 0, 0.75f), 0.0f);
}

TEST(QuatTest, FromRotationMatrixRoundTrips) {
    // Cover each branch of the conversion: positive trace, and each largest diagonal term.
    const Quat rotations[] = {Quat(Vector3(1, 2, 3), 0.7f), Quat(UnitX, 3.0f), Quat(UnitY, 3.0f),
                              Quat(UnitZ, 3.0f), Quat(Vector3(1, -1, 0.2f), kPi)};
    for (const Quat& q : rotations) {
        Quat back(Matrix43{q});
        if (back.Dot(q) < 0.0f) // q and −q are the same rotation
            back.Negate();
        ExpectNear(back, q, 2e-6f);
        Quat from33(Matrix33{q});
        Quat from44(Matrix44{q});
        EXPECT_GT(std::fabs(from33.Dot(q)), 0.999999f);
        EXPECT_GT(std::fabs(from44.Dot(q)), 0.999999f);
    }
}

TEST(QuatTest, FromEulerMatchesTheEulerMatrix) {
    const Vector3 angles(0.3f, -0.7f, 1.1f);
    const Quat q = Quat::FromEuler(angles);
    const Matrix43 m = Matrix43::FromEuler(angles);
    const Vector3 p(0.5f, -2.0f, 1.5f);
    Vector3 byQuat, byMatrix;
    q.Rotate(p, byQuat);
    m.TransformPoint(p, byMatrix);
    ExpectNear(byQuat, byMatrix, 1e-5f);
}

TEST(QuatTest, ToArcPoints) {
    Vector3 from, to;
    Quat(UnitZ, kPi / 2).ToArcPoints(from, to);
    ExpectNear(from, UnitY, 0.0f); // no x or y part: the default start
    const float r = std::sqrt(0.5f);
    ExpectNear(to, Vector3(-r, r, 0), 1e-6f);
    const Quat q(UnitX, 1.0f);
    q.ToArcPoints(from, to);
    ExpectNear(from, UnitY, 1e-6f);
    // By hand: to = (w·0 − z·1, w·1 + z·0, x·1 − y·0) = (0, cos 0.5, sin 0.5).
    ExpectNear(to, Vector3(0, std::cos(0.5f), std::sin(0.5f)), 1e-6f);
    Quat negative = q;
    negative.Negate();
    negative.ToArcPoints(from, to);
    ExpectNear(from, Vector3(0, 1, 0), 1e-6f); // (0, −1, 0), flipped back since w < 0
}

TEST(QuatStreamTest, BinaryAndTextForms) {
    EXPECT_EQ(BinaryHexOf(Quat(0.5f, -1, 2, 0.25f)), "0000003f000080bf000000400000803e");
    ExpectNear(BinaryRoundTrip(Quat(0.5f, -1, 2, 0.25f), Quat()), Quat(0.5f, -1, 2, 0.25f), 0.0f);
    EXPECT_EQ(TextOf(Quat()), "<0, 0, 0, 1>");

    Quat q;
    std::istringstream rotation("<0, 0, 0, 2>");
    Quat::ReadText(rotation, q);
    ExpectNear(q, Quat(0, 0, 0, 1), 0.0f);
    std::istringstream vector4("<0, 0, 0, 2>");
    Quat::ReadTextUnnormalized(vector4, q);
    ExpectNear(q, Quat(0, 0, 0, 2), 0.0f);
    std::istringstream zero("<0, 0, 0, 0>");
    Quat::ReadText(zero, q);
    ExpectNear(q, Quat(0, 0, 0, 0), 0.0f);
}
