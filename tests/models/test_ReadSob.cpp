// SOB files: the three versions of the layout, the material values, and damaged files refused.

#include "ModelTestSupport.h"

#include "common/renderer/Material.h"
#include "models/ReadSob.h"

#include <sstream>

using namespace models_test;

namespace {

// Checks ReadSOB against files built in memory. A SobFile describes a sound model; a test changes
// its fields before Build, or patches the built bytes where the fields cannot express the damage,
// and then reads the result through a string stream. Expected counts come from the default fixture
// of four positions, four attributes, two faces and one group, so changing that fixture changes
// many tests here.
class ReadSobTest : public ModelsTest {
protected:
    static bool Read(const SobFile& file, ModelData& model) {
        std::istringstream in(file.Build().AsString());
        ReadSOB reader;
        return reader.Read(in, &model);
    }
};

TEST_F(ReadSobTest, VersionsZeroOneAndTwoAreRead) {
    // The same model is written in each layout and must come out the same, so the checks do not
    // depend on the version.
    for (int version : {0, 1, 2}) {
        SCOPED_TRACE(version);
        SobFile file;
        file.version = version;
        ModelData model;
        ASSERT_TRUE(Read(file, model));
        EXPECT_EQ(model.mFileName, "fixture");
        EXPECT_EQ(model.mPositions.GetCount(), 4);
        EXPECT_EQ(model.mAttributes.GetCount(), 4);
        ASSERT_EQ(model.mFaces.GetCount(), 2);
        ASSERT_EQ(model.mGroups.GetCount(), 1);
        Group& group = model.mGroups[0];
        EXPECT_EQ(group.name, "body");
        ASSERT_EQ(group.faces.GetCount(), 2);
        EXPECT_EQ(group.faces[1], 1);
        EXPECT_EQ(group.value, 7);
        EXPECT_EQ(group.initialised, 1);
        // Owners are pointers, so they have to be set to the model being filled while it is read.
        EXPECT_EQ(group.owner, &model);
        EXPECT_EQ(model.mFaces[1].vertex[1], 3);
        EXPECT_EQ(model.mFaces[1].owner, &model);
        EXPECT_FLOAT_EQ(model.mAttributes[0].u, 0.25f);
        EXPECT_FLOAT_EQ(model.mAttributes[0].v, 0.75f);
        EXPECT_EQ(model.mAttributes[0].normal, Vector3(0, 0, 1));
    }
}

TEST_F(ReadSobTest, AVersionOneFileWithExtraListsIsMisreadAndRefused) {
    SobFile file;
    file.version = 2;
    Bytes bytes = file.Build();
    // Relabel the model tag as version 1: the group's extra list is then read as its face list.
    const std::string text = bytes.AsString();
    // Steps over the seven letters of the label and one more byte to reach the value.
    const size_t at = text.find("Version") + 8;
    int32_t one = 1;
    // The value may lie at any byte offset, so it is copied in rather than written through an int
    // pointer. The file keeps its length.
    std::memcpy(bytes.data.data() + at, &one, 4);
    std::istringstream in(bytes.AsString());
    ModelData model;
    ReadSOB reader;
    EXPECT_FALSE(reader.Read(in, &model)) << "face 99 of a two-face model";
}

TEST_F(ReadSobTest, MaterialValuesFollowTheRecord) {
    struct Case {
        const char* what;
        float alpha;
        int alphaByte;
    };
    for (const Case& c :
         {Case{"opaque", 1.0f, 255}, Case{"half", 0.5f, 127}, Case{"clear", 0.0f, 0},
          Case{"above one", 1.5f, 255}, Case{"negative", -0.5f, 0}}) {
        SCOPED_TRACE(c.what);
        SobFile file;
        file.materials[0].alpha = c.alpha;
        // 296 is 0x128, whose low byte is 0x28 = 40; clamping would have given 255 instead.
        file.materials[0].ambient[0] = 256 + 40; // only the low byte counts
        file.materials[0].twoSided = 1;
        ModelData model;
        ASSERT_TRUE(Read(file, model));
        ASSERT_EQ(model.mMaterials.GetCount(), 1);
        const Material* material = model.GetMaterial(0);
        EXPECT_EQ(material->mAlpha, c.alphaByte);
        EXPECT_EQ(material->mTwoSided, 1);
        EXPECT_EQ(material->mName, "color200_100_50");
        EXPECT_NEAR(material->mDesc.ambient.r, 40 / 255.0f, 1e-4);
        EXPECT_NEAR(material->mDesc.diffuse.g, 100 / 255.0f, 1e-4);
        EXPECT_NEAR(material->mDesc.diffuse.a, c.alphaByte / 255.0f, 1e-4);
        EXPECT_FLOAT_EQ(material->mDesc.power, 5.0f);
    }
}

// The renderer hands out one material per colour, so writing this record's alpha into it would
// turn other users of that colour translucent. The model gets a separate material under the same
// name, which means the name alone does not tell the two apart.
TEST_F(ReadSobTest, AnUntextuedMaterialLeavesTheSharedColourMaterialAlone) {
    SobFile file;
    file.materials[0].alpha = 0.5f;
    ModelData model;
    ASSERT_TRUE(Read(file, model));
    Material* shared = gRenderer.GetColorMaterial(200, 100, 50);
    EXPECT_NE(model.GetMaterial(0), shared);
    EXPECT_EQ(shared->mAlpha, 255);
    EXPECT_EQ(model.GetMaterial(0)->mName, shared->mName);
}

TEST_F(ReadSobTest, TextureNamesAreLowerCasedAndNoneMeansAColour) {
    struct Case {
        const char* texture;
        const char* name;
        bool textured;
    };
    for (const Case& c :
         {Case{"NONE", "color200_100_50", false}, Case{"null", "color200_100_50", false},
          Case{"", "color200_100_50", false}, Case{"Rock.BMP", "rock.bmp", true}}) {
        SCOPED_TRACE(c.texture);
        SobFile file;
        file.materials[0].texture = c.texture;
        file.materials[0].illumination = 0.25f;
        ModelData model;
        ASSERT_TRUE(Read(file, model));
        const Material* material = model.GetMaterial(0);
        EXPECT_EQ(material->mName, c.name);
        // The record's 0.25 is kept only with a texture; a plain colour material gets 0.
        EXPECT_FLOAT_EQ(material->mIlluminate, c.textured ? 0.25f : 0.0f);
    }
}

// A face's number in the file refers to a record, not to an entry in mMaterials. The two names
// match once lower-cased, so record 1 becomes entry 0 and face 1 is renumbered to follow.
TEST_F(ReadSobTest, TwoRecordsOfOneTextureShareOneEntry) {
    SobFile file;
    file.materials = {SobMaterial{}, SobMaterial{}};
    file.materials[0].texture = "stone.bmp";
    file.materials[1].texture = "STONE.bmp";
    file.faces[1].material = 1;
    ModelData model;
    ASSERT_TRUE(Read(file, model));
    EXPECT_EQ(model.mMaterials.GetCount(), 1);
    EXPECT_EQ(model.mFaces[0].material, 0);
    EXPECT_EQ(model.mFaces[1].material, 0);
}

// Bad face materials are tolerated, unlike bad vertex, attribute or group numbers, and become -1.
// With no face using the file's record, the material list stays empty.
TEST_F(ReadSobTest, AttributeColoursAreClampedAndFaceMaterialsOutOfRangeMeanNone) {
    SobFile file;
    file.colors = {{300, -5, 128}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    file.faces[0].material = 5;
    file.faces[1].material = -1;
    ModelData model;
    ASSERT_TRUE(Read(file, model));
    // 300 is held to 255 and -5 to 0, whereas a material's ambient value keeps its low byte.
    EXPECT_EQ(model.mAttributes[0].color, Color(255, 0, 128, 255));
    EXPECT_EQ(model.mFaces[0].material, -1);
    EXPECT_EQ(model.mFaces[1].material, -1);
    EXPECT_EQ(model.mMaterials.GetCount(), 0);
}

TEST_F(ReadSobTest, DamagedFilesAreRefused) {
    struct Case {
        const char* what;
        void (*damage)(SobFile&);
    };
    // Each case breaks one number in an otherwise sound file. The values past the end are the
    // first invalid ones: vertex 4 of four, group 1 of one, face 2 of two.
    const Case cases[] = {
        {"face vertex out of range", [](SobFile& f) { f.faces[0].v[2] = 4; }},
        {"face attribute negative", [](SobFile& f) { f.faces[0].a[0] = -1; }},
        {"face group out of range", [](SobFile& f) { f.faces[0].group = 1; }},
        {"group face out of range",
         [](SobFile& f) {
             f.groupFaces = {0, 2};
         }},
    };
    for (const Case& c : cases) {
        SobFile file;
        c.damage(file);
        ModelData model;
        EXPECT_FALSE(Read(file, model)) << c.what;
    }
    const std::string good = SobFile{}.Build().AsString();
    // Starts with an empty stream. The loop stops short of the full size, so every piece read is
    // incomplete and has to be refused.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        std::istringstream in(good.substr(0, cut));
        ModelData model;
        ReadSOB reader;
        EXPECT_FALSE(reader.Read(in, &model)) << "cut at " << cut;
    }
    Bytes huge;
    huge.Str("BeginModel").I32(1).I32(8).Str("Header").I32(0).I32(1).I32(7).Str("Geometry");
    // The count promises 268,435,456 elements and the stream ends right after it. The reader must
    // return false, not fail while making room for them.
    huge.I32(0).I32(0).I32(0).Str("x").I32(0x10000000);
    std::istringstream in(huge.AsString());
    ModelData model;
    ReadSOB reader;
    EXPECT_FALSE(reader.Read(in, &model)) << "a count far past the end";
}

TEST_F(ReadSobTest, TheHeaderAndGeometryTagsMustBeTheirTypes) {
    SobFile file;
    Bytes bytes = file.Build();
    std::string text = bytes.AsString();
    for (const char* label : {"Header", "Geometry"}) {
        // Starts again from the sound bytes, so only one tag is wrong at a time.
        Bytes broken = bytes;
        const size_t at = text.find(label) - 8; // the type, before the label's length
        int32_t wrong = 3;
        std::memcpy(broken.data.data() + at, &wrong, 4);
        std::istringstream in(broken.AsString());
        ModelData model;
        ReadSOB reader;
        EXPECT_FALSE(reader.Read(in, &model)) << label;
    }
}

} // namespace
