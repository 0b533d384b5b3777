// The POZ text model reader: axis modes, offsets, materials, the skeleton and the vertices each
// bone moves, and the files it refuses.

#include "ModelTestSupport.h"

#include "common/renderer/Material.h"
#include "models/Bone.h"
#include "models/DynamicModel.h"
#include "models/ModelDataManager.h"
#include "models/PozReader.h"

#include <gtest/gtest.h>

#include <string>

using namespace models_test;

namespace {

// A two-bone skeleton ("Root" with child "Arm" at (0, 0, 5) in file axes).
const char* const kSkeleton = R"(
Node Root { 0 0 0 0  0 0 0 0 1  0 0 0 0 0 0 0 0
  Node Arm { 0 0 0 5  0 0 0 0 1  0 0 0 0 0 0 0 0
    Matrix43 { 1 0 0 0 1 0 0 0 1 0 0 5 } }
}
)";

// One material: ambient, diffuse, specular, two unused, transparency, two-sided.
std::string MaterialText(const char* name, float transparency, int twoSided,
                         const char* texture = nullptr) {
    std::string text = std::string("Material ") + name + " { 0.1 0.1 0.1  0.5 0.25 1.0  0 0 0  " +
                       "0 0 " + std::to_string(transparency) + " " + std::to_string(twoSided);
    // Without a texture name the whole TextureFileName block is left out, which is a different
    // input from naming NONE or NULL.
    if (texture)
        text += std::string(" TextureFileName { ") + texture + " }";
    return text + " }\n";
}

// A mesh node with a translation, three vertices, three attributes, one face and links.
std::string Mesh(const char* translation, const std::string& vertices, const char* face,
                 const std::string& links, int material = 0) {
    // The translation fills the last three of the matrix's twelve numbers, after an identity
    // rotation. Each attribute is nine numbers: normal, u and v, then a colour with alpha. A face
    // lists pairs of vertex index and attribute index, so "0 0 1 1 3 2" has vertex 3 at its last
    // corner. The links go inside the node, after its mesh.
    return std::string("Node Body { Matrix43 { 1 0 0 0 1 0 0 0 1 ") + translation +
           " }\n Mesh { Vertices { 3 " + vertices +
           " }\n VertexAttributes { 3 0 0 1 0.25 0.75 1 0.5 0 1  0 1 0 0 0 1 1 1 1"
           "  1 0 0 1 1 0 0 0 1 }\n FaceGroup { " +
           std::to_string(material) + " 1 " + face + " } }\n" + links + "}\n";
}

// The nine values all differ, so an exchanged or negated axis shows up in the first vertex alone.
const std::string kVertices = "1 2 3  4 5 6  7 8 9";

// The bone table lasts for the whole test while each Read makes a new reader, so bones left behind
// by one read would be visible to the next. The reader is declared after the table it is given and
// is therefore destroyed before it.
class PozReaderTest : public ModelsTest {
protected:
    // The same file name is used each time, so a second call in one test replaces the earlier
    // text.
    std::string WriteFile(const std::string& text) {
        return mFolder.Write("model.poz", Bytes().Raw(text.data(), text.size()));
    }
    // Reads as level 0 of two, without a model manager. The previous reader is replaced, so
    // anything still needed from it has to be taken out first.
    bool Read(const std::string& text, int axisMode = 1, bool skeleton = false) {
        mReader = std::make_unique<PozReader>(axisMode, nullptr);
        return mReader->ReadPozModel("", WriteFile(text).c_str(), &mBones, 0, 2, skeleton);
    }
    // For use after a successful Read; before the first one there is no reader to ask.
    ModelData& Model() { return *mReader->GetModel(); }

    ScratchFolder mFolder;
    // The last argument is the most bones the table accepts, the limit that the oversized skeleton
    // below exceeds by one.
    BoneTable mBones{String(), nullptr, 255};
    std::unique_ptr<PozReader> mReader;
};

} // namespace

// Mode 1 only negates y. Mode 0 turns (1, 2, 3) into (-1, 3, -2) and reverses the corner order
// from 0, 1, 2 to 2, 1, 0. Normals go through the same change as positions.
TEST_F(PozReaderTest, ConvertsAxesPerMode) {
    struct Case {
        int mode;
        Vector3 position, normal;
        int corners[3];
    } cases[] = {
        {1, {1, -2, 3}, {0, -0, 1}, {0, 1, 2}},
        {0, {-1, 3, -2}, {-0, 1, -0}, {2, 1, 0}}, // faces turn round with the axes
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(
            Read(MaterialText("m", 0, 0) + Mesh("0 0 0", kVertices, "0 0 1 1 2 2", ""), c.mode));
        EXPECT_EQ(Model().mPositions[0], c.position) << c.mode;
        EXPECT_EQ(Model().mAttributes[0].normal, c.normal) << c.mode;
        EXPECT_FLOAT_EQ(Model().mAttributes[0].u, 0.25f);
        // The file's v of 0.75 is negated in both modes.
        EXPECT_FLOAT_EQ(Model().mAttributes[0].v, -0.75f);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Model().mFaces[0].vertex[k], c.corners[k]) << c.mode;
    }
}

TEST_F(PozReaderTest, AccumulatesMeshOffsetsAndScales) {
    const std::string file = MaterialText("m", 0, 0) + Mesh("1 0 0", kVertices, "0 0 1 1 2 2", "") +
                             Mesh("2 0 0", kVertices, "0 0 1 1 2 2", "");
    mReader = std::make_unique<PozReader>(1, nullptr);
    // The scale has to be set between construction and reading, which is why this test does not go
    // through the Read helper.
    mReader->mScale = Vector3(2, 1, 1);
    ASSERT_TRUE(mReader->ReadPozModel("", WriteFile(file).c_str(), &mBones, 0, 1, false));
    EXPECT_EQ(Model().mPositions.GetCount(), 6);
    // Each mesh's translation adds to a running offset, and the mesh applies that offset on top of
    // its own translation before scaling.
    EXPECT_EQ(Model().mPositions[0], Vector3(4, -2, 3)); // (1 + 1) x 2
    EXPECT_EQ(Model().mPositions[3], Vector3(8, -2, 3)); // (1 + 1 + 2) x 2
    // The second mesh's face names its own vertices.
    EXPECT_EQ(Model().mFaces[1].vertex[0], 3);
    ASSERT_TRUE(mReader->TakeDynamicModel());
}

TEST_F(PozReaderTest, ReadsMaterials) {
    ASSERT_TRUE(Read(MaterialText("clear", 0.25f, 1) + MaterialText("solid", 0, 0) +
                     Mesh("0 0 0", kVertices, "0 0 1 1 2 2", "", 1)));
    ASSERT_EQ(Model().mMaterials.GetCount(), 2);
    const Material* clear = Model().GetMaterial(0);
    // Alpha is the opposite of the file's transparency: (1 - 0.25) x 255 = 191.25, cut to 191. A
    // transparency of 0 gives 255.
    EXPECT_EQ(clear->mAlpha, 191);
    EXPECT_EQ(clear->mTwoSided, 1);
    EXPECT_EQ(Model().GetMaterial(1)->mAlpha, 255);
    EXPECT_EQ(Model().mFaces[0].material, 1);
    // Attribute colours: 0..1 to bytes, alpha 255.
    EXPECT_EQ(Model().mAttributes[0].color, Color(255, 127, 0, 255));
}

// Both words mean that there is no texture, so no texture is attached and the vertex colours come
// through as they do for a material without a texture block.
TEST_F(PozReaderTest, NoTextureNamesGiveColourMaterials) {
    for (const char* texture : {"NONE", "NULL"}) {
        ASSERT_TRUE(
            Read(MaterialText("m", 0, 0, texture) + Mesh("0 0 0", kVertices, "0 0 1 1 2 2", "")));
        EXPECT_EQ(Model().GetMaterial(0)->mTexture, nullptr) << texture;
        EXPECT_EQ(Model().mAttributes[0].color, Color(255, 127, 0, 255)) << texture;
    }
}

TEST_F(PozReaderTest, ReadsTheSkeletonAndLinksVertices) {
    // The vertex numbers count within the mesh that holds the links. An index that does not exist
    // is dropped from its group, and a link to an unknown bone is ignored; neither makes the read
    // fail.
    const std::string links = "LinkedXform { Root: VertexGroup { 0 } }\n"
                              "LinkedXform { Arm: VertexGroup { 1 2 9 } }\n" // 9: no such vertex
                              "LinkedXform { Nobody: VertexGroup { 0 1 } }\n";
    ASSERT_TRUE(Read(std::string(kSkeleton) + MaterialText("m", 0, 0) +
                         Mesh("0 0 0", kVertices, "0 0 1 1 2 2", links),
                     1, true));
    // TakeRoot hands over ownership of the tree. The Arm pointer found below belongs to that tree,
    // so root has to stay alive while it is used.
    std::unique_ptr<Bone> root = mReader->TakeRoot();
    ASSERT_TRUE(root);
    EXPECT_EQ(mReader->GetBoneCount(), 2);
    Bone* arm = mBones.Find("Arm");
    ASSERT_EQ(arm, root->GetChild());
    EXPECT_EQ(mBones.Find("Root"), root.get());
    EXPECT_EQ(arm->mTrack, 1);
    EXPECT_EQ(arm->mPosition, Vector3(0, -0.0f, 5));
    // There is one link slot for each of the two levels that Read announces; level 0 is the one
    // filled here.
    ASSERT_EQ(root->mLinks.size(), 2u);
    EXPECT_EQ(root->mLinks[0].vertexIndices, std::vector<int>({0}));
    EXPECT_EQ(arm->mLinks[0].vertexIndices, std::vector<int>({1, 2}));
    // Bound: the offsets are the vertices seen from the arm's origin.
    EXPECT_EQ(arm->mLinks[0].offsets[0], Vector3(4, -5, 1));
    EXPECT_EQ(arm->mLinks[0].modelData, mReader->GetModel());
}

TEST_F(PozReaderTest, SkipsTheSkeletonWhenNotAsked) {
    ASSERT_TRUE(Read(std::string(kSkeleton) + MaterialText("m", 0, 0) +
                     Mesh("0 0 0", kVertices, "0 0 1 1 2 2", "")));
    // The skeleton's nodes are passed over without creating bones, and the mesh after them is
    // still read.
    EXPECT_FALSE(mReader->TakeRoot());
    EXPECT_EQ(mBones.Find("Root"), nullptr);
    EXPECT_EQ(Model().mFaces.GetCount(), 1);
}

TEST_F(PozReaderTest, MaterialsWithoutGeometryRead) {
    // Materials alone make an acceptable file, whereas an empty one is refused below.
    ASSERT_TRUE(Read(MaterialText("m", 0, 0)));
    EXPECT_EQ(Model().mMaterials.GetCount(), 1);
    EXPECT_EQ(Model().mPositions.GetCount(), 0);
}

TEST_F(PozReaderTest, RefusesFilesThatDoNotFit) {
    // Used for the cut case: 150 characters keep the whole material and end inside the vertex
    // list.
    const std::string good = Mesh("0 0 0", kVertices, "0 0 1 1 2 2", "");
    const struct Case {
        const char* why;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"material index beyond the materials",
         MaterialText("m", 0, 0) + Mesh("0 0 0", kVertices, "0 0 1 1 2 2", "", 1)},
        {"face vertex beyond its mesh",
         MaterialText("m", 0, 0) + Mesh("0 0 0", kVertices, "0 0 1 1 3 2", "")},
        {"face attribute beyond its mesh",
         MaterialText("m", 0, 0) + Mesh("0 0 0", kVertices, "0 0 1 1 2 -1", "")},
        {"cut short", (MaterialText("m", 0, 0) + good).substr(0, 150)},
        {"a word for a number",
         MaterialText("m", 0, 0) + Mesh("0 0 0", "1 2 3 4 x 6 7 8 9", "0 0 1 1 2 2", "")},
        {"not a finite number",
         MaterialText("m", 0, 0) + Mesh("0 0 0", "1 2 3 4 nan 6 7 8 9", "0 0 1 1 2 2", "")},
        {"negative count", MaterialText("m", 0, 0) +
                               "Node B { Matrix43 { 1 0 0 0 1 0 0 0 1 0 0 0 } Mesh { "
                               "Vertices { -1 } } }"},
        {"a skeleton naming one bone twice",
         "Node A { 0 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0 0 Node A { 0 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0 0 "
         "} }" +
             MaterialText("m", 0, 0)},
    };
    for (const Case& c : cases) {
        // The skeleton is requested so that the duplicate-bone case is reached. There the first A
        // is valid and only the second is refused, so the first has to be taken out of the table
        // again.
        EXPECT_FALSE(Read(c.text, 1, true)) << c.why;
        // Nothing of the refused file stays in the bone table.
        EXPECT_EQ(mBones.Find("A"), nullptr) << c.why;
    }
}

TEST_F(PozReaderTest, RefusesSkeletonsOverTheTableSize) {
    std::string text;
    // Each node stays open, so the bones form one chain 256 deep; the closing braces come in the
    // second loop. B0 to B255 is one bone more than the table holds.
    for (int b = 0; b < 256; ++b)
        text += "Node B" + std::to_string(b) + " { 0 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0 0\n";
    for (int b = 0; b < 256; ++b)
        text += "} ";
    EXPECT_FALSE(Read(text + MaterialText("m", 0, 0), 1, true));
    EXPECT_TRUE(LogHas("*** model skeleton is malformed or holds more than 255 bones"));
    // B0 fitted in the table before the limit was reached, so its absence shows that the refusal
    // removes the bones already added.
    EXPECT_EQ(mBones.Find("B0"), nullptr);
}

TEST_F(PozReaderTest, HandsTheModelToTheManagerOnce) {
    ModelDataManager manager;
    const std::string path =
        WriteFile(MaterialText("m", 0, 0) + Mesh("0 0 0", kVertices, "0 0 1 1 2 2", ""));
    // Both readers share one manager, declared before them so that it outlives them. Reading the
    // same path twice gives the second reader a model whose name is already registered.
    PozReader first(1, &manager), second(1, &manager);
    ASSERT_TRUE(first.ReadPozModel("", path.c_str(), &mBones, 0, 1, false));
    ASSERT_TRUE(second.ReadPozModel("", path.c_str(), &mBones, 0, 1, false));
    EXPECT_FALSE(first.TakeUnsharedModel()); // the manager holds it
    EXPECT_TRUE(second.TakeUnsharedModel()); // a second copy stays with the caller
    // The lookup uses the normalized form of the path, and the entry is still the first reader's
    // model, not replaced by the second.
    EXPECT_EQ(manager.Find(ModelDataManager::NormalizedName(path.c_str())), first.GetModel());
}

TEST_F(PozReaderTest, MergesEqualAttributesOfOnePositionAfterReading) {
    // Two faces of one material share positions 1 and 2, each with its own equal records.
    const std::string file = MaterialText("m", 0, 0) +
                             "Node Quad { Matrix43 { 1 0 0 0 1 0 0 0 1 0 0 0 }\n"
                             " Mesh { Vertices { 4  0 0 0  1 0 0  0 1 0  1 1 0 }\n"
                             " VertexAttributes { 6"
                             " 0 0 1 0 0 1 1 1 1  0 0 1 0 0 1 1 1 1  0 0 1 0 0 1 1 1 1"
                             "  0 0 1 0 0 1 1 1 1  0 0 1 0 0 1 1 1 1  0 0 1 0 0 1 1 1 1 }\n"
                             " FaceGroup { 0 2  0 0 1 1 2 2  1 3 3 4 2 5 } }\n}\n";
    ASSERT_TRUE(Read(file));
    // The six records are identical, but merging happens only within a position. Positions 1 and 2
    // each had two records and keep one, while 0 and 3 had one each, so four remain rather than
    // one.
    EXPECT_EQ(Model().mAttributes.GetCount(), 4);
    // The second face starts at position 1, the first face's second corner, so its record 3 must
    // now be the same one as record 1. The next check does this for position 2, with records 5 and
    // 2.
    EXPECT_EQ(Model().mFaces[1].attribute[0], Model().mFaces[0].attribute[1]);
    EXPECT_EQ(Model().mFaces[1].attribute[2], Model().mFaces[0].attribute[2]);
}
