// 3DS files: corner order of plain and mirrored objects, material groups, the warning for an
// object without materials, and damaged chunks.

#include "ModelTestSupport.h"

#include "common/renderer/Material.h"
#include "models/Read3ds.h"

using namespace models_test;

namespace {

// Builds small 3DS files in memory, writes them to a scratch folder and checks what Read3ds makes
// of them. An ObjectSpec holds what a test varies; Object turns it into an object chunk,
// ColorMaterial makes material blocks, and File wraps them as a whole file for Load. The expected
// numbers rest on the four vertices, two faces and mapping pairs fixed in Object, so a change
// there shifts the expectations too. Group names must match a material block's name unless a test
// wants that link to fail.
struct ObjectSpec {
    std::string name = "tri";
    bool mirrored = false;
    bool mapped = true;
    uint16_t firstCorner = 0; // corner a of file face 0
    std::vector<std::pair<std::string, std::vector<uint16_t>>> groups{{"red", {0, 1}}};
};

// Two triangles over four vertices; file faces (0, 1, 2) and (1, 3, 2).
Bytes Object(const ObjectSpec& spec) {
    Bytes vertices;
    vertices.U16(4);
    for (float v : {0.f, 0.f, 0.f, 10.f, 0.f, 0.f, 0.f, 10.f, 0.f, 10.f, 10.f, 0.f})
        vertices.F32(v);
    Bytes faces;
    // Each face is three corners and a fourth word. Only corner a of face 0 varies, so a test can
    // point it past the vertices while the rest stays valid.
    faces.U16(2).U16(spec.firstCorner).U16(1).U16(2).U16(7).U16(1).U16(3).U16(2).U16(7);
    for (const auto& [name, list] : spec.groups) {
        Bytes group;
        group.Text(name).U16(uint16_t(list.size()));
        for (uint16_t f : list)
            group.U16(f);
        faces.Append(Chunk(0x4130, group));
    }
    // One 32-bit word per face, so this has to grow with the face list.
    faces.Append(Chunk(0x4150, Bytes().U32(0).U32(0)));
    Bytes axes;
    // Reversing the x axis gives the axes a determinant of -1, which is what makes the object
    // mirrored; its vertices stay the same.
    const float x = spec.mirrored ? -1.0f : 1.0f;
    for (float v : {x, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 5.f, 0.f})
        axes.F32(v);
    Bytes mesh = Chunks({Chunk(0x4110, vertices), Chunk(0x4160, axes), Chunk(0x4120, faces)});
    // One (u, v) pair per vertex, equal to its x and y divided by 10: vertex 1 at (10, 0) gets (1,
    // 0).
    if (spec.mapped) {
        Bytes map;
        map.U16(4);
        for (float v : {0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 1.f})
            map.F32(v);
        mesh.Append(Chunk(0x4140, map));
    }
    return Chunk(0x4000, Bytes().Text(spec.name).Append(Chunk(0x4100, mesh)));
}

Bytes ColorMaterial(const std::string& name, uint8_t r, uint8_t g, uint8_t b) {
    return Chunk(0xAFFF, Chunks({Chunk(0xA000, Bytes().Text(name)),
                                 Chunk(0xA020, Chunk(0x0011, Bytes().U8(r).U8(g).U8(b)))}));
}

Bytes File(const Bytes& editorBody) {
    return Chunk(0x4D4D, Chunks({Chunk(0x0002, Bytes().U32(3)), Chunk(0x3D3D, editorBody)}));
}

class Read3dsTest : public ModelsTest {
protected:
    // Uses a new reader for each load, so no reader state carries over between the cases of a
    // test.
    bool Load(const Bytes& file, ModelData& model) {
        const std::string path = mFolder.Write("model.3ds", file);
        Read3ds reader;
        return reader.Read(path.c_str(), &model);
    }
    ScratchFolder mFolder;
};

// Vertices and attributes swap together, so a corner keeps its own mapping. Plain: corner 0 is
// vertex 0 with attribute 1; mirrored: corner 0 is vertex 1 with attribute 0.
TEST_F(Read3dsTest, PlainAndMirroredObjectsTakeOppositeCornerOrders) {
    struct Case {
        bool mirrored;
        int vertices[3];
        int attributes[3];
    };
    // File face 0 is (a, b, c) = (0, 1, 2), stored as (b, a, c).
    for (const Case& c : {Case{false, {0, 1, 2}, {1, 0, 2}}, Case{true, {1, 0, 2}, {0, 1, 2}}}) {
        SCOPED_TRACE(c.mirrored);
        ObjectSpec spec;
        spec.mirrored = c.mirrored;
        ModelData model;
        ASSERT_TRUE(Load(File(Chunks({ColorMaterial("red", 255, 0, 0), Object(spec)})), model));
        ASSERT_EQ(model.mFaces.GetCount(), 2);
        const Face& face = model.mFaces[0];
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(face.vertex[k], c.vertices[k]);
            EXPECT_EQ(face.attribute[k], c.attributes[k]);
        }
        // Attribute t0 carries the mapping of stored corner 0, which is file vertex b = 1.
        EXPECT_FLOAT_EQ(model.mAttributes[0].u, 1.0f);
        EXPECT_FLOAT_EQ(model.mAttributes[0].v, -0.0f);
        // Stored corner 2 is file vertex c = 2, whose mapping is (0, 1).
        EXPECT_FLOAT_EQ(model.mAttributes[2].v, -1.0f) << "v is negated";
    }
}

// Nothing is shared: two objects of 4 vertices give 8 positions, and 2 objects x 2 faces x 3
// corners give 12 attributes. The second object takes faces 0 and 1, which leaves 2 and 3 to the
// first.
TEST_F(Read3dsTest, ObjectsBecomeGroupsInReverseFileOrderWithoutSharing) {
    ObjectSpec first, second;
    first.name = "first";
    second.name = "second";
    second.mapped = false;
    ModelData model;
    ASSERT_TRUE(Load(File(Chunks({ColorMaterial("red", 255, 0, 0), Object(first), Object(second)})),
                     model));
    ASSERT_EQ(model.mGroups.GetCount(), 2);
    EXPECT_EQ(model.mGroups[0].name, "second");
    EXPECT_EQ(model.mGroups[1].name, "first");
    EXPECT_EQ(model.mPositions.GetCount(), 8);
    EXPECT_EQ(model.mAttributes.GetCount(), 12);
    EXPECT_EQ(model.mGroups[1].faces[0], 2);
    EXPECT_EQ(model.mFaces[2].group, 1);
    // The midpoint of vertices spanning 0 to 10 in x and y. The axes' origin of (0, 5, 0) would
    // show up here if it were added to the positions or taken from them.
    EXPECT_EQ(model.mGroups[0].centre, Vector3(5, 5, 0));
    EXPECT_FLOAT_EQ(model.mAttributes[0].u, 0.0f) << "no mapping: (0, 0)";
    EXPECT_EQ(model.mFileName, mFolder.Path("model.3ds").c_str());
}

// Face 1 is listed by red and then by blue and stays red; face 0 is listed by blue alone. The last
// group checks that an empty list under an unknown name does no harm.
TEST_F(Read3dsTest, MaterialGroupsSetTheFacesMaterialsAndTheFirstGroupWins) {
    ObjectSpec spec;
    spec.groups = {{"red", {1}}, {"blue", {0, 1}}, {"nothing", {}}};
    ModelData model;
    ASSERT_TRUE(Load(File(Chunks({ColorMaterial("red", 255, 0, 0), ColorMaterial("blue", 0, 0, 255),
                                  ColorMaterial("blue", 0, 255, 0), Object(spec)})),
                     model));
    EXPECT_EQ(model.mFaces[0].GetMaterial(), gRenderer.GetColorMaterial(0, 255, 0))
        << "the block read last wins among namesakes";
    EXPECT_EQ(model.mFaces[1].GetMaterial(), gRenderer.GetColorMaterial(255, 0, 0));
}

// A named but unknown material still takes a list entry, a null one, while face 1, which is in no
// group, keeps index -1.
TEST_F(Read3dsTest, AGroupNamingNoMaterialDrawsInTheVertexColour) {
    ObjectSpec spec;
    spec.groups = {{"missing", {0}}};
    ModelData model;
    ASSERT_TRUE(Load(File(Object(spec)), model));
    EXPECT_EQ(model.mMaterials.GetCount(), 1);
    EXPECT_EQ(model.GetMaterial(0), nullptr);
    EXPECT_EQ(model.mFaces[0].GetMaterial(), gRenderer.GetColorMaterial(100, 100, 100));
    EXPECT_EQ(model.mFaces[1].material, -1);
}

// The skipped object leaves no positions behind either: 4 remain instead of 8, and the read still
// succeeds.
TEST_F(Read3dsTest, AnObjectWithoutMaterialsIsLeftOutWithAWarning) {
    ObjectSpec bare;
    bare.name = "bare";
    bare.groups = {};
    ObjectSpec kept;
    ModelData model;
    ASSERT_TRUE(
        Load(File(Chunks({ColorMaterial("red", 255, 0, 0), Object(bare), Object(kept)})), model));
    EXPECT_TRUE(LogHas("**** WARNING!  Object bare has no materials!"));
    EXPECT_EQ(model.mGroups.GetCount(), 1);
    EXPECT_EQ(model.mPositions.GetCount(), 4);
}

// The block's own name, red, only links it to the object's group; the resulting material is called
// after the texture, in lower case.
TEST_F(Read3dsTest, TexturedMaterialsAreNamedByTheirTextureFile) {
    Bytes map = Chunks({Chunk(0x0030, Bytes().U16(100)), Chunk(0xA300, Bytes().Text("Bark.bmp"))});
    Bytes material = Chunk(
        0xAFFF, Chunks({Chunk(0xA000, Bytes().Text("red")),
                        Chunk(0xA040, Chunk(0x0031, Bytes().F32(0.5f))), Chunk(0xA200, map)}));
    ModelData model;
    ASSERT_TRUE(Load(File(Chunks({material, Object(ObjectSpec{})})), model));
    EXPECT_EQ(model.mFaces[0].GetMaterial()->mName, "bark.bmp");
}

TEST_F(Read3dsTest, AFloatColourIsReadAsFloats) {
    Bytes material = Chunk(
        0xAFFF, Chunks({Chunk(0xA000, Bytes().Text("red")),
                        Chunk(0xA020, Chunk(0x0010, Bytes().F32(1.0f).F32(0.5f).F32(0.0f)))}));
    ModelData model;
    ASSERT_TRUE(Load(File(Chunks({material, Object(ObjectSpec{})})), model));
    // 0.5 x 255 = 127.5, cut down to 127 rather than rounded up.
    EXPECT_EQ(model.mFaces[0].GetMaterial(), gRenderer.GetColorMaterial(255, 127, 0));
}

// Two outcomes count as handled: Read returns false, or it stops early and returns true. In both,
// the table's cases must leave no faces in the model.
TEST_F(Read3dsTest, DamagedFilesAreRefusedOrEndTheRead) {
    Bytes good = File(Chunks({ColorMaterial("red", 255, 0, 0), Object(ObjectSpec{})}));
    struct Case {
        const char* what;
        Bytes file;
        bool read;
    };
    ObjectSpec badGroup;
    badGroup.groups = {{"red", {0, 5}}};
    Bytes longName =
        Chunk(0xAFFF,
              Chunks({Chunk(0xA000, Bytes().Text("red")),
                      Chunk(0xA200, Chunk(0xA300, Bytes().Text("a_very_long_texture_name.bmp")))}));
    // The inner chunk claims a length of 2, less than the 6 bytes its id and length take up, so
    // the length cannot be used to find the next chunk.
    Bytes shortChunk = Chunk(0x4D4D, Bytes().U16(0x3D3D).U32(2).U32(0));
    Bytes notMain = Chunk(0x1234, Bytes().U32(0));
    const Case cases[] = {
        {"material-group face out of range",
         File(Chunks({ColorMaterial("red", 255, 0, 0), Object(badGroup)})), false},
        {"texture name longer than its field", File(Chunks({longName, Object(ObjectSpec{})})),
         false},
        {"a chunk shorter than its header", shortChunk, true},
        {"not a main chunk", notMain, true},
    };
    for (const Case& c : cases) {
        ModelData model;
        EXPECT_EQ(Load(c.file, model), c.read) << c.what;
        EXPECT_EQ(model.mFaces.GetCount(), 0) << c.what;
    }
    ObjectSpec outOfRange;
    outOfRange.firstCorner = 9; // of four vertices
    ModelData model;
    EXPECT_FALSE(Load(File(Chunks({ColorMaterial("red", 255, 0, 0), Object(outOfRange)})), model));
    // Every cut of a good file reads without harm.
    for (size_t cut = 0; cut < good.data.size(); cut += 5) {
        Bytes part;
        part.Raw(good.data.data(), cut);
        ModelData partial;
        // The result is ignored because a cut may fall where either answer is right; what must
        // hold is that the indices left in the model are valid.
        Load(part, partial);
        EXPECT_TRUE(partial.IndicesAreValid()) << cut;
    }
}

TEST_F(Read3dsTest, AMissingFileIsLogged) {
    ModelData model;
    // Calls the reader directly, since Load would create the file first.
    Read3ds reader;
    EXPECT_FALSE(reader.Read("nowhere\\missing.3ds", &model));
    EXPECT_TRUE(LogHas("READ3DS: Cannot find file nowhere\\missing.3ds"));
}

} // namespace
