/*
 * Checks the 3x3, 4x3 and 4x4 matrices against numbers worked out elsewhere and against each
 * other. Points are rows multiplied from the left, so in a * b the turn or move of a comes first,
 * and translation sits in the last row. Where several routes lead to one result, such as the
 * general, rigid and scaled inverses, or a quaternion and its matrices, the tests hold them to
 * each other. Small integer inputs allow a tolerance of 0; trigonometry and division get a small
 * one.
 */
#include "common/math/Matrix33.h"
#include "common/math/Matrix43.h"
#include "common/math/Matrix44.h"
#include "tests/common/math/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Elements are given row by row, with the translation as the fourth row: (5, -2, 7) for kA.
const Matrix43 kA(2, 1, 0, 0, 3, 1, 1, 0, 4, 5, -2, 7);
const Matrix43 kB(1, 0, 2, -1, 2, 0, 0, 1, 1, 3, 4, -5);

// Flattens a matrix into the row-by-row list that ExpectMatrixNear takes, so that one computed
// matrix can be the expectation for another.
std::vector<float> Elements(const Matrix43& m) {
    return {m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1], m.m[1][2],
            m.m[2][0], m.m[2][1], m.m[2][2], m.m[3][0], m.m[3][1], m.m[3][2]};
}

} // namespace

// Expected values below were worked out exactly (rational arithmetic) outside this code.
TEST(Matrix43Test, ProductAndInverse) {
    // The last row shows the affine rule: (5, -2, 7) goes through the upper three rows of kB and
    // gives (7, 3, 17), then kB's own translation (3, 4, -5) is added, making (10, 7, 12).
    ExpectMatrixNear(kA * kB, {1, 2, 4, -3, 7, 1, 1, 4, 6, 10, 7, 12}, 0.0f);
    Matrix43 inPlace = kA;
    // The in-place product must not read elements it has already overwritten, or it would differ
    // from the one above.
    inPlace *= kB;
    ExpectMatrixNear(inPlace, {1, 2, 4, -3, 7, 1, 1, 4, 6, 10, 7, 12}, 0.0f);
    EXPECT_FLOAT_EQ(kA.Determinant(), 25.0f);
    // The last row is the negated translation taken through the inverted 3x3 part. Its first
    // element is -(5 * 0.48 - 2 * 0.04 - 7 * 0.12) = -1.48.
    ExpectMatrixNear(
        Inverse(kA),
        {0.48f, -0.16f, 0.04f, 0.04f, 0.32f, -0.08f, -0.12f, 0.04f, 0.24f, -1.48f, 1.16f, -2.04f},
        1e-6f);
    ExpectMatrixNear(kA * Inverse(kA), Elements(Matrix43()), 1e-5f);
    ExpectMatrixNear(kA * Matrix43(), Elements(kA), 0.0f);
}

TEST(Matrix43Test, SingularMatricesInvertToZeros) {
    const Matrix43 zeroRow(1, 2, 3, 0, 0, 0, 4, 5, 6, 1, 1, 1);
    ExpectMatrixNear(Inverse(zeroRow), std::vector<float>(12, 0.0f), 0.0f);
    // The second row is twice the first but for 0.0001, which leaves a determinant of about
    // -0.0001. That counts as singular, and the result is zero throughout, translation row
    // included.
    const Matrix43 dependent(1, 2, 3, 2, 4, 6.0001f, 0, 1, 1, 0, 0, 0);
    ExpectMatrixNear(Inverse(dependent), std::vector<float>(12, 0.0f), 0.0f);
}

TEST(Matrix43Test, SmallUniformScaleStillInverts) {
    // 0.04 × (30° about z) with a translation: its determinant, 6.4e-5, is below the tolerance,
    // but the matrix is far from singular.
    Matrix43 m(UnitZ, kPi / 6);
    // Compare the dependent matrix above: its determinant is larger in size than 6.4e-5, yet it
    // must be refused and this one inverted. Measured against the product of the row lengths, this
    // one gives 1 and the other about 2.5e-6, so the size of the determinant alone can't decide.
    m.Scale(Vector3(0.04f, 0.04f, 0.04f));
    m.Translate(Vector3(1, 2, 3));
    ExpectMatrixNear(
        Inverse(m),
        {21.6506351f, -12.5f, 0, 12.5f, 21.6506351f, 0, 0, 0, 25, -46.6506351f, -30.8012702f, -75},
        2e-4f);
    // The shortcut for rotation with uniform scale has to cope with the same small scale.
    ExpectMatrixNear(InvertScaled(m), Elements(Inverse(m)), 2e-4f);
}

TEST(Matrix43Test, RigidAndScaledInversesAgreeWithTheGeneralOne) {
    // The axis (1, 2, 3) is not of unit length. The rigid inverse can match the general one only
    // if the constructor still yields a pure rotation.
    Matrix43 rigid(Vector3(1, 2, 3), 0.9f);
    rigid.Translate(Vector3(4, -5, 6));
    ExpectMatrixNear(InvertRigid(rigid), Elements(Inverse(rigid)), 1e-5f);
    Matrix43 scaled = rigid;
    // One factor on all axes keeps the rows perpendicular and equally long, which is the case the
    // scaled inverse is tested for.
    scaled.Scale(Vector3(2.5f, 2.5f, 2.5f));
    ExpectMatrixNear(InvertScaled(scaled), Elements(Inverse(scaled)), 1e-5f);
    Matrix43 copy = scaled;
    copy.InvertScaled();
    ExpectMatrixNear(copy * scaled, Elements(Matrix43()), 1e-5f);
    // Nothing to undo: zeros, as a singular matrix gives, rather than infinities.
    Matrix43 flat(0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3);
    flat.InvertScaled();
    // The translation (1, 2, 3) is cleared too, so the result is zero in all twelve elements.
    ExpectMatrixNear(flat, std::vector<float>(12, 0.0f), 0.0f);
}

TEST(Matrix43Test, TranslationOfAProductIsTheFirstTranslationMovedBySecond) {
    // Here a turns and then moves, while b only moves. The translation of a product is that of the
    // first factor, taken through the second and added to the second's own.
    Matrix43 a(UnitZ, kPi / 2);
    a.Translate(Vector3(1, 0, 0));
    const Matrix43 b(Vector3(0, 0, 5));
    Vector3 t;
    (a * b).GetTranslation(t);
    ExpectNear(t, Vector3(1, 0, 5), 0.0f);
    (b * a).GetTranslation(t); // (0, 0, 5) turned about z, then moved by (1, 0, 0)
    ExpectNear(t, Vector3(1, 0, 5), 1e-6f);
    Vector3 p = Vector3(1, 0, 0) * (a * b); // a first: (0, 1, 0) + (1, 0, 0), then + (0, 0, 5)
    ExpectNear(p, Vector3(1, 1, 5), 1e-6f);
}

TEST(Matrix43Test, QuaternionMatrixRotatesLikeTheQuaternion) {
    // The rows of q = (1, 2, 3, 4): the transpose of its column-vector matrix, worked out
    // separately.
    const Matrix43 m(Quat(1, 2, 3, 4));
    // The squared length is 30 and has to be divided out: element [0][1] is 2 * (1 * 2 + 3 * 4) /
    // 30 = 0.9333.
    ExpectMatrixNear(m,
                     {0.133333333f, 0.933333333f, -0.333333333f, -0.666666667f, 0.333333333f,
                      0.666666667f, 0.733333333f, 0.133333333f, 0.666666667f, 0, 0, 0},
                     1e-6f);
    // The third quaternion has a squared length of 1.1, so each route must allow for the length by
    // itself to agree with the others.
    const Quat rotations[] = {Quat(UnitZ, kPi / 2), Quat(Vector3(1, 2, 3), 0.7f),
                              Quat(0.3f, -0.2f, 0.9f, -0.4f), Quat(0, 0, 0, 1)};
    const Vector3 points[] = {{1, 0, 0}, {0.5f, -1, 2}, {-3, 4, 0.25f}};
    for (const Quat& q : rotations)
        for (const Vector3& p : points) {
            Vector3 byQuat, byMatrix, byMatrix33, byMatrix44;
            q.Rotate(p, byQuat);
            Matrix43(q).TransformPoint(p, byMatrix);
            // A 3x3 matrix has no translation, so it is compared through TransformVector; the
            // other two have a zero translation here.
            Matrix33(q).TransformVector(p, byMatrix33);
            Matrix44(q).TransformPoint(p, byMatrix44);
            ExpectNear(byMatrix, byQuat, 1e-5f);
            ExpectNear(byMatrix33, byQuat, 1e-5f);
            ExpectNear(byMatrix44, byQuat, 1e-5f);
        }
    // The zero quaternion gives the identity, not NaNs.
    ExpectMatrixNear(Matrix43(Quat(0, 0, 0, 0)), Elements(Matrix43()), 0.0f);
}

TEST(Matrix43Test, ProductOfRotationsComposesQuaternionsInReverse) {
    // The axes differ, so the two turns don't commute and a swapped order would show.
    const Quat a(Vector3(1, 2, 3), 0.7f), b(Vector3(-1, 0, 2), 1.3f);
    // p·M(a)·M(b) turns by a first; as quaternions that is b·a.
    ExpectMatrixNear(Matrix43(a) * Matrix43(b), Elements(Matrix43(b * a)), 1e-6f);
}

// The vector holds the angles in reverse order of use: z is the turn about the x axis, done first,
// then y about y, and x about the z axis last. Swapping components or order gives another matrix.
TEST(Matrix43Test, EulerRows) {
    // p·Rx(1.1)·Ry(−0.7)·Rz(0.3) with right-handed row-vector rotations, multiplied out
    // separately.
    ExpectMatrixNear(Matrix43::FromEuler(Vector3(0.3f, -0.7f, 1.1f)),
                     {0.730681650f, 0.226026321f, 0.644217687f, -0.682535633f, 0.263669453f,
                      0.681632987f, -0.0157935291f, -0.937758243f, 0.346929450f, 0, 0, 0},
                     1e-6f);
    Matrix43 rotated;
    // Starting from the identity, the member with three separate angles must follow the same order
    // as FromEuler.
    rotated.Rotate(0.3f, -0.7f, 1.1f);
    ExpectMatrixNear(rotated, Elements(Matrix43::FromEuler(Vector3(0.3f, -0.7f, 1.1f))), 1e-6f);
}

TEST(Matrix43Test, LookAt) {
    Matrix43 view;
    view.LookAt(Vector3(0, 0, 0), Vector3(0, 0, 5), UnitY);
    // Looking along +z with y up puts -x on the first view axis, so this matrix mirrors: its
    // determinant is -1.
    ExpectMatrixNear(view, {-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, 0.0f);
    // The up vector has length 2 on purpose; it gives a direction only and must not scale the
    // view.
    view.LookAt(Vector3(1, 2, 3), Vector3(1, 2, 10), Vector3(0, 2, 0));
    Vector3 p;
    view.TransformPoint(Vector3(1, 2, 10), p); // the target lies straight ahead
    ExpectNear(p, Vector3(0, 0, 7), 1e-6f);
    view.TransformPoint(Vector3(1, 3, 3), p); // one above the eye is up
    ExpectNear(p, Vector3(0, 1, 0), 1e-6f);
}

TEST(Matrix43Test, LookAtAlongTheUpVectorStaysInvertible) {
    // In these cases the view direction and up are parallel, or one of them is zero, so their
    // cross product vanishes and can't supply the sideways axis. The view must still be a usable
    // frame, whichever axis is chosen instead.
    const struct {
        Vector3 eye, target, up;
    } cases[] = {
        {{0, 0, 0}, {0, 10, 0}, {0, 1, 0}},  // looking straight up
        {{0, 0, 0}, {0, -10, 0}, {0, 1, 0}}, // straight down
        {{2, 2, 2}, {2, 2, 2}, {0, 1, 0}},   // eye on the target
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}},   // no up at all
    };
    for (const auto& c : cases) {
        Matrix43 view;
        view.LookAt(c.eye, c.target, c.up);
        // Only the size of the determinant is checked, because an ordinary view already has -1. A
        // collapsed axis would give 0.
        EXPECT_NEAR(std::fabs(view.Determinant()), 1.0f, 1e-5f);
        Vector3 p;
        view.TransformPoint(c.eye, p);
        // Whatever the orientation, the eye must land on the origin of the view.
        ExpectNear(p, ZeroVector, 1e-5f);
    }
}

TEST(Matrix43Test, ScaleRotateAndTranslate) {
    Matrix43 m;
    m.Scale(Vector3(2, 3, 4));
    Vector3 scale;
    m.GetScale(scale);
    ExpectNear(scale, Vector3(2, 3, 4), 0.0f);
    m.RemoveScale();
    ExpectMatrixNear(m, Elements(Matrix43()), 0.0f);

    Matrix43 turned(UnitX, 0.4f);
    turned.Scale(Vector3(2, 3, 4)); // scale after the rotation: the columns carry it
    // Reading rows instead would be wrong here: after the turn by 0.4 the second row has length
    // sqrt(9 * 0.848 + 16 * 0.152), about 3.17, not 3.
    turned.GetScale(scale);
    ExpectNear(scale, Vector3(2, 3, 4), 1e-6f);
    Matrix43 withZeroColumn = Scaled(Matrix43(), Vector3(0, 1, 1));
    // A column of length zero has no direction to restore. It stays zero rather than becoming NaN
    // through a division by its length.
    withZeroColumn.RemoveScale();
    ExpectMatrixNear(withZeroColumn, {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, 0.0f);

    Matrix43 moved = Translated(Matrix43(), Vector3(1, 2, 3));
    // Moves add up: (1, 2, 3) + (1, 1, 1) = (2, 3, 4).
    moved.Translate(Vector3(1, 1, 1));
    Vector3 t;
    moved.GetTranslation(t);
    ExpectNear(t, Vector3(2, 3, 4), 0.0f);
    moved.ClearTranslation();
    moved.GetTranslation(t);
    ExpectNear(t, ZeroVector, 0.0f);

    Matrix43 r;
    r.Rotate(UnitZ, kPi / 2);
    // The member and the free functions must agree, whether the turn is given as axis and angle or
    // as a quaternion.
    ExpectMatrixNear(r, Elements(Rotated(Matrix43(), Quat(UnitZ, kPi / 2))), 1e-7f);
    ExpectMatrixNear(Rotated(Matrix43(), UnitZ, kPi / 2), Elements(r), 1e-7f);
}

TEST(Matrix43Test, FourVectorProductsAndPlanes) {
    // The Quat values in this test serve as plain four-component vectors and planes, not as
    // rotations.
    Matrix43 m(UnitZ, kPi / 2);
    m.Translate(Vector3(10, 0, 0));
    // As a row: (x, y, z)·R + w·t, w kept.
    ExpectNear(Quat(1, 0, 0, 2) * m, Quat(20, 1, 0, 2), 1e-6f);
    // As a column: (p·row0, p·row1, p·row2, p·t + w).
    ExpectNear(m * Quat(1, 0, 0, 2), Quat(0, -1, 0, 12), 1e-6f);
    // The plane x = 1 moved with the points: turned a quarter about z and moved by (10, 0, 0)
    // it is y = 1.
    Quat plane;
    // A plane is stored as normal and offset, with n·p + w = 0 on it. The move by (10, 0, 0) runs
    // along the turned plane, so the offset stays -1.
    m.TransformPlane(Quat(1, 0, 0, -1), plane);
    ExpectNear(plane, Quat(0, 1, 0, -1), 1e-6f);
}

TEST(Matrix43Test, AdjointOfTheAffineForm) {
    Matrix43 adjoint;
    // The determinant of kA is 25, so the first element is 25 * 0.48 = 12 and the tenth is 25 *
    // -1.48 = -37.
    kA.Adjoint(adjoint);
    // det·inverse
    ExpectMatrixNear(adjoint, {12, -4, 1, 1, 8, -2, -3, 1, 6, -37, 29, -51}, 1e-5f);
}

TEST(Matrix43Test, ConversionsKeepTheSharedElements) {
    const Matrix44 wide(kA);
    // Widening appends the column (0, 0, 0, 1), so narrowing again loses nothing.
    ExpectMatrixNear(wide, {2, 1, 0, 0, 0, 3, 1, 0, 1, 0, 4, 0, 5, -2, 7, 1}, 0.0f);
    ExpectMatrixNear(Matrix43(wide), Elements(kA), 0.0f);
    // The 3x3 form can't hold the translation; on the way back it becomes zero.
    ExpectMatrixNear(Matrix43(Matrix33(kA)), {2, 1, 0, 0, 3, 1, 1, 0, 4, 0, 0, 0}, 0.0f);
    ExpectMatrixNear(Matrix43(Vector3(1, 2, 3)), {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}, 0.0f);
    Matrix43 assigned;
    // Assigning a quaternion replaces the whole matrix with its rotation, leaving no translation.
    assigned = Quat(UnitZ, kPi / 2);
    ExpectMatrixNear(assigned, {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0}, 1e-7f);
    Vector3 p(1, 0, 0);
    p *= assigned;
    ExpectNear(p, UnitY, 1e-7f);
}

TEST(Matrix33Test, ProductInverseAndTransforms) {
    const Matrix33 c(4, -2, 1, 3, 6, -4, 2, 1, 8);
    ExpectMatrixNear(c * c, {12, -19, 20, 22, 26, -53, 27, 10, 62}, 0.0f);
    EXPECT_FLOAT_EQ(c.Determinant(), 263.0f);
    ExpectMatrixNear(Inverse(c),
                     {0.197718631f, 0.0646387833f, 0.00760456274f, -0.121673004f, 0.114068441f,
                      0.072243346f, -0.0342205323f, -0.030418251f, 0.114068441f},
                     1e-7f);
    // The second row is exactly twice the first, so this has no inverse and gives zeros.
    ExpectMatrixNear(Inverse(Matrix33(1, 2, 3, 2, 4, 6, 1, 1, 1)), std::vector<float>(9, 0.0f),
                     0.0f);
    // The vector as a row combines the rows of c, giving 4 + 6 + 6 = 16 first; as a column, below,
    // it is dotted with each row, giving 4 - 4 + 3 = 3.
    ExpectNear(Vector3(1, 2, 3) * c, Vector3(16, 13, 17), 0.0f);
    ExpectNear(c * Vector3(1, 2, 3), Vector3(3, 3, 28), 0.0f);
    // A normal follows the inverse: n·p stays the same for points transformed by c.
    Vector3 normal;
    c.TransformNormal(Vector3(0, 0, 1), normal);
    const Vector3 point(1, 2, 3);
    // Both sides are 3. Transforming the normal like a point would break this, since c is not a
    // rotation.
    EXPECT_NEAR(normal.Dot(point * c), Vector3(0, 0, 1).Dot(point), 1e-5f);
}

TEST(Matrix33Test, RotationsAndEuler) {
    Matrix33 m;
    m.Rotate(UnitZ, kPi / 2);
    ExpectMatrixNear(m, {0, 1, 0, -1, 0, 0, 0, 0, 1}, 1e-7f);
    // Undoes the quarter turn. The Euler check that follows relies on m being back at the
    // identity, because each Rotate adds to what is there.
    m.Rotate(Quat(UnitZ, -kPi / 2));
    ExpectMatrixNear(m, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-7f);
    m.Rotate(Vector3(0.3f, -0.7f, 1.1f));
    ExpectMatrixNear(m,
                     {0.730681650f, 0.226026321f, 0.644217687f, -0.682535633f, 0.263669453f,
                      0.681632987f, -0.0157935291f, -0.937758243f, 0.346929450f},
                     1e-6f);
    ExpectMatrixNear(Rotated(Matrix33(), Vector3(0.3f, -0.7f, 1.1f)),
                     {0.730681650f, 0.226026321f, 0.644217687f, -0.682535633f, 0.263669453f,
                      0.681632987f, -0.0157935291f, -0.937758243f, 0.346929450f},
                     1e-6f);
}

TEST(Matrix33Test, TwoDimensionalAffineForms) {
    // 2D: rotate a quarter turn, scale 2, move by (3, 4).
    const Matrix33 a(0, 2, 7, -2, 0, 7, 3, 4, 7);
    const Matrix33 b(1, 0, 9, 0, 1, 9, 10, 20, 9); // a pure move by (10, 20)
    // The 7s and 9s in the third column must have no effect: the product writes 0, 0, 1 there. The
    // translations add to (3 + 10, 4 + 20).
    ExpectMatrixNear(Multiply2D(a, b), {0, 2, 0, -2, 0, 0, 13, 24, 1}, 0.0f);
    Matrix33 inverse = InvertScaled2D(a);
    // (1, 0) maps to (3, 6) under a; the inverse maps it back.
    const float x = 3, y = 6;
    EXPECT_NEAR(x * inverse.m[0][0] + y * inverse.m[1][0] + inverse.m[2][0], 1.0f, 1e-6f);
    EXPECT_NEAR(x * inverse.m[0][1] + y * inverse.m[1][1] + inverse.m[2][1], 0.0f, 1e-6f);
    // The third column is not part of the 2D transform, and the inverse keeps the input's corner
    // value, 7, instead of writing 1.
    EXPECT_FLOAT_EQ(inverse.m[2][2], 7.0f);
    ExpectMatrixNear(Multiply2D(a, inverse), {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-6f);
}

TEST(Matrix44Test, ProductInverseAndDeterminant) {
    // Nonzero entries in the last column make this a full 4x4 product, which an affine shortcut
    // would get wrong.
    const Matrix44 d(2, 0, 1, 0, 0, 3, 0, 1, 1, 0, -2, 1, 0, 4, 1, 2);
    const Matrix44 e(1, 2, 0, 1, 0, 1, 3, 0, 2, 0, 1, 1, 1, 1, 1, 0);
    ExpectMatrixNear(d * e, {4, 4, 1, 3, 1, 4, 10, 0, -2, 3, -1, -1, 4, 6, 15, 1}, 0.0f);
    Matrix44 c;
    // The free function writes to its third argument and must match the operator.
    MultiplyMatrix4(d, e, c);
    ExpectMatrixNear(c, {4, 4, 1, 3, 1, 4, 10, 0, -2, 3, -1, -1, 4, 6, 15, 1}, 0.0f);
    EXPECT_FLOAT_EQ(d.Determinant(), -16.0f);
    ExpectMatrixNear(Inverse(d),
                     {0.4375f, 0.25f, 0.125f, -0.1875f, 0.0625f, 0.75f, -0.125f, -0.3125f, 0.125f,
                      -0.5f, -0.25f, 0.375f, -0.1875f, -1.25f, 0.375f, 0.9375f},
                     1e-6f);
    const Matrix44 zeroRow(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0);
    ExpectMatrixNear(Inverse(zeroRow), std::vector<float>(16, 0.0f), 0.0f);
    // The inverse of a pure move is the opposite move.
    ExpectMatrixNear(Inverse(Matrix44(Vector3(1, 2, 3))),
                     {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1}, 0.0f);
}

TEST(Matrix44Test, SmallScaleFarFromTheOriginStillInverts) {
    // Scale 0.04 (determinant 6.4e-5) moved a million units away: neither the small
    // determinant nor the long translation row makes it singular.
    Matrix44 m(Vector3(1e6f, -2e6f, 5e5f));
    // Scaling comes after the move, so the stored translation shrinks as well, to (40000, -80000,
    // 20000).
    m.Scale(Vector3(0.04f, 0.04f, 0.04f));
    const Matrix44 inverse = Inverse(m);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(inverse.m[i][i], 25.0f, 1e-4f);
    // Near a million, neighbouring floats are 0.0625 apart, so a tolerance of 1 allows a few
    // rounding steps.
    EXPECT_NEAR(inverse.m[3][0], -1e6f, 1.0f);
    EXPECT_NEAR(inverse.m[3][1], 2e6f, 1.0f);
    EXPECT_NEAR(inverse.m[3][2], -5e5f, 1.0f);
    EXPECT_FLOAT_EQ(inverse.m[3][3], 1.0f);
}

TEST(Matrix44Test, AffineProductsAndTransforms) {
    Matrix44 a(UnitZ, kPi / 2);
    a.Translate(Vector3(1, 2, 3));
    a.m[0][3] = 5; // projective terms that the affine product ignores
    Matrix44 b(Vector3(10, 0, 0));
    b.m[2][3] = 7;
    // The last column comes out as 0, 0, 0, 1 despite the 5 and the 7, and the translation is (1,
    // 2, 3) + (10, 0, 0).
    const Matrix44 product = MultiplyAffine(a, b);
    ExpectMatrixNear(product, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 11, 2, 3, 1}, 1e-7f);

    Matrix44 affine(UnitX, 0.5f);
    affine.Translate(Vector3(1, -2, 3));
    Quat clip;
    affine.TransformHomogeneous(Quat(4, 5, 6, 1), clip);
    Vector3 point;
    affine.TransformPoint(Vector3(4, 5, 6), point);
    // With w = 1 and an affine matrix, the homogeneous transform must agree with TransformPoint
    // and leave w at 1.
    ExpectNear(Vector3(clip.x, clip.y, clip.z), point, 1e-6f);
    EXPECT_FLOAT_EQ(clip.w, 1.0f);
    Quat p(4, 5, 6, 1);
    p *= affine;
    // The operators are held to their named counterparts exactly, not just closely.
    ExpectNear(p, clip, 0.0f);
    ExpectNear(Vector3(4, 5, 6) * affine, point, 0.0f);

    const Matrix44 d(2, 0, 1, 0, 0, 3, 0, 1, 1, 0, -2, 1, 0, 4, 1, 2);
    // The full matrix takes part, last column included: w = 2 * 1 + 3 * 1 + 4 * 2 = 13.
    ExpectNear(Quat(1, 2, 3, 4) * d, Quat(5, 22, -1, 13), 0.0f);
    ExpectNear(d * Quat(1, 2, 3, 4), Quat(5, 10, -1, 19), 0.0f);
    Vector3 direction;
    // A direction ignores the fourth row (0, 4, 1, 2). Adding it, as for a point, would give y =
    // 10 instead of 6.
    d.TransformVector(Vector3(1, 2, 3), direction);
    ExpectNear(direction, Vector3(5, 6, -5), 0.0f);
}

TEST(Matrix44Test, RigidInverseAndPlanes) {
    Matrix44 m(Vector3(1, 2, 3), 0.9f);
    m.Translate(Vector3(4, -5, 6));
    Matrix44 inverse = m;
    inverse.InvertRigid();
    // Multiplying back to the identity tests the rotation and the translation of the inverse
    // together.
    ExpectMatrixNear(inverse * m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1e-5f);
    Matrix44 scaled = m;
    scaled.Scale(Vector3(3, 3, 3));
    ExpectMatrixNear(InvertScaled(scaled) * scaled,
                     {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1e-5f);
    ExpectMatrixNear(InvertRigid(m) * m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1e-5f);

    Matrix44 quarter(UnitZ, kPi / 2);
    quarter.Translate(Vector3(10, 0, 0));
    Quat plane;
    // The same turn, move and plane as in the 4x3 test, so both types must give the same answer.
    quarter.TransformPlane(Quat(1, 0, 0, -1), plane);
    ExpectNear(plane, Quat(0, 1, 0, -1), 1e-6f);
}

TEST(Matrix44Test, ConversionsAndRotations) {
    const Matrix33 r(Quat(UnitX, 0.3f));
    ExpectMatrixNear(Matrix44(r),
                     {r.m[0][0], r.m[0][1], r.m[0][2], 0, r.m[1][0], r.m[1][1], r.m[1][2], 0,
                      r.m[2][0], r.m[2][1], r.m[2][2], 0, 0, 0, 0, 1},
                     0.0f);
    Matrix44 rotated;
    rotated.Rotate(0.3f, -0.7f, 1.1f);
    // Narrowing to 3x3 lets the 4x4 Euler turn be compared with the same nine numbers as the other
    // types.
    ExpectMatrixNear(Matrix33(rotated),
                     {0.730681650f, 0.226026321f, 0.644217687f, -0.682535633f, 0.263669453f,
                      0.681632987f, -0.0157935291f, -0.937758243f, 0.346929450f},
                     1e-6f);
    Matrix44 q;
    q = Quat(UnitZ, kPi / 2);
    ExpectMatrixNear(Rotated(Matrix44(), UnitZ, kPi / 2),
                     {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1e-7f);
    ExpectMatrixNear(q, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1e-7f);
    Matrix44 s(Vector3(1, 2, 3));
    s.Scale(Vector3(2, 3, 4));
    // Scaling after the move also scales the translation: (1 * 2, 2 * 3, 3 * 4) = (2, 6, 12).
    ExpectMatrixNear(s, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 2, 6, 12, 1}, 0.0f);
    Vector3 t;
    s.GetTranslation(t);
    ExpectNear(t, Vector3(2, 6, 12), 0.0f);
}

TEST(MatrixStreamTest, BinaryFormsInStorageOrder) {
    // All elements differ, so a transposed or shuffled storage order would change the bytes.
    const Matrix44 numbered44(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_EQ(BinaryHexOf(Matrix43(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)),
              "0000803f0000004000004040000080400000a0400000c0400000e04000000041"
              "00001041000020410000304100004041");
    EXPECT_EQ(BinaryHexOf(Matrix33(1, 2, 3, 4, 5, 6, 7, 8, 9)),
              "0000803f0000004000004040000080400000a0400000c0400000e04000000041"
              "00001041");
    EXPECT_EQ(BinaryHexOf(numbered44),
              "0000803f0000004000004040000080400000a0400000c0400000e04000000041"
              "000010410000204100003041000040410000504100006041000070410000"
              "8041");
    ExpectMatrixNear(BinaryRoundTrip(Matrix43(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12), Matrix43()),
                     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0.0f);
    std::ostringstream out44;
    Matrix44::WriteBinary(out44, numbered44);
    Matrix44 m44;
    // 60 bytes hold 15 of the 16 floats, one short of a whole matrix.
    std::istringstream short44(out44.str().substr(0, 60));
    EXPECT_FALSE(Matrix44::ReadBinary(short44, m44));
    // A failed read must not leave a half-filled matrix: m44 still has its default, the identity,
    // not the 15 values that were available.
    ExpectMatrixNear(m44, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0.0f);
}

TEST(MatrixStreamTest, TextForms) {
    EXPECT_EQ(TextOf(Matrix43()), "[<1,0,0>,<0,1,0>,<0,0,1>,<0,0,0>]");
    EXPECT_EQ(TextOf(Matrix33()), "[<1,0,0>,<0,1,0>,<0,0,1>]");
    EXPECT_EQ(TextOf(Matrix44()), "[<1,0,0,0>,<0,1,0,0>,<0,0,1,0>,<0,0,0,1>]");

    // Starts from zeros because the default is the identity, which would hide a read that stored
    // nothing.
    Matrix43 m(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    std::istringstream in(TextOf(Matrix43()));
    Matrix43::ReadText(in, m);
    ExpectMatrixNear(m, Elements(Matrix43()), 0.0f);
    std::istringstream numbered("[<1,2,3>,<4,5,6>,<7,8,9>,<10,11,12>] next");
    Matrix43::ReadText(numbered, m);
    ExpectMatrixNear(m, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0.0f);
    std::string rest;
    numbered >> rest;
    // Reading stops at the closing bracket, so the text after it is left for the caller.
    EXPECT_EQ(rest, "next");
    Matrix44 m44(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    std::istringstream in44(TextOf(Matrix44()));
    Matrix44::ReadText(in44, m44);
    ExpectMatrixNear(m44, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0.0f);
    Matrix33 m33(0, 0, 0, 0, 0, 0, 0, 0, 0);
    // The writer puts no space after a comma, but the reader must accept one.
    std::istringstream in33("[<1, 2, 3>, <4, 5, 6>, <7, 8, 9>]");
    Matrix33::ReadText(in33, m33);
    ExpectMatrixNear(m33, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0.0f);
}
