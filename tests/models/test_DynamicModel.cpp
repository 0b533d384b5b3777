// Dynamic models: copies of shared vertices, per-vertex lighting, self-illumination, colours
// and brightness.

#include "ModelTestSupport.h"

#include "common/renderer/Light.h"
#include "common/renderer/Material.h"
#include "models/DynamicModel.h"

using namespace models_test;

namespace {

// Runs each test against the global renderer, whose gamma and vertex limit decide how a model is
// split into meshes and coloured. A test fills a ModelData, lets DynamicModel::Build make the
// meshes, and then compares three places a colour or position can live: the mesh vertices, the
// copies reached through the attribute and vertex maps, and the attributes of the model data.
// Anything that shapes the meshes, such as the vertex limit or a face's material and indices, has
// to be set before Build. The copies are plain pointers into the mesh vertices, so they show later
// changes without being fetched again.
class DynamicModelTest : public ModelsTest {
protected:
    // The gamma belongs to the global renderer and would outlive the test, changing the brightness
    // that later tests see, so it goes back to the neutral 1 before the base class takes down its
    // own state.
    void TearDown() override {
        gRenderer.SetGamma(1.0f);
        ModelsTest::TearDown();
    }
    // The renderer hands out its device record as const, hence the cast. Build has to come after
    // this call for the limit to affect how faces are shared out among meshes.
    void SetVertexLimit(uint32_t limit) {
        const_cast<DeviceRecord*>(gRenderer.GetCurrentDevice())->mDesc.maxVertexCount = limit;
    }
    // Two faces that share attribute 1 but fall into two meshes under a limit of 6.
    void MakeSharedCorner(ModelData& model) {
        MakeTwoTriangles(model);
        // Face 1 normally uses attributes 3, 4 and 5. Its first corner now takes attribute 1,
        // which face 0 uses too, and attribute 3 is left without a corner.
        model.mFaces[1].SetAttributeIndices(1, 4, 5);
        SetVertexLimit(6);
    }
};

TEST_F(DynamicModelTest, AnAttributeInTwoMeshesHasTwoCopiesThatEndAlike) {
    ModelData model;
    MakeSharedCorner(model);
    DynamicModel dynamic;
    ASSERT_TRUE(dynamic.Build(&model, nullptr));
    ASSERT_EQ(dynamic.OpaqueMeshes().size(), 2u);
    ASSERT_EQ(dynamic.AttributeCopies()[1].size(), 2u);
    EXPECT_EQ(dynamic.VertexCopies()[1].size(), 2u);
    EXPECT_EQ(dynamic.mDynamic, 1u);
    EXPECT_EQ(dynamic.mModelData, &model);

    // The light points down the z axis, against triangles that face up it, so it reaches them head
    // on. Its three channels differ, so a mixed-up channel would show in the comparison with the
    // stored colour.
    DirectionalLight light(Vector3(0, 0, -1), 200, 100, 50);
    dynamic.ClearLighting();
    dynamic.ApplyLight(&light, true);
    // The two copies are compared only after this step, which carries the colour of an attribute
    // to its copies in other meshes.
    dynamic.PropagateColors();
    const Direct3DLitVertex* first = dynamic.AttributeCopies()[1][0];
    const Direct3DLitVertex* second = dynamic.AttributeCopies()[1][1];
    EXPECT_EQ(first->color, second->color);
    EXPECT_NE(first->GetColor(), Color(0, 0, 0, 255)) << "the light reached it";
    EXPECT_EQ(model.mAttributes[1].color, first->GetColor()) << "stored";

    // Taken by value because first points at the live vertex, which ClearLighting turns black two
    // lines on. The last check needs the old colour to show that neither clearing nor the pass
    // without storing touched the model data.
    const Color lit = first->GetColor();
    dynamic.ClearLighting();
    EXPECT_EQ(first->GetColor(), Color(0, 0, 0, 255));
    dynamic.ApplyLightNoStore(&light);
    EXPECT_EQ(first->GetColor(), Color(0, 0, 0, 255)) << "flag 0: a directional light adds nothing";
    EXPECT_EQ(model.mAttributes[1].color, lit) << "not stored";
}

// The meshes of both passes lie in one block of vertices, in the order they were made, and
// every copy the maps give is the vertex made from that position.
TEST_F(DynamicModelTest, TheMeshesShareOneBlockAndTheCopiesPointIntoIt) {
    ModelData model;
    MakeTwoTriangles(model);
    Material* clear = gRenderer.GetMaterial("half clear", false);
    // An alpha below 255 sends face 0 to the translucent pass while face 1 stays opaque, so the
    // two passes get one mesh each.
    clear->mAlpha = 128;
    model.mFaces[0].SetMaterial(clear);
    model.mFaces[1].SetMaterial(gRenderer.GetColorMaterial(9, 9, 9));
    DynamicModel dynamic;
    ASSERT_TRUE(dynamic.Build(&model, nullptr));
    ASSERT_EQ(dynamic.TranslucentMeshes().size(), 1u);
    ASSERT_EQ(dynamic.OpaqueMeshes().size(), 1u);
    const Direct3DMesh& made = *dynamic.TranslucentMeshes()[0]; // face 0 comes first
    const Direct3DMesh& next = *dynamic.OpaqueMeshes()[0];
    ASSERT_EQ(made.mVertices.size(), 3u);
    // The end of the first mesh is the start of the second: with three vertices in the first, the
    // second begins at element 3 of the block. The triangle indices follow the same rule.
    EXPECT_EQ(next.mVertices.data(), made.mVertices.data() + made.mVertices.size());
    EXPECT_EQ(next.mTriangles.data(), made.mTriangles.data() + made.mTriangles.size());

    // The range is half open. The vertex one past the end of the first mesh is already the first
    // vertex of the next, so including it would credit a copy to the wrong mesh.
    const auto inMesh = [](const Direct3DMesh& mesh, const Direct3DLitVertex* vertex) {
        return vertex >= mesh.mVertices.data() &&
               vertex < mesh.mVertices.data() + mesh.mVertices.size();
    };
    ASSERT_EQ(dynamic.VertexCopies().size(), 4u);
    // Positions 1 and 2 lie on the edge both faces share and get a vertex in each mesh; positions
    // 0 and 3 belong to one face each.
    const std::size_t expectedCopies[] = {1, 2, 2, 1};
    for (std::size_t v = 0; v < 4; ++v) {
        ASSERT_EQ(dynamic.VertexCopies()[v].size(), expectedCopies[v]) << v;
        for (const Direct3DLitVertex* copy : dynamic.VertexCopies()[v]) {
            EXPECT_TRUE(inMesh(made, copy) || inMesh(next, copy)) << v;
            EXPECT_EQ(copy->x, model.mPositions[int(v)].x) << v;
            EXPECT_EQ(copy->y, model.mPositions[int(v)].y) << v;
        }
    }
    EXPECT_TRUE(inMesh(made, dynamic.VertexCopies()[1][0])) << "copies in the order made";
    EXPECT_TRUE(inMesh(next, dynamic.VertexCopies()[1][1]));
    // Attributes 0 to 2 are the corners of face 0 and 3 to 5 those of face 1, in corner order.
    // Attribute 4, for example, must lead to vertex 1 of the second mesh.
    for (std::size_t a = 0; a < 6; ++a)
        EXPECT_EQ(dynamic.AttributeCopies()[a][0],
                  a < 3 ? &made.mVertices[a] : &next.mVertices[a - 3])
            << a;
}

TEST_F(DynamicModelTest, EachAttributeIsLitOncePerPass) {
    ModelData model;
    MakeTwoTriangles(model);
    model.mFaces[1].SetAttributeIndices(1, 4, 2); // attributes 1 and 2 used by both faces
    DynamicModel dynamic;
    dynamic.Build(&model, nullptr);
    AmbientLight ambient(Color(40, 40, 40, 255));
    dynamic.ClearLighting();
    dynamic.ApplyLight(&ambient, true);
    // Attribute 0 belongs to face 0 alone and serves as the measure. If the light were added once
    // per face, attribute 1 would gain 40 twice and end brighter than it.
    EXPECT_EQ(model.mAttributes[1].color, model.mAttributes[0].color) << "not lit twice";
}

TEST_F(DynamicModelTest, SelfIlluminationGivesGreyWhateverTheLight) {
    struct Case {
        float illumination;
        int grey;
    };
    // Half of 255 is 127.5, which is cut to 127, and three times 255 is held at 255.
    for (const Case& c : {Case{0.5f, 127}, Case{1.0f, 255}, Case{3.0f, 255}}) {
        ModelData model;
        MakeTwoTriangles(model);
        // The last two cases share the name "glow255", so the illumination is set on each round
        // and not left to what an earlier round put there.
        Material* glow = gRenderer.GetMaterial(("glow" + std::to_string(c.grey)).c_str(), false);
        glow->mIlluminate = c.illumination;
        model.mFaces[0].SetMaterial(glow);
        model.mFaces[1].SetMaterial(glow);
        DynamicModel dynamic;
        dynamic.Build(&model, nullptr);
        // A pure red light would pull the channels apart if it counted, so equal channels show
        // that the illumination replaces it.
        DirectionalLight light(Vector3(0, 0, -1), 255, 0, 0);
        dynamic.ClearLighting();
        dynamic.ApplyLight(&light, true);
        EXPECT_EQ(model.mAttributes[0].color, Color(c.grey, c.grey, c.grey, 255)) << c.illumination;
    }
}

TEST_F(DynamicModelTest, BrightnessMapsColoursThroughTheTableUnlessNeutral) {
    ModelData model;
    MakeTwoTriangles(model);
    for (int a = 0; a < 6; ++a)
        model.mAttributes[a].color = Color(64, 128, 255, 200);
    DynamicModel dynamic;
    dynamic.Build(&model, nullptr);
    dynamic.ApplyBrightness();
    // With the gamma still at 1 the colours must come through untouched.
    EXPECT_EQ(dynamic.AttributeCopies()[0][0]->GetColor(), Color(64, 128, 255, 200));
    gRenderer.SetGamma(2.0f);
    dynamic.ApplyBrightness();
    // Red and green are looked up in the renderer's own ramp, so the test does not depend on the
    // curve's formula. Blue at 255 stays at the top, and alpha 200 is carried over without a
    // lookup.
    const Color once(gRenderer.mGammaRamp[64], gRenderer.mGammaRamp[128], 255, 200);
    EXPECT_EQ(dynamic.AttributeCopies()[0][0]->GetColor(), once);
    EXPECT_EQ(model.mAttributes[0].color, once);
    EXPECT_GT(once.GetRed(), 64);
    // The mapped colour is stored back, so a second call starts from it and red becomes
    // ramp[ramp[64]]. Callers that want the brightness once must call it once for each fresh set
    // of colours.
    dynamic.ApplyBrightness();
    EXPECT_EQ(dynamic.AttributeCopies()[0][0]->GetColor().GetRed(),
              gRenderer.mGammaRamp[once.GetRed()])
        << "twice applies the table twice";
}

TEST_F(DynamicModelTest, SetColourReachesBothTheVerticesAndTheModelData) {
    ModelData model;
    MakeSharedCorner(model);
    DynamicModel dynamic;
    dynamic.Build(&model, nullptr);
    dynamic.SetColor(Color(1, 2, 3, 4));
    for (const auto& mesh : dynamic.OpaqueMeshes())
        for (const Direct3DLitVertex& v : mesh->mVertices)
            EXPECT_EQ(v.GetColor(), Color(1, 2, 3, 4));
    // Attribute 5 is used by face 1 only, so this also shows that the colour got past the first
    // mesh.
    EXPECT_EQ(model.mAttributes[5].color, Color(1, 2, 3, 4));
}

TEST_F(DynamicModelTest, SyncingCopiesFollowsTheFirstAndBoundsFollowTheVertices) {
    ModelData model;
    MakeSharedCorner(model);
    DynamicModel dynamic;
    dynamic.Build(&model, nullptr);
    Direct3DLitVertex* first = dynamic.VertexCopies()[1][0];
    Direct3DLitVertex* second = dynamic.VertexCopies()[1][1];
    // Only the first copy is moved. Syncing goes one way, from the first copy to the others, so a
    // change made to a later copy alone would not spread.
    first->SetPosition(50, 60, 70);
    first->SetTexCoords(0.5f, 0.25f);
    dynamic.SyncSharedVertices();
    EXPECT_FLOAT_EQ(second->x, 50.0f);
    EXPECT_FLOAT_EQ(second->tu, 0.5f);
    dynamic.ComputeBounds();
    // The other vertices stay within 10 in x and y and at 0 in z, so the moved corner alone sets
    // the maximum. The positions in the model data were not changed, which shows the bounds come
    // from the mesh vertices.
    EXPECT_EQ(dynamic.mBounds.GetMax(), Vector3(50, 60, 70));
}

TEST_F(DynamicModelTest, SetMaterialReachesTheMeshesAndTheFaces) {
    ModelData model;
    MakeTwoTriangles(model);
    DynamicModel dynamic;
    dynamic.Build(&model, nullptr);
    Material* red = gRenderer.GetColorMaterial(255, 0, 0);
    dynamic.SetMaterial(red);
    EXPECT_EQ(dynamic.OpaqueMeshes()[0]->mMaterial, red);
    EXPECT_EQ(model.mFaces[1].GetMaterial(), red);
    // The model's material list is left with the new material as its one entry, although two faces
    // refer to it.
    EXPECT_EQ(model.mMaterials.GetCount(), 1);
}

TEST_F(DynamicModelTest, NormalsAreDrawnOneBarPerAttribute) {
    ModelData model;
    MakeTwoTriangles(model);
    DynamicModel dynamic;
    dynamic.Build(&model, nullptr);
    // Forgets the device calls made so far, so that the count below covers DrawNormals alone.
    mRecorder.Clear();
    dynamic.DrawNormals(Vector3(0, 0, 0), Quat(), 0, 0);
    // Six bars, each a yellow and a red mesh.
    EXPECT_EQ(mRecorder.Count(platform::DeviceCallKind::DrawIndexedPrimitive), 12);
}

} // namespace
