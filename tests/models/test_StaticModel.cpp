// Static models on the recording device: meshes under the vertex limit on both devices,
// two-sided faces, and the opaque, translucent and colour-keyed passes with their states.

#include "ModelTestSupport.h"

#include "common/renderer/Material.h"
#include "common/renderer/Texture.h"
#include "models/StaticModel.h"

#include <bit>
#include <tuple>
#include <vector>

using namespace models_test;
using namespace platform;

namespace {

// n separate triangles, each with its own three positions and attributes.
void MakeTriangles(ModelData& model, int n, Material* material) {
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < 3; ++c) {
            // Triangle i has its corners at (i, 0), (i + 1, 0) and (i, 1).
            model.SetVertexXYZ(3 * i + c, float(i) + (c == 1), float(c == 2), 0);
            // The red value tells which triangle a vertex came from, 10 per triangle, and stays
            // within a byte up to triangle 25.
            model.GetVertexAttributes(3 * i + c)->color = Color(10 * i, 0, 0, 255);
        }
        Face* face = model.GetFace(i);
        face->owner = &model;
        face->SetVertexIndices(3 * i, 3 * i + 1, 3 * i + 2);
        face->SetAttributeIndices(3 * i, 3 * i + 1, 3 * i + 2);
        // Without a material, faces draw in their vertex colour. Since each triangle has its own
        // red value, they may then end up in separate meshes.
        if (material)
            face->SetMaterial(material);
    }
    model.PointOwnersHere();
    model.ComputeBounds();
}

// Adds to the model fixture what these tests need: a restart on another device, a lower vertex
// limit, materials with given alpha and sides, and a look at the render states in force at a
// particular draw call.
class StaticModelTest : public ModelsTest {
protected:
    void Restart(uint8_t flags) {
        gRenderer.ReleaseAll();
        // A failed assertion here leaves only this method, not the test that called it.
        ASSERT_TRUE(StartWindowed(64, 64, flags));
    }
    void SetVertexLimit(uint32_t limit) {
        // Changes the live device record, so the new limit holds for later builds too until it is
        // set back or the device is started again.
        const_cast<DeviceRecord*>(gRenderer.GetCurrentDevice())->mDesc.maxVertexCount = limit;
    }
    Material* MakeMaterial(int alpha, bool twoSided) {
        // The name carries both settings, as in test128one, so two different settings do not ask
        // the renderer for the same material.
        Material* material = gRenderer.GetMaterial(
            ("test" + std::to_string(alpha) + (twoSided ? "two" : "one")).c_str(), false);
        material->mAlpha = alpha;
        material->mTwoSided = twoSided;
        return material;
    }
    // The last value a render state had before the draw call with the given index.
    int64_t StateAtDraw(RenderState state, int draw) const {
        // Stays -1 if the state was not set before that draw. Only calls since the recorder was
        // last cleared are seen, so a state set earlier also gives -1.
        int64_t value = -1;
        int draws = 0;
        for (const DeviceCall& call : mRecorder.Calls()) {
            // The counter moves on only at draw calls, because the kind is tested first; index 0
            // is the first draw.
            if (call.kind == DeviceCallKind::DrawIndexedPrimitive && draws++ == draw)
                return value;
            if (call.kind == DeviceCallKind::SetRenderState && call.state == uint32_t(state))
                value = call.value;
        }
        // The recording holds fewer draws than asked for.
        return -2;
    }
};

TEST_F(StaticModelTest, MeshesStayBelowTheVertexLimitOnBothDevices) {
    for (uint8_t flags : {uint8_t(0), uint8_t(2)}) {
        SCOPED_TRACE(int(flags));
        Restart(flags);
        // Set after Restart, which brings up a new device.
        SetVertexLimit(12);
        ModelData model;
        MakeTriangles(model, 10, MakeMaterial(255, false));
        StaticModel built;
        ASSERT_TRUE(built.Build(&model, nullptr));
        // Three triangles make 9 vertices and a fourth would make 12, which is no longer below the
        // limit. Ten triangles therefore split into 3 + 3 + 3 + 1.
        ASSERT_EQ(built.OpaqueMeshes().size(), 4u);
        uint32_t triangles = 0;
        for (const auto& mesh : built.OpaqueMeshes()) {
            EXPECT_LT(mesh->mVertexCount, 12u);
            triangles += mesh->mTriangleCount;
        }
        EXPECT_EQ(triangles, 10u);
        EXPECT_EQ(built.OpaqueMeshes()[1]->mVertices[0].GetColor(), Color(30, 0, 0, 255))
            << "the second mesh starts at face 3";
        mRecorder.Clear();
        built.Render(0, Model::kAllPasses);
        EXPECT_EQ(mRecorder.Count(DeviceCallKind::DrawIndexedPrimitive), 4);
        EXPECT_TRUE(built.mBuilt);
    }
}

// The software device (flags 2) gets a reversed copy of each triangle, 6 in place of 3; the other
// device gets the 3 as they are. Both draw with culling off.
TEST_F(StaticModelTest, TwoSidedFacesAreDoubledOnlyOnTheSoftwareDevice) {
    struct Case {
        uint8_t flags;
        uint32_t triangles;
    };
    for (const Case& c : {Case{0, 3}, Case{2, 6}}) {
        Restart(c.flags);
        ModelData model;
        MakeTriangles(model, 3, MakeMaterial(255, true));
        StaticModel built;
        built.Build(&model, nullptr);
        ASSERT_EQ(built.OpaqueMeshes().size(), 1u);
        const Direct3DMesh& mesh = *built.OpaqueMeshes()[0];
        EXPECT_EQ(mesh.mTriangleCount, c.triangles);
        if (c.triangles == 6) {
            // The reversed copy swaps the last two corners and reuses the same vertices. The extra
            // parentheses keep the macro from splitting its arguments at the commas in the braces.
            EXPECT_EQ((std::vector<uint16_t>(mesh.mTriangles.begin(), mesh.mTriangles.begin() + 6)),
                      (std::vector<uint16_t>{0, 1, 2, 0, 2, 1}));
        }
        mRecorder.Clear();
        // Differs from the mode used for two-sided faces, so the check after the draw can tell
        // whether it was put back.
        gRenderer.mRenderStates.SetCull(CullCounterClockwise);
        built.Render(0, Model::kAllPasses);
        EXPECT_EQ(StateAtDraw(D3DRENDERSTATE_CULLMODE, 0), D3DCULL_NONE);
        EXPECT_EQ(mRecorder.LastRenderState(D3DRENDERSTATE_CULLMODE), D3DCULL_CCW) << "restored";
    }
}

// Models are drawn with their far sides culled, whatever the caller left (the terrain leaves
// culling off), and the caller's cull mode is back afterwards.
TEST_F(StaticModelTest, ModelsCullTheirFarSidesAndRestoreTheCallersCullMode) {
    const struct Case {
        RenderStateCull caller;
        uint32_t restored;
    } cases[] = {{CullNone, D3DCULL_NONE}, {CullCounterClockwise, D3DCULL_CCW}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.caller));
        ModelData model;
        MakeTriangles(model, 2, MakeMaterial(255, false));
        StaticModel built;
        ASSERT_TRUE(built.Build(&model, nullptr));
        // Set before the recording is cleared, so the last cull mode recorded below must come from
        // Render itself.
        gRenderer.mRenderStates.SetCull(c.caller);
        mRecorder.Clear();
        built.Render(0, Model::kAllPasses);
        EXPECT_EQ(StateAtDraw(D3DRENDERSTATE_CULLMODE, 0), D3DCULL_CW);
        EXPECT_EQ(mRecorder.LastRenderState(D3DRENDERSTATE_CULLMODE), c.restored);
        // The renderer's own copy of the state has to agree with what was sent to the device.
        EXPECT_EQ(gRenderer.mRenderStates.mCull, c.caller);
    }
}

// The four positions are shared but each corner starts with its own attribute, which makes six
// vertices. Giving the second face attributes 1, 4 and 2 on positions 1, 3 and 2 repeats two pairs
// of the first face, so only four remain.
TEST_F(StaticModelTest, SharedPositionsWithOtherAttributesMakeTwoVertices) {
    ModelData model;
    MakeTwoTriangles(model);
    StaticModel built;
    built.Build(&model, nullptr);
    ASSERT_EQ(built.OpaqueMeshes().size(), 1u);
    EXPECT_EQ(built.OpaqueMeshes()[0]->mVertexCount, 6u);
    model.mFaces[1].SetAttributeIndices(1, 4, 2);
    // Building again into the same object replaces its meshes, so index 0 is the new mesh.
    built.Build(&model, nullptr);
    EXPECT_EQ(built.OpaqueMeshes()[0]->mVertexCount, 4u);
}

// Builds share their working lists: a model built after a larger one of more meshes and
// materials, under another limit, comes out as it did before it.
TEST_F(StaticModelTest, AModelBuiltAfterALargerOneComesOutAsBefore) {
    // Reduces a built model to plain values that can be compared: for each mesh its material,
    // triangle list and vertex contents, opaque meshes first.
    const auto meshesOf = [](const StaticModel& built) {
        std::vector<std::tuple<Material*, std::vector<uint16_t>, std::vector<uint32_t>>> meshes;
        for (const auto* list : {&built.OpaqueMeshes(), &built.TranslucentMeshes()})
            for (const auto& mesh : *list) {
                std::vector<uint32_t> words;
                for (const Direct3DLitVertex& v : mesh->mVertices)
                    for (float value : {v.x, v.y, v.z, v.tu, v.tv})
                        words.push_back(std::bit_cast<uint32_t>(value));
                for (const Direct3DLitVertex& v : mesh->mVertices)
                    words.insert(words.end(), {v.color, v.specular, v.reserved});
                meshes.emplace_back(mesh->mMaterial, Triangles(*mesh), std::move(words));
            }
        return meshes;
    };
    ModelData small;
    MakeTriangles(small, 3, MakeMaterial(255, false));
    StaticModel first;
    ASSERT_TRUE(first.Build(&small, nullptr));
    ModelData large;
    MakeTriangles(large, 12, MakeMaterial(255, false));
    // Faces 0, 3, 6 and 9 turn translucent. With fewer than 12 vertices allowed, the 8 opaque
    // triangles need three meshes and the 4 translucent ones two, so the build in between uses
    // more meshes and materials than the small model.
    for (int f = 0; f < 12; f += 3)
        large.mFaces[f].SetMaterial(MakeMaterial(128, false));
    const uint32_t limit = gRenderer.GetCurrentDevice()->mDesc.maxVertexCount;
    SetVertexLimit(12);
    StaticModel between;
    ASSERT_TRUE(between.Build(&large, nullptr));
    ASSERT_GT(between.OpaqueMeshes().size() + between.TranslucentMeshes().size(), 2u);
    // Both builds of the small model have to run under the same limit to be comparable.
    SetVertexLimit(limit);
    StaticModel again;
    ASSERT_TRUE(again.Build(&small, nullptr));
    // Makes sure there is something to compare, as two empty lists would be equal as well.
    ASSERT_EQ(meshesOf(first).size(), 1u);
    EXPECT_EQ(meshesOf(again), meshesOf(first));
}

// A vertex for each (position, attribute) pair, numbered in the order the corners meet them: an
// attribute met again at another position makes another vertex, at the same one it does not.
TEST_F(StaticModelTest, EachPositionAndAttributePairMakesOneVertexInOrderOfFirstUse) {
    struct Case {
        const char* name;
        int attributes[3]; // of the second face, on positions 1, 3 and 2
        std::vector<uint16_t> triangles;
        std::vector<Vector3> positions;
    };
    // In the first case attribute 0 has so far been met only at position 0, so positions 1, 3 and
    // 2 each make a new vertex: 3, 4 and 5. In the second, (1, 1) and (2, 2) are already vertices
    // 1 and 2, and only (3, 0) is new, as vertex 3.
    const Case cases[] = {
        {"one attribute at three positions",
         {0, 0, 0},
         {0, 1, 2, 3, 4, 5},
         {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}},
        {"pairs met again",
         {1, 0, 2},
         {0, 1, 2, 1, 3, 2},
         {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelData model;
        MakeTwoTriangles(model);
        model.mFaces[1].SetAttributeIndices(c.attributes[0], c.attributes[1], c.attributes[2]);
        StaticModel built;
        built.Build(&model, nullptr);
        ASSERT_EQ(built.OpaqueMeshes().size(), 1u);
        const Direct3DMesh& mesh = *built.OpaqueMeshes()[0];
        EXPECT_EQ(Triangles(mesh), c.triangles);
        // Has to stop the test on a mismatch, because the loop indexes the vertices by the
        // expected count.
        ASSERT_EQ(mesh.mVertexCount, c.positions.size());
        for (size_t v = 0; v < c.positions.size(); ++v) {
            EXPECT_EQ(mesh.mVertices[v].x, c.positions[v].x) << v;
            EXPECT_EQ(mesh.mVertices[v].y, c.positions[v].y) << v;
        }
    }
}

// The order comes from the faces, not from when the materials were made: red is created first, but
// face 0 is blue, so the blue mesh leads. Alternating faces are gathered into one mesh per
// material.
TEST_F(StaticModelTest, MaterialsMakeTheirOwnMeshesInOrderOfFirstUse) {
    Material* red = gRenderer.GetColorMaterial(255, 0, 0);
    Material* blue = gRenderer.GetColorMaterial(0, 0, 255);
    ModelData model;
    MakeTriangles(model, 4, nullptr);
    for (int f : {0, 2})
        model.mFaces[f].SetMaterial(blue);
    for (int f : {1, 3})
        model.mFaces[f].SetMaterial(red);
    StaticModel built;
    built.Build(&model, nullptr);
    ASSERT_EQ(built.OpaqueMeshes().size(), 2u);
    EXPECT_EQ(built.OpaqueMeshes()[0]->mMaterial, blue);
    EXPECT_EQ(built.OpaqueMeshes()[1]->mMaterial, red);
    EXPECT_EQ(built.OpaqueMeshes()[1]->mTriangleCount, 2u);

    // A model without faces builds to no meshes and can still be rendered, with no draw calls.
    ModelData empty;
    StaticModel nothing;
    nothing.Build(&empty, nullptr);
    EXPECT_TRUE(nothing.OpaqueMeshes().empty() && nothing.TranslucentMeshes().empty());
    mRecorder.Clear();
    nothing.Render(0, Model::kAllPasses);
    EXPECT_EQ(mRecorder.Count(DeviceCallKind::DrawIndexedPrimitive), 0);
}

TEST_F(StaticModelTest, TranslucentMaterialsDrawBlendedWithoutDepthWritesAfterTheOpaqueOnes) {
    ModelData model;
    MakeTriangles(model, 2, nullptr);
    model.mFaces[0].SetMaterial(MakeMaterial(255, false));
    model.mFaces[1].SetMaterial(MakeMaterial(128, false));
    StaticModel built;
    built.Build(&model, nullptr);
    EXPECT_TRUE(built.mTranslucent);
    ASSERT_EQ(built.TranslucentMeshes().size(), 1u);
    // Attribute 3 is the first corner of the second triangle. Build writes the material's alpha
    // into the source model, so the caller's data is changed by it.
    EXPECT_EQ(model.mAttributes[3].color.GetAlpha(), 128) << "the alpha goes into the model data";
    EXPECT_EQ(built.TranslucentMeshes()[0]->mVertices[0].GetColor().GetAlpha(), 128);

    mRecorder.Clear();
    built.Render(0, Model::kAllPasses);
    ASSERT_EQ(mRecorder.Count(DeviceCallKind::DrawIndexedPrimitive), 2);
    // The state may not have been set at all before the first draw, which reads as -1, so the
    // check only rules out 1.
    EXPECT_EQ(StateAtDraw(D3DRENDERSTATE_ALPHABLENDENABLE, 0) == 1, false) << "opaque first";
    EXPECT_EQ(StateAtDraw(D3DRENDERSTATE_ALPHABLENDENABLE, 1), 1);
    EXPECT_EQ(StateAtDraw(D3DRENDERSTATE_SRCBLEND, 1), D3DBLEND_SRCALPHA);
    EXPECT_EQ(StateAtDraw(D3DRENDERSTATE_DESTBLEND, 1), D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(StateAtDraw(D3DRENDERSTATE_ZWRITEENABLE, 1), 0);
    EXPECT_EQ(mRecorder.LastRenderState(D3DRENDERSTATE_ALPHABLENDENABLE), 0) << "popped";
    EXPECT_EQ(mRecorder.LastRenderState(D3DRENDERSTATE_ZWRITEENABLE), 1);

    // The pass argument is a set of bits: each pass alone draws its one mesh, and 0 draws nothing.
    struct Case {
        uint32_t passes;
        int draws;
    };
    for (const Case& c :
         {Case{Model::kOpaquePass, 1}, Case{Model::kTranslucentPass, 1}, Case{0, 0}}) {
        mRecorder.Clear();
        built.Render(0, c.passes);
        EXPECT_EQ(mRecorder.Count(DeviceCallKind::DrawIndexedPrimitive), c.draws) << c.passes;
    }
}

TEST_F(StaticModelTest, ColourKeyedTexturesTurnKeyingOnForBothPasses) {
    // Declared before the material and the models that refer to it, so it is destroyed after them.
    Texture keyed;
    keyed.mHasColorKey = 1;
    Material material;
    material.Create();
    material.mTexture = &keyed;
    ModelData model;
    MakeTriangles(model, 1, &material);
    StaticModel built;
    built.Build(&model, nullptr);
    EXPECT_TRUE(built.mColorKeyed);
    EXPECT_FALSE(built.mTranslucent);
    mRecorder.Clear();
    built.Render(0, Model::kAllPasses);
    EXPECT_EQ(StateAtDraw(D3DRENDERSTATE_COLORKEYENABLE, 0), 1);
    EXPECT_EQ(mRecorder.LastRenderState(D3DRENDERSTATE_COLORKEYENABLE), 0);
    EXPECT_EQ(gRenderer.mBindTextureWithMaterial, 1) << "the model's textured flag";
    // The texture is a local of this test, so the material lets go of it before either is
    // destroyed.
    material.mTexture = nullptr;
}

TEST_F(StaticModelTest, ColourMaterialsFollowTheFirstCornerAndFlippingTwiceRestores) {
    ModelData model;
    MakeTwoTriangles(model);
    // Attribute 3 is the first corner of the second face. Changing this one corner is enough to
    // give the face another colour material and with it a mesh of its own.
    model.mAttributes[3].color = Color(1, 2, 3, 255);
    StaticModel built;
    built.Build(&model, nullptr);
    ASSERT_EQ(built.OpaqueMeshes().size(), 2u);
    EXPECT_EQ(built.OpaqueMeshes()[1]->mMaterial, gRenderer.GetColorMaterial(1, 2, 3));
    const std::vector<uint16_t> before = Triangles(*built.OpaqueMeshes()[0]);
    built.FlipFaceWinding();
    // Shows that one flip really changes the order; otherwise the second check would also hold for
    // a method that does nothing.
    EXPECT_NE(Triangles(*built.OpaqueMeshes()[0]), before);
    built.FlipFaceWinding();
    EXPECT_EQ(Triangles(*built.OpaqueMeshes()[0]), before);
}

TEST_F(StaticModelTest, AFilterLeavesFacesOut) {
    ModelData model;
    MakeTriangles(model, 4, nullptr);
    for (int f = 0; f < 4; ++f)
        model.mFaces[f].group = f % 2;
    StaticModel built;
    built.Build(&model, [](ModelData*, int32_t group) { return group == 1; });
    // Summed over the meshes, since the faces have no material and differ in colour, and so may
    // not share one.
    uint32_t triangles = 0;
    for (const auto& mesh : built.OpaqueMeshes())
        triangles += mesh->mTriangleCount;
    EXPECT_EQ(triangles, 2u);
}

TEST_F(StaticModelTest, RenderAtScalesTurnsThenMoves) {
    ModelData model;
    MakeTriangles(model, 1, nullptr);
    StaticModel built;
    built.Build(&model, nullptr);
    mRecorder.Clear();
    built.RenderAt(Vector3(5, 6, 7), Quat(Vector3(0, 0, 1), 1.5707964f), Vector3(2, 2, 2));
    // Ends up at the last world transform recorded. It points into the recording, so nothing may
    // be drawn or cleared before the checks below are done.
    const Matrix4* world = nullptr;
    for (const DeviceCall& call : mRecorder.Calls())
        if (call.kind == DeviceCallKind::SetTransform && call.state == D3DTRANSFORMSTATE_WORLD)
            world = &call.matrix;
    ASSERT_NE(world, nullptr);
    // (1, 0, 0) scaled to (2, 0, 0), turned a quarter about z to (0, 2, 0), moved.
    const float x = 1 * world->m[0][0] + world->m[3][0];
    // Points are row vectors and the move sits in row 3, so y is 2 from the turned axis plus 6.
    // Moving before turning would put the point at (-6, 7) instead of (5, 8).
    const float y = 1 * world->m[0][1] + world->m[3][1];
    EXPECT_NEAR(x, 5.0f, 1e-4);
    EXPECT_NEAR(y, 8.0f, 1e-4);
    EXPECT_NEAR(world->m[3][2], 7.0f, 1e-4);
}

TEST_F(StaticModelTest, TheStreamFormReadsBack) {
    ModelData model;
    MakeTriangles(model, 3, gRenderer.GetColorMaterial(9, 9, 9));
    StaticModel built;
    built.Build(&model, nullptr);
    std::stringstream stream;
    ASSERT_TRUE(built.Write(stream));
    StaticModel copy;
    ASSERT_TRUE(copy.Read(stream));
    ASSERT_EQ(copy.OpaqueMeshes().size(), 1u);
    EXPECT_EQ(Triangles(*copy.OpaqueMeshes()[0]), Triangles(*built.OpaqueMeshes()[0]));
    // The same pointer, not just an equal colour: the stream's material resolves to the one the
    // renderer already holds.
    EXPECT_EQ(copy.OpaqueMeshes()[0]->mMaterial, gRenderer.GetColorMaterial(9, 9, 9));
    EXPECT_EQ(copy.mBounds, built.mBounds);
    std::string damaged = stream.str();
    std::stringstream again;
    built.Write(again);
    damaged = again.str();
    // Steps back over the 28 bytes after the last index and the index's own two, to its low byte.
    // Three separate triangles have vertices 0 to 8, so 9 is the first number out of range.
    damaged[damaged.size() - 24 - 4 - 2] = 9; // a triangle index past the vertices
    std::istringstream in(damaged);
    StaticModel refused;
    EXPECT_FALSE(refused.Read(in));
}

// A stream that fails in its second mesh leaves the first, read whole, as it was written.
TEST_F(StaticModelTest, AStreamFailingInAMeshKeepsTheMeshesBeforeIt) {
    Material* red = gRenderer.GetColorMaterial(255, 0, 0);
    Material* blue = gRenderer.GetColorMaterial(0, 0, 255);
    ModelData model;
    MakeTriangles(model, 2, nullptr);
    // Two materials give two meshes, red first, so the damage at the end of the stream falls in
    // the blue one.
    model.mFaces[0].SetMaterial(red);
    model.mFaces[1].SetMaterial(blue);
    StaticModel built;
    built.Build(&model, nullptr);
    ASSERT_EQ(built.OpaqueMeshes().size(), 2u);
    std::stringstream stream;
    ASSERT_TRUE(built.Write(stream));
    std::string damaged = stream.str();
    damaged[damaged.size() - 24 - 4 - 2] = 9; // the last mesh's last index, past its vertices
    std::istringstream in(damaged);
    StaticModel partial;
    EXPECT_FALSE(partial.Read(in));
    // The mesh that failed is not kept half read; only the red one is in the list.
    ASSERT_EQ(partial.OpaqueMeshes().size(), 1u);
    const Direct3DMesh& kept = *partial.OpaqueMeshes()[0];
    const Direct3DMesh& written = *built.OpaqueMeshes()[0];
    EXPECT_EQ(kept.mMaterial, red);
    EXPECT_EQ(Triangles(kept), Triangles(written));
    ASSERT_EQ(kept.mVertices.size(), written.mVertices.size());
    for (std::size_t v = 0; v < kept.mVertices.size(); ++v) {
        EXPECT_EQ(kept.mVertices[v].x, written.mVertices[v].x) << v;
        EXPECT_EQ(kept.mVertices[v].color, written.mVertices[v].color) << v;
    }
}

} // namespace
