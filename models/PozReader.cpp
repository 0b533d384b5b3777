/*
 * Turns the token stream of a text model into a ModelData, a DynamicModel and, on request, a tree
 * of bones. ReadPozModel opens the file and hands over to ReadPozStream, which runs Parse and
 * undoes the read when it fails. Parse drives a Parser through the blocks in file order, and the
 * Parser writes its results and running counts straight into the PozReader it refers to. Order
 * matters: materials come before the faces that name them, and vertices before the faces and bone
 * links that index them. The results then wait in the reader until the Take methods hand them
 * over.
 */
#include "models/PozReader.h"

#include "common/math/Matrix43.h"
#include "common/math/Quat.h"
#include "common/renderer/Material.h"
#include "common/renderer/Renderer.h"
#include "foundation/Debugger.h"
#include "foundation/FileFinder.h"
#include "foundation/TokenReader.h"
#include "models/Bone.h"
#include "models/ColorMaterial.h"
#include "models/DynamicModel.h"
#include "models/ModelData.h"
#include "models/ModelDataManager.h"
#include "models/ModelFiles.h"
#include "models/MotionText.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// A token of exactly 255 characters still passes in Name; the bone token in ReadLinkedXform may be
// one longer.
constexpr std::size_t kMaxNameLength = 255;
// Far more than any model holds; keeps the running counts from overflowing.
constexpr int kMaxBlockCount = 1 << 22;

// Compares only as many characters as word has, so "Node" also accepts a token such as "Node1".
bool StartsWith(const char* token, const char* word) {
    return std::strncmp(token, word, std::strlen(word)) == 0;
}

// Colour values 0..1 to a byte: truncated toward zero, clamped.
int ColorByte(float value) {
    const float scaled = value * 255.0f;
    // 0.5 gives 127.5 and so 127. NaN fails both comparisons and gives 0, so the cast only sees
    // values between 0 and 255.
    return scaled >= 255.0f ? 255 : scaled > 0.0f ? int(scaled) : 0;
}

} // namespace

// One read's token stream and the grammar of its blocks; each block returns false on a token
// that does not fit.
class PozReader::Parser {
public:
    Parser(PozReader& reader, std::istream& stream, BoneTable& bones, int modelIndex)
        : mReader(reader), mTokens(stream), mBones(bones), mModelIndex(modelIndex) {}

    // Moves one token on and records whether there was one. Except for ReadVertexAttributes, which
    // reads its own keyword, a method for a single block is entered with its keyword as the
    // current token. It stops on the last brace it consumed, so the caller must call Next before
    // testing what follows.
    bool Next() {
        mHaveToken = mTokens.NextToken();
        return mHaveToken;
    }
    bool HaveToken() const { return mHaveToken; }
    const char* Token() const { return mTokens.GetToken(); }
    // This test and Begins look at mHaveToken first, so after the end of the stream no keyword
    // matches.
    bool Is(const char* word) const { return mHaveToken && std::strcmp(Token(), word) == 0; }
    bool Begins(const char* word) const { return mHaveToken && StartsWith(Token(), word); }
    bool Expect(const char* word) { return Next() && Is(word); }

    bool Integer(int& value) { return Next() && ParseInteger(Token(), value); }
    bool Number(float& value) { return Next() && ParseNumber(Token(), value); }
    bool Numbers(float* values, int count) {
        for (int i = 0; i < count; ++i) {
            if (!Number(values[i]))
                return false;
        }
        return true;
    }
    bool Triple(Vector3& v) { return Number(v.x) && Number(v.y) && Number(v.z); }
    bool Name(String& name) {
        if (!Next() || std::strlen(Token()) > kMaxNameLength)
            return false;
        name = Token();
        return true;
    }
    // Zero is allowed and gives an empty block; a count that is negative or above kMaxBlockCount
    // is refused before it can size anything.
    bool Count(int& count) { return Integer(count) && count >= 0 && count <= kMaxBlockCount; }

    Vector3 Convert(const Vector3& v) const { return ConvertAxes(mReader.mAxisMode, v); }
    Vector3 Scaled(const Vector3& v) const {
        const Vector3& s = mReader.mScale;
        return {v.x * s.x, v.y * s.y, v.z * s.z};
    }

    bool ReadMeshTransform();
    std::unique_ptr<Bone> ReadNode(Bone* parent);
    bool ReadMeshes();
    bool ReadMaterial();
    bool ReadMeshNode();
    bool ReadVertexAttributes();
    bool ReadFaceGroup();
    bool ReadLinkedXform();

private:
    // The target is written only after the closing brace has been read, so a failed read leaves it
    // unchanged.
    bool ReadMatrix43(Matrix43& matrix) {
        float m[12];
        if (!Expect("{") || !Numbers(m, 12) || !Expect("}"))
            return false;
        matrix = Matrix43(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11]);
        return true;
    }

    PozReader& mReader;
    TokenReader mTokens;
    BoneTable& mBones;
    int mModelIndex;
    bool mHaveToken = false;
};

// Only the triple is kept; the other numbers are read to check the shape of the block and step
// past them. The offset is set, not added to, and so becomes the starting point for the
// translations of the mesh nodes.
bool PozReader::Parser::ReadMeshTransform() {
    int unused = 0;
    float numbers[13];
    Vector3 offset;
    if (!Expect("{") || !Integer(unused) || !Triple(offset) || !Integer(unused) ||
        !Numbers(numbers, 4) || !Integer(unused) || !Numbers(numbers, 7) || !Expect("}"))
        return false;
    mReader.mOffset = Convert(offset);
    return true;
}

// A node and its children; it ends on the brace that closes the node.
std::unique_ptr<Bone> PozReader::Parser::ReadNode(Bone* parent) {
    // Each nested node passes this test again, so the bone limit also bounds the depth of the
    // recursion. A stream that ends between child nodes is caught here too, since Begins is then
    // false.
    if (!Begins("Node") || mReader.mBoneCounter >= Bone::kMaxBones) {
        LogLine("*** model skeleton is malformed or holds more than 255 bones");
        return nullptr;
    }
    auto bone = std::make_unique<Bone>();
    Vector3 translation;
    float q[4], unusedNumbers[7];
    int unused = 0;
    if (!Name(bone->mName) || !Expect("{") || !Integer(unused) || !Triple(translation) ||
        !Integer(unused) || !Numbers(q, 4) || !Integer(unused) || !Numbers(unusedNumbers, 7) ||
        !Next())
        return nullptr;
    // Two bones of one name would hide one of them in the table.
    if (mBones.Find(bone->mName) || !mBones.Insert(bone->mName, bone.get())) {
        LogLine("*** model skeleton names a bone twice");
        return nullptr;
    }
    // The table holds a raw pointer while the tree owns the bone, so when a later token fails and
    // the tree is freed, ReadPozStream has to clear the entries. Tracks are numbered in the order
    // the nodes open: the root is 0, its first child 1 and that child's first child 2.
    bone->mTrack = mReader.mBoneCounter++;
    // Conversion comes before scaling, so mScale applies to the converted axes, not to those of
    // the file.
    bone->mPosition = Scaled(Convert(translation));
    // The vector part is converted like a position and then negated while the fourth number is
    // kept, which for a unit quaternion gives the inverse rotation. In axis mode 1, (0.1, 0.2,
    // 0.3, 0.9) becomes (-0.1, 0.2, -0.3, 0.9).
    const Vector3 axis = Convert(Vector3(q[0], q[1], q[2]));
    bone->mRotation = Quat(-axis.x, -axis.y, -axis.z, q[3]);
    if (Begins("Matrix43")) {
        if (!ReadMatrix43(bone->mTransform) || !Next())
            return nullptr;
    }
    // The parent's transform is already combined with its own ancestors, because this step runs
    // before the children are read. Below the loop it would come too late for them.
    if (parent)
        bone->mTransform = bone->mTransform * parent->mTransform;
    while (!Begins("}")) {
        std::unique_ptr<Bone> child = ReadNode(bone.get());
        if (!child || !Next())
            return nullptr;
        bone->AddChild(std::move(child));
    }
    return bone;
}

// Reads one material and appends it to the model, where face groups name it by its position. The
// nine colour numbers are ambient, diffuse and specular, in that order. A material that cannot be
// obtained fails the whole read; leaving it out would shift the indices of those after it.
bool PozReader::Parser::ReadMaterial() {
    String name;
    float colors[9], unused[2], transparency = 0.0f;
    int twoSided = 0;
    if (!Name(name) || !Expect("{") || !Numbers(colors, 9) || !Numbers(unused, 2) ||
        !Number(transparency) || !Integer(twoSided) || !Next())
        return false;
    String texture;
    if (Begins("TextureFileName")) {
        if (!Expect("{") || !Name(texture) || !Expect("}") || !Next())
            return false;
        // With a texture block the diffuse colour becomes 1.0 in each channel, which ColorByte
        // turns into 255, and the three values from the file are dropped.
        colors[3] = colors[4] = colors[5] = 1.0f;
        if (gFileFinder && mReader.mDirectory.Length() > 0)
            gFileFinder->AddPath(mReader.mDirectory);
    }
    if (!Is("}"))
        return false;
    Material* material = nullptr;
    if (texture.Length() > 0 && !(texture == "NULL") && !(texture == "NONE"))
        material = gRenderer.GetMaterial(Filename(texture.GetText()).GetFileName(), true);
    else
        material =
            CopyOfColorMaterial(ColorByte(colors[3]), ColorByte(colors[4]), ColorByte(colors[5]));
    if (!material)
        return false;
    // Alpha is the opposite of transparency: 0.25 gives 0.75 * 255 = 191.25 and so 191. A
    // transparency below 0 clamps to 255, one above 1 to 0.
    const float opacity = (1.0f - transparency) * 255.0f;
    const int alpha = opacity >= 255.0f ? 255 : opacity > 0.0f ? int(opacity) : 0;
    material->SetAmbient(ColorByte(colors[0]), ColorByte(colors[1]), ColorByte(colors[2]), alpha);
    material->SetDiffuse(ColorByte(colors[3]), ColorByte(colors[4]), ColorByte(colors[5]), alpha);
    material->SetSpecular(ColorByte(colors[6]), ColorByte(colors[7]), ColorByte(colors[8]), alpha);
    material->mAlpha = alpha;
    material->mTwoSided = twoSided != 0 ? 1 : 0;
    material->Update();
    mReader.mModel->AddMaterial(material);
    ++mReader.mMaterialCount;
    return true;
}

// Reads a mesh node as far as the end of its vertices; the braces of the node and its mesh stay
// open and are closed in ReadMeshes. Positions go to a local list first, so the model's positions
// and their counts change only once the block is complete.
bool PozReader::Parser::ReadMeshNode() {
    String name;
    Matrix43 matrix;
    int count = 0;
    if (!Name(name) || !Expect("{") || !Expect("Matrix43") || !ReadMatrix43(matrix) ||
        !Expect("Mesh") || !Expect("{") || !Expect("Vertices") || !Expect("{") || !Count(count))
        return false;
    // Only the fourth row of the matrix, its translation, is used. It adds to the running offset:
    // starting from 0, translations of 1 and then 2 along an axis put the second mesh at 3.
    mReader.mOffset += Convert(Vector3(matrix.m[3][0], matrix.m[3][1], matrix.m[3][2]));
    // Makes room for at most 4096 entries and lets the list grow from there, so a large count
    // without the data to match costs little memory. Clearing the list keeps its room.
    std::vector<Vector3> positions(std::size_t(std::min(count, 4096)));
    positions.clear();
    for (int k = 0; k < count; ++k) {
        Vector3 v;
        if (!Triple(v))
            return false;
        positions.push_back(Scaled(Convert(v) + mReader.mOffset));
    }
    if (!Expect("}"))
        return false;
    ModelData& model = *mReader.mModel;
    // The new block starts where the earlier ones ended: with 100 positions before and 20 here, it
    // fills 100 to 119 and the total becomes 120. The count for the mesh lets faces and bone links
    // find that start again.
    const int first = mReader.mPositionCount;
    mReader.mPositionCount += count;
    mReader.mMeshPositionCount = count;
    if (count > 0)
        model.mPositions[mReader.mPositionCount - 1]; // one growth for the whole block
    for (int k = 0; k < count; ++k)
        model.mPositions[first + k] = positions[std::size_t(k)];
    return true;
}

bool PozReader::Parser::ReadVertexAttributes() {
    int count = 0;
    if (!Expect("VertexAttributes") || !Expect("{") || !Count(count))
        return false;
    std::vector<VertexAttributes> records(std::size_t(std::min(count, 4096)));
    records.clear();
    for (int k = 0; k < count; ++k) {
        Vector3 normal;
        float uv[2], rgba[4];
        if (!Triple(normal) || !Numbers(uv, 2) || !Numbers(rgba, 4))
            return false;
        VertexAttributes record;
        // Normals are converted but neither moved nor scaled. The second texture coordinate
        // changes sign, so 0.25 is stored as -0.25, and the fourth colour number gives way to a
        // fixed 255.
        record.normal = Convert(normal);
        record.u = uv[0];
        record.v = -uv[1];
        record.color = Color(uint8_t(ColorByte(rgba[0])), uint8_t(ColorByte(rgba[1])),
                             uint8_t(ColorByte(rgba[2])), 255);
        records.push_back(record);
    }
    if (!Expect("}"))
        return false;
    ModelData& model = *mReader.mModel;
    const int first = mReader.mAttributeCount;
    mReader.mAttributeCount += count;
    mReader.mMeshAttributeCount = count;
    // In a first mesh with a count of 0 the index would be -1, so an empty block touches nothing.
    if (count > 0)
        model.mAttributes[mReader.mAttributeCount - 1];
    for (int k = 0; k < count; ++k)
        model.mAttributes[first + k] = records[std::size_t(k)];
    return true;
}

bool PozReader::Parser::ReadFaceGroup() {
    int material = 0, count = 0;
    if (!Expect("{") || !Integer(material) || !Count(count))
        return false;
    ModelData& model = *mReader.mModel;
    // Faces may only name what this file has given so far.
    if (material < 0 || material >= model.mMaterials.GetCount()) {
        LogLine("*** model face group names a material the file does not have");
        return false;
    }
    // These bases turn indices within the mesh into indices within the model: with 120 positions
    // read, 20 of them in this mesh, p0 is 100 and index 3 becomes 103.
    const int p0 = mReader.mPositionCount - mReader.mMeshPositionCount;
    const int a0 = mReader.mAttributeCount - mReader.mMeshAttributeCount;
    const bool textured = model.GetMaterial(material) && model.GetMaterial(material)->mTexture;
    std::vector<Face> faces;
    for (int k = 0; k < count; ++k) {
        int p[3], a[3];
        for (int c = 0; c < 3; ++c) {
            if (!Integer(p[c]) || !Integer(a[c]))
                return false;
            if (p[c] < 0 || p[c] >= mReader.mMeshPositionCount || a[c] < 0 ||
                a[c] >= mReader.mMeshAttributeCount) {
                LogLine("*** model face names a vertex or attribute its mesh does not have");
                return false;
            }
        }
        Face face;
        // Mode 0 reverses the corners, so 5, 6, 7 becomes 7, 6, 5. Positions and attributes must
        // turn round together, or corners would get each other's normals and texture coordinates.
        if (mReader.mAxisMode == 0) {
            face.SetVertexIndices(p0 + p[2], p0 + p[1], p0 + p[0]);
            face.SetAttributeIndices(a0 + a[2], a0 + a[1], a0 + a[0]);
        } else {
            face.SetVertexIndices(p0 + p[0], p0 + p[1], p0 + p[2]);
            face.SetAttributeIndices(a0 + a[0], a0 + a[1], a0 + a[2]);
        }
        face.material = material;
        face.owner = &model;
        faces.push_back(face);
    }
    if (!Expect("}"))
        return false;
    const int first = mReader.mFaceCount;
    mReader.mFaceCount += count;
    if (count > 0)
        model.mFaces[mReader.mFaceCount - 1];
    for (int k = 0; k < count; ++k) {
        Face& face = model.mFaces[first + k];
        face = faces[std::size_t(k)];
        // A textured face gets a uniform grey in place of the colours from the file. The colour
        // sits in the attribute record, so another face that shares the record changes with it.
        if (textured) {
            for (int c = 0; c < 3; ++c)
                model.mAttributes[face.attribute[c]].color = Color(128, 128, 128, 255);
        }
    }
    return true;
}

// Links the listed vertices to a bone found by name. The group is parsed in full even when the
// table has no such bone, so that the tokens after it still line up.
bool PozReader::Parser::ReadLinkedXform() {
    if (!Expect("{") || !Next())
        return false;
    // The bone token carries one character more than the bone's name.
    std::string name(Token());
    if (name.size() > kMaxNameLength + 1)
        return false;
    if (!name.empty())
        name.pop_back();
    Bone* bone = mBones.Find(String(name.c_str()));
    if (!Expect("VertexGroup") || !Expect("{"))
        return false;
    const int p0 = mReader.mPositionCount - mReader.mMeshPositionCount;
    while (Next() && !Begins("}")) {
        int index = 0;
        if (!ParseInteger(Token(), index))
            return false;
        const long vertex = long(p0) + index;
        // An index that falls outside the positions read so far is passed over and does not fail
        // the file.
        if (bone && vertex >= 0 && vertex < mReader.mPositionCount)
            bone->AddVertex(int(vertex), mModelIndex);
    }
    // The loop ends on the brace of the vertex group or at the end of the stream; only the first
    // case goes on to the brace of the outer block.
    return Begins("}") && Expect("}");
}

// Materials are read in one run before the nodes, because ReadFaceGroup checks its material
// against those already in the model. After the last node, a token that starts no further node
// ends the reading with success.
bool PozReader::Parser::ReadMeshes() {
    while (Begins("Material")) {
        if (!ReadMaterial())
            return false;
        // The result is ignored because the file may end here; the loops then see no token and
        // stop.
        Next();
    }
    while (Begins("Node")) {
        if (!ReadMeshNode() || !ReadVertexAttributes() || !Next())
            return false;
        while (Begins("FaceGroup")) {
            if (!ReadFaceGroup() || !Next())
                return false;
        }
        if (!Is("}") || !Next()) // the brace that closes "Mesh"
            return false;
        while (Begins("LinkedXform")) {
            if (!ReadLinkedXform() || !Next())
                return false;
        }
        if (!Is("}")) // the brace that closes the node
            return false;
        Next();
    }
    return true;
}

// --- PozReader ----------------------------------------------------------------------------

PozReader::PozReader(int axisMode, ModelDataManager* manager)
    : mAxisMode(axisMode), mManager(manager) {}

// Defined here because the header only declares the classes held by unique_ptr, and destroying
// them needs their full definitions.
PozReader::~PozReader() = default;

Vector3 PozReader::ConvertAxes(int axisMode, const Vector3& v) {
    // The same conventions as the motions of these models.
    return ConvertMotionAxes(unsigned(axisMode), v);
}

bool PozReader::ReadPozModel(const String& directory, const Filename& name, BoneTable* boneTable,
                             int modelIndex, int modelCount, bool readSkeleton) {
    if (!boneTable)
        return false;
    const Filename path((directory + name).GetText());
    std::ifstream stream;
    if (!OpenModelFile(stream, path)) {
        LogLine((String("*** cannot open the model file ") + path).GetText());
        return false;
    }
    // ReadMaterial adds this directory to the search path before it asks for a texture, so it must
    // be set before parsing starts.
    mDirectory = directory;
    return ReadPozStream(stream, path, boneTable, modelIndex, modelCount, readSkeleton);
}

bool PozReader::ReadPozStream(std::istream& stream, const Filename& path, BoneTable* boneTable,
                              int modelIndex, int modelCount, bool readSkeleton) {
    if (!boneTable)
        return false;
    // Remembers which slots were in use, so that a failed read can take out its own bones and keep
    // the caller's.
    std::vector<bool> occupied(std::size_t(boneTable->GetSlotCount()));
    for (int slot = 0; slot < boneTable->GetSlotCount(); ++slot)
        occupied[std::size_t(slot)] = boneTable->IsOccupied(slot);
    Parser parser(*this, stream, *boneTable, modelIndex);
    if (Parse(parser, path, modelIndex, modelCount, readSkeleton))
        return true;
    LogLine((String("*** the model file ") + path + " is malformed; it is not loaded").GetText());
    // Nothing of a refused file stays behind, in particular no bone in the caller's table.
    for (int slot = 0; slot < boneTable->GetSlotCount(); ++slot) {
        if (!occupied[std::size_t(slot)])
            boneTable->Remove(slot);
    }
    mDynamicModel.reset();
    mOwnedModel.reset();
    mModel = nullptr;
    // mRoot is cleared only while this reader owns a tree; a root that was set from outside stays.
    if (mReadRoot) {
        mReadRoot.reset();
        mRoot = nullptr;
    }
    return false;
}

bool PozReader::Parse(Parser& parser, const Filename& path, int modelIndex, int modelCount,
                      bool readSkeleton) {
    if (!parser.Next())
        return false;
    if (parser.Begins("MeshTransform") && (!parser.ReadMeshTransform() || !parser.Next()))
        return false;
    if (readSkeleton) {
        if (parser.Begins("Node")) {
            mBoneCounter = 0;
            mReadRoot = parser.ReadNode(nullptr);
            if (!mReadRoot)
                return false;
            mRoot = mReadRoot.get();
            // The links have to exist before ReadLinkedXform adds vertices under modelIndex.
            mRoot->AllocateModelLinks(modelCount);
            parser.Next();
        }
    } else {
        // Skeleton nodes and mesh nodes start with the same keyword, so the skip runs to the first
        // material, which stands between them.
        while (parser.HaveToken() && !parser.Begins("Material"))
            parser.Next();
    }
    mOwnedModel = std::make_unique<ModelData>();
    mModel = mOwnedModel.get();
    mModel->mFileName = path;
    // The counts start over for each file, but mOffset is left alone because ReadMeshTransform may
    // have set it just above.
    mPositionCount = mAttributeCount = mFaceCount = mMaterialCount = 0;
    mMeshPositionCount = mMeshAttributeCount = 0;
    if (!parser.ReadMeshes())
        return false;

    // Merging comes first, so that the drawable model is built from the final attributes.
    mModel->Optimize();
    mDynamicModel = std::make_unique<DynamicModel>();
    mDynamicModel->Build(mModel, nullptr);
    if (mManager) {
        const Filename key = ModelDataManager::NormalizedName(path);
        // If the name is already taken, the new data stays in mOwnedModel. The DynamicModel was
        // built on that data and not on the manager's, so the caller should collect it with
        // TakeUnsharedModel and keep it.
        if (!mManager->Find(key)) {
            mManager->AddIfAbsent(key, mModel);
            mOwnedModel.release(); // the manager's now
        }
    }
    // The address passed lies inside the heap object, so it does not change when TakeDynamicModel
    // moves the pointer to the caller.
    if (mRoot)
        mRoot->Bind(mModel, &mDynamicModel->VertexCopies(), modelIndex);
    return true;
}

std::unique_ptr<DynamicModel> PozReader::TakeDynamicModel() {
    return std::move(mDynamicModel);
}

// Gives up ownership, so a second call returns null. mRoot still points at the tree, which lets a
// later read link its vertices to it as long as the new owner keeps it alive.
std::unique_ptr<Bone> PozReader::TakeRoot() {
    return std::move(mReadRoot);
}

std::unique_ptr<ModelData> PozReader::TakeUnsharedModel() {
    return std::move(mOwnedModel);
}
