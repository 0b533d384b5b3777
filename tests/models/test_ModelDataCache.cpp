// The cache form of model data: its exact bytes, the version check, and damaged caches refused.

#include "ModelTestSupport.h"

#include "common/renderer/Material.h"

#include <sstream>

using namespace models_test;

namespace {

// Builds one small model whose fields are all known, writes it to a string, and then compares,
// rereads or damages those bytes. The byte offsets in the damage test follow from the sizes of
// this very model, so a change to MakeModel, such as a longer name or another vertex, shifts them
// and the expected bytes too.
class ModelDataCacheTest : public ModelsTest {
protected:
    // One triangle of colour 10, 20, 30 in group "top".
    void MakeModel(ModelData& model) {
        model.mFileName = "box";
        model.SetVertexXYZ(0, 0, 0, 0);
        model.SetVertexXYZ(1, 1, 0, 0);
        model.SetVertexXYZ(2, 0, 2, 0);
        for (int a = 0; a < 3; ++a) {
            VertexAttributes* attributes = model.GetVertexAttributes(a);
            attributes->u = float(a);
            attributes->v = 0.5f;
            attributes->normal = Vector3(0, 0, 1);
            attributes->color = Color(10, 20, 30, 255);
        }
        Face* face = model.GetFace(0);
        face->SetVertexIndices(0, 1, 2);
        face->SetAttributeIndices(0, 1, 2);
        face->owner = &model;
        face->group = 0;
        face->SetMaterial(gRenderer.GetColorMaterial(10, 20, 30));
        // The group holds a list of one face, face 0, and that face names group 0 in turn.
        Group& group = model.mGroups[0];
        group.Init("top", 1);
        group.faces[0] = 0;
        group.value = 9;
        model.PointOwnersHere();
        model.ComputeBounds();
        // Copied by value, so this has to follow ComputeBounds. The bounds run from (0, 0, 0) to
        // (1, 2, 0), and the centre set next is their midpoint.
        group.bounds = model.mBounds;
        group.centre = Vector3(0.5f, 1.0f, 0.0f);
    }

    static std::string Written(const ModelData& model) {
        std::ostringstream out;
        EXPECT_TRUE(model.Write(out));
        return out.str();
    }
};

TEST_F(ModelDataCacheTest, TheCacheFormIsExactToTheByte) {
    ModelData model;
    MakeModel(model);
    Bytes expected;
    // As a float 2.1 is 0x40066666, stored with its lowest byte first.
    expected.U8(0x66).U8(0x66).U8(0x06).U8(0x40); // 2.1
    // A string is written as a four-byte length followed by its characters and a closing zero, so
    // "box" takes 8 bytes.
    expected.Str("box");
    expected.F32(0).F32(0).F32(0).F32(1).F32(2).F32(0);
    expected.I32(1).Str("color10_20_30");
    expected.U8(10).U8(20).U8(30).U8(255); // diffuse
    expected.U8(0).U8(0).U8(0).U8(0);      // ambient
    expected.F32(0.0f).I32(255).U8(0);
    // The face count, then eight integers for the one face: three vertex indices, three attribute
    // indices, the material index and the group index.
    expected.I32(1).I32(0).I32(1).I32(2).I32(0).I32(1).I32(2).I32(0).I32(0);
    expected.I32(3).F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).F32(0).F32(2).F32(0);
    expected.I32(3);
    // Each attribute takes 36 bytes: u, v and the normal as five floats, then the colour as four
    // integers, unlike the material's colours, which take one byte per channel.
    for (int a = 0; a < 3; ++a)
        expected.F32(float(a)).F32(0.5f).F32(0).F32(0).F32(1).I32(10).I32(20).I32(30).I32(255);
    // The name keeps the buffer of "unnamed": strings are written with their slack.
    expected.I32(1).I32(1).U16(0).U8(1).I32(8).Raw("top\0\0\0\0", 8);
    expected.F32(0.5f).F32(1).F32(0);
    expected.F32(0).F32(0).F32(0).F32(1).F32(2).F32(0).I32(9);
    EXPECT_EQ(Written(model), expected.AsString());
}

TEST_F(ModelDataCacheTest, ReadingTheCacheGivesTheModelBackWithItsNormals) {
    ModelData model;
    MakeModel(model);
    std::istringstream in(Written(model));
    ModelData copy;
    ASSERT_TRUE(copy.Read(in));
    // Writing the copy again compares all the stored fields at once. What the form does not hold,
    // the owners and the face normals, needs the separate checks below.
    EXPECT_EQ(Written(copy), Written(model));
    EXPECT_EQ(copy.mFaces[0].owner, &copy);
    EXPECT_EQ(copy.mFaces[0].normal, Vector3(0, 0, 1)) << "recomputed, not stored";
    EXPECT_EQ(copy.mGroups[0].owner, &copy);
}

TEST_F(ModelDataCacheTest, OnlyVersionTwoPointOneIsRead) {
    ModelData model;
    MakeModel(model);
    // 2.1000001f is the next float above 2.1f, so the version has to match exactly and not within
    // a tolerance.
    for (float version : {2.0f, 2.1000001f, 0.0f, 3.0f}) {
        std::string bytes = Written(model);
        std::memcpy(bytes.data(), &version, 4);
        std::istringstream in(bytes);
        ModelData copy;
        EXPECT_FALSE(copy.Read(in)) << version;
    }
}

// Each case damages one field of the cache at a byte offset.
TEST_F(ModelDataCacheTest, ADamagedCacheIsRefused) {
    ModelData model;
    MakeModel(model);
    const std::string good = Written(model);
    // The version, the name "box" and the two corners of the bounds come before the material
    // count, which puts it at byte 36.
    const size_t materials = 4 + 8 + 24;
    // After the count come 18 bytes for the name "color10_20_30" and 17 for the rest of the
    // material, so the face count is at byte 75.
    const size_t faces = materials + 4 + 18 + 17;
    const size_t firstFace = faces + 4;
    const size_t positions = firstFace + 32;
    const size_t attributes = positions + 4 + 36;
    const size_t groups = attributes + 4 + 3 * 36;
    struct Case {
        const char* what;
        size_t offset;
        int32_t value;
    };
    // The index cases mostly use the first value out of range: with three positions 3 is already
    // too large, and with one material or group so is 1. The count cases must exceed the bytes
    // that remain: five attributes need 180 bytes where 171 follow the count, while four would
    // still fit.
    for (const Case& c : {Case{"material count past the end", materials, 1000000},
                          Case{"face count past the end", faces, 0x7FFFFFFF},
                          Case{"face vertex out of range", firstFace, 3},
                          Case{"face vertex negative", firstFace + 4, -1},
                          Case{"face attribute out of range", firstFace + 12, 7},
                          Case{"face material out of range", firstFace + 24, 1},
                          Case{"face group out of range", firstFace + 28, 1},
                          Case{"position count past the end", positions, 100},
                          Case{"attribute count past the end", attributes, 5},
                          Case{"group count past the end", groups, 2},
                          Case{"group list longer than 65535", groups + 4, 70000}}) {
        std::string bytes = good;
        std::memcpy(bytes.data() + c.offset, &c.value, 4);
        std::istringstream in(bytes);
        ModelData copy;
        EXPECT_FALSE(copy.Read(in)) << c.what;
    }
    // The cuts fall inside the version, inside the material count, inside the face, and one byte
    // before the end, where the group's last value is incomplete.
    for (size_t cut : {size_t(3), materials + 2, firstFace + 10, good.size() - 1}) {
        std::istringstream in(good.substr(0, cut));
        ModelData copy;
        EXPECT_FALSE(copy.Read(in)) << "cut at " << cut;
    }
}

TEST_F(ModelDataCacheTest, TheBoxHasEightCornersSixNormalsAndTwelveOutwardFaces) {
    ModelData box;
    CreateBoxModelData(2.0f, 4.0f, 6.0f, &box);
    EXPECT_EQ(box.mPositions.GetCount(), 8);
    EXPECT_EQ(box.mAttributes.GetCount(), 6);
    EXPECT_EQ(box.mFaces.GetCount(), 12);
    // The sizes are full widths about the origin, and the second and third change places: 2, 4, 6
    // gives half widths of 1 in x, 3 in y and 2 in z.
    EXPECT_EQ(box.mBounds.GetMax(), Vector3(1, 3, 2));
    for (int f = 0; f < 12; ++f) {
        const Face& face = box.mFaces[f];
        // The face normal follows from the order of the corners and the corner normal is stored,
        // so their equality shows that the winding agrees with the stored direction.
        EXPECT_EQ(face.normal, face.GetCornerNormal(0)) << f;
        EXPECT_EQ(face.GetCornerAttributes(0).color, Color(100, 100, 100, 255));
    }
}

} // namespace
