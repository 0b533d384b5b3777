// Normals, face bins, degenerate faces and the merging of equal attributes.

#include "ModelTestSupport.h"

#include <cmath>
#include <numbers>

using namespace models_test;

namespace {

using ModelDataNormalsTest = ModelsTest;

// Face A lies in the xy plane; face B shares A's edge on the x axis and is turned about it so
// that the two normals are `degrees` apart.
void MakeHinge(ModelData& model, float degrees) {
    // With B's corners in the order 1, 0, 3 its normal is (0, -sin t, cos t), and A's is (0, 0,
    // 1), so the angle between them is exactly t. At 0 degrees position 3 is (0, -10, 0), in A's
    // plane; at 90 degrees it would be (0, 0, -10).
    const float t = degrees * std::numbers::pi_v<float> / 180.0f;
    model.SetVertexXYZ(0, 0, 0, 0);
    model.SetVertexXYZ(1, 10, 0, 0);
    model.SetVertexXYZ(2, 0, 10, 0);
    model.SetVertexXYZ(3, 0, -10 * std::cos(t), -10 * std::sin(t));
    // Asking for attribute 5 makes the list long enough for all six, which the two faces then
    // refer to.
    model.GetVertexAttributes(5);
    model.GetFace(0)->SetVertexIndices(0, 1, 2);
    model.GetFace(0)->SetAttributeIndices(0, 1, 2);
    // B runs along the shared edge from 1 to 0, against A's direction from 0 to 1. Two faces wound
    // alike must do so; the same direction would turn B's normal round.
    model.GetFace(1)->SetVertexIndices(1, 0, 3);
    model.GetFace(1)->SetAttributeIndices(3, 4, 5);
    model.PointOwnersHere();
    model.ComputeBounds();
}

TEST_F(ModelDataNormalsTest, SharedCornersSmoothUpToSixtyDegrees) {
    struct Case {
        float degrees;
        bool smooth;
    };
    // 59 and 61 degrees enclose the limit closely without resting on rounding at exactly 60.
    for (const Case& c :
         {Case{0.0f, true}, Case{59.0f, true}, Case{61.0f, false}, Case{120.0f, false}}) {
        SCOPED_TRACE(c.degrees);
        ModelData model;
        MakeHinge(model, c.degrees);
        model.Clean();
        const Vector3 a = model.mFaces[0].normal;
        const Vector3 b = model.mFaces[1].normal;
        EXPECT_NEAR(std::acos(a.Dot(b)) * 180.0f / std::numbers::pi_v<float>, c.degrees, 0.01f);
        // A smoothed corner gets the sum of the two face normals brought back to length 1. Past
        // the limit the corner keeps the normal of its own face.
        const Vector3 expected = c.smooth ? Normalized(a + b) : a;
        EXPECT_EQ(model.mAttributes[0].normal, expected) << "shared corner of face A";
        EXPECT_EQ(model.mAttributes[2].normal, a) << "A's own corner";
        EXPECT_EQ(model.mAttributes[5].normal, b) << "B's own corner";
        // Attribute 4 is B's corner on position 0, where A uses attribute 0. The two are separate
        // attributes at one position, so smoothing has to reach both.
        EXPECT_EQ(model.mAttributes[4].normal, c.smooth ? Normalized(a + b) : b);
    }
    // One timing line is logged for each call of Clean, and the loop made four.
    EXPECT_EQ(
        LogLinesStartingWith("\t\tCalculateVertexNormals(): setting vertex normals took ").size(),
        4u);
}

TEST_F(ModelDataNormalsTest, CornersAtTheSamePlaceThroughOtherIndicesNeverSmooth) {
    ModelData model;
    MakeHinge(model, 30.0f);
    model.SetVertexXYZ(4, 0, 0, 0); // a copy of position 0
    // At 30 degrees the corners would smooth if they shared position 0. Face 1 now reaches the
    // same point through index 4, and smoothing goes by index, not by coordinates.
    model.mFaces[1].SetVertexIndices(1, 4, 3);
    model.Clean();
    EXPECT_EQ(model.mAttributes[0].normal, model.mFaces[0].normal);
}

TEST_F(ModelDataNormalsTest, FaceNormalsAndPlanes) {
    ModelData model;
    MakeTwoTriangles(model);
    model.SetVertexXYZ(2, 0, 10, 0);
    for (float z : {0.0f, 5.0f}) {
        for (int p = 0; p < 4; ++p)
            model.mPositions[p].z = z;
        model.CalculateFaceNormals();
        EXPECT_EQ(model.mFaces[0].normal, Vector3(0, 0, 1));
        // The plane satisfies normal · point + planeD = 0, so raising the triangle to z = 5 gives
        // a planeD of -5.
        EXPECT_FLOAT_EQ(model.mFaces[0].planeD, -z);
    }
    // The loop left the other positions at z = 5, so the three points lie on one line. Their cross
    // product has no length and cannot be scaled to 1.
    model.SetVertexXYZ(2, 20, 0, 5); // in line with 0 and 1
    model.CalculateFaceNormals();
    EXPECT_EQ(model.mFaces[0].normal, Vector3(0, 0, 0)) << "a zero normal stays zero";
}

TEST_F(ModelDataNormalsTest, BinsSpreadFacesOverTheBoundsAndAFlatAxisUsesBinZero) {
    ModelData model;
    MakeTwoTriangles(model); // flat in z, 0..10 in x and y
    const std::vector<FaceBinMask> masks = model.BuildFaceBinMasks();
    ASSERT_EQ(masks.size(), 2u);
    // Each axis is cut into 32 bins, one bit for each. A face sets the bits from its lowest to its
    // highest bin, so one that spans the full extent sets all 32.
    EXPECT_EQ(masks[0][0], 0xFFFFFFFFu) << "face 0 spans x from 0 to the maximum";
    EXPECT_EQ(masks[1][0], 0xFFFFFFFFu);
    EXPECT_EQ(masks[0][2], 1u) << "a zero extent puts every face into bin 0";
    model.mBounds = Boundbox();
    const std::vector<FaceBinMask> empty = model.BuildFaceBinMasks();
    EXPECT_EQ(empty[0], (FaceBinMask{1u, 1u, 1u})) << "empty bounds: bin 0 on every axis";
    // The bounds were emptied just above and must be computed again, or the faces would still fall
    // into bin 0.
    model.ComputeBounds();
    model.SetVertexXYZ(0, 10, 10, 0);
    model.SetVertexXYZ(1, 10, 10, 0);
    model.SetVertexXYZ(2, 10, 10, 0);
    model.SetVertexXYZ(3, 0, 0, 0);
    // A coordinate equal to the maximum would land one past the last bin, and a 32-bit mask has no
    // such bit. It is counted in bin 31 instead.
    EXPECT_EQ(model.BuildFaceBinMasks()[0][0], 0x80000000u) << "the maximum falls into bin 31";
}

TEST_F(ModelDataNormalsTest, DegenerateFacesAreRemovedInOrder) {
    struct Case {
        std::vector<std::array<int, 3>> faces;
        std::vector<int> keptFirstCorners;
    };
    // A face is degenerate when any two of its corners use the same position. The cases repeat the
    // first two, the last two, the outer two and all three. Within a case the first corners of the
    // kept faces differ, so they also show the order.
    const Case cases[] = {
        {{{0, 1, 2}, {1, 1, 2}, {3, 1, 2}}, {0, 3}},
        {{{0, 0, 0}, {1, 2, 1}, {2, 3, 3}}, {}},
        {{{2, 1, 0}, {1, 3, 2}}, {2, 1}},
    };
    for (const Case& c : cases) {
        ModelData model;
        MakeTwoTriangles(model);
        // The helper makes two faces, and the list is resized to the number the case needs before
        // their indices are set.
        model.mFaces.SetSize(int(c.faces.size()));
        for (size_t f = 0; f < c.faces.size(); ++f)
            model.mFaces[int(f)].SetVertexIndices(c.faces[f][0], c.faces[f][1], c.faces[f][2]);
        model.RemoveDegenerateFaces();
        ASSERT_EQ(model.mFaces.GetCount(), int(c.keptFirstCorners.size()));
        for (size_t f = 0; f < c.keptFirstCorners.size(); ++f)
            EXPECT_EQ(model.mFaces[int(f)].vertex[0], c.keptFirstCorners[f]);
    }
}

TEST_F(ModelDataNormalsTest, OptimizeMergesEqualCornersOnlyWithinAMaterial) {
    Material* grey = gRenderer.GetColorMaterial(100, 100, 100);
    Material* red = gRenderer.GetColorMaterial(255, 0, 0);
    struct Case {
        const char* what;
        Material* first;
        Material* second;
        Color secondColor; // of face 1's corner 0 (attribute 3)
        float secondU;     // of attribute 3
        int attributes;
    };
    // Six attributes fall to 4 when both corners on the shared edge merge. Another u keeps only
    // its own corner apart, which gives 5. Another colour at corner 0 of a face without a material
    // keeps the whole face apart, as another material does, which gives 6.
    const Case cases[] = {
        {"no materials, same colour", nullptr, nullptr, Color(100, 100, 100, 255), 0.0f, 4},
        {"no materials, other colour", nullptr, nullptr, Color(255, 0, 0, 255), 0.0f, 6},
        {"one material", grey, grey, Color(100, 100, 100, 255), 0.0f, 4},
        {"two materials", grey, red, Color(100, 100, 100, 255), 0.0f, 6},
        {"one material, other u", grey, grey, Color(100, 100, 100, 255), 0.5f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelData model;
        MakeTwoTriangles(model);
        if (c.first)
            model.mFaces[0].SetMaterial(c.first);
        if (c.second)
            model.mFaces[1].SetMaterial(c.second);
        model.mAttributes[3].color = c.secondColor;
        model.mAttributes[3].u = c.secondU;
        model.Optimize();
        EXPECT_EQ(model.mAttributes.GetCount(), c.attributes);
        // Merging shortens the attribute list, so the indices of the faces must have been moved
        // along with it.
        EXPECT_TRUE(model.IndicesAreValid());
        // Face 1 still has a corner on position 2 whose attribute lies where face 0's does
        // exactly when they merged.
        const bool merged = c.attributes < 6;
        EXPECT_EQ(model.mFaces[1].attribute[2] == model.mFaces[0].attribute[2], merged);
    }
}

TEST_F(ModelDataNormalsTest, OptimizeNeverMergesCornersOfOneFace) {
    ModelData model;
    MakeTwoTriangles(model);
    model.mFaces.SetSize(1);
    model.mFaces[0].SetVertexIndices(0, 1, 2);
    // Two corners of the face already name attribute 0, yet nothing may merge within the face. The
    // count stays at 6 even though this face uses only attributes 0 and 1, so attributes without a
    // corner are not dropped.
    model.mFaces[0].SetAttributeIndices(0, 0, 1);
    model.Optimize();
    EXPECT_EQ(model.mAttributes.GetCount(), 6);
}

TEST_F(ModelDataNormalsTest, CopiesPointTheirFacesAtThemselves) {
    ModelData model;
    MakeTwoTriangles(model);
    ModelData copy;
    copy = model;
    // Copying the owner pointers as they are would leave the faces of the copy pointing at the
    // first model, and dangling once that model was gone.
    EXPECT_EQ(copy.mFaces[1].owner, &copy);
    EXPECT_EQ(copy.mFaces.GetCount(), 2);
    EXPECT_EQ(copy.mBounds, model.mBounds);
}

} // namespace
