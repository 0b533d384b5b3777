#pragma once
// POZ, the text form of skinned models: an optional skeleton of named nodes, the materials,
// then mesh nodes with their vertices, per-corner attributes, face groups and, per bone, the
// vertices that follow it. One read builds a ModelData, merges its duplicate attributes, makes
// the DynamicModel that draws it and, when asked, the bone tree, entered by name in the
// animated model's bone table.

#include "common/math/Vector3.h"
#include "foundation/Filename.h"
#include "foundation/HashTable.h"
#include "foundation/String.h"

#include <iosfwd>
#include <memory>
#include <vector>

class Bone;
class DynamicModel;
class ModelData;
class ModelDataManager;
class TokenReader;

using BoneTable = HashTable<String, Bone*>;

class PozReader {
public:
    // Axis conversion of a triple: 0 gives (-x, z, -y), 1 gives (x, -y, z), others keep it.
    PozReader(int axisMode, ModelDataManager* manager);
    ~PozReader();
    PozReader(const PozReader&) = delete;
    PozReader& operator=(const PozReader&) = delete;

    // Reads directory + name. The model index is the animated model's slot for this file;
    // with readSkeleton the file's skeleton is read, entered into the bone table and given
    // modelCount empty model links; otherwise the file's vertices go to the bones of the
    // root set before the read (when any). False, with a log line, for a file that does not
    // fit the grammar or whose counts and indices do not fit what it holds.
    bool ReadPozModel(const String& directory, const Filename& name, BoneTable* boneTable,
                      int modelIndex, int modelCount, bool readSkeleton);

    // The same from an open stream; path names the model.
    bool ReadPozStream(std::istream& stream, const Filename& path, BoneTable* boneTable,
                       int modelIndex, int modelCount, bool readSkeleton);

    static Vector3 ConvertAxes(int axisMode, const Vector3& v);

    // After a successful read.
    std::unique_ptr<DynamicModel> TakeDynamicModel();
    std::unique_ptr<Bone> TakeRoot(); // the skeleton read from the file, when one was
    // The ModelData, when no manager took it (none set, or one already held the name).
    std::unique_ptr<ModelData> TakeUnsharedModel();
    ModelData* GetModel() const { return mModel; }
    int GetBoneCount() const { return mBoneCounter; }

    Bone* mRoot = nullptr;       // the skeleton the vertices are linked to
    Vector3 mScale{1, 1, 1};     // per axis, for positions and bone translations
    Vector3 mOffset{0, 0, 0};    // running translation added to positions
    int mPositionCount = 0;      // positions read so far in the file
    int mAttributeCount = 0;     // attribute records read so far
    int mFaceCount = 0;          // faces read so far
    int mMaterialCount = 0;      // materials read so far
    int mMeshPositionCount = 0;  // positions of the current mesh node
    int mMeshAttributeCount = 0; // attribute records of the current mesh node

private:
    class Parser;
    friend class Parser;
    bool Parse(Parser& parser, const Filename& path, int modelIndex, int modelCount,
               bool readSkeleton);

    int mAxisMode;
    ModelDataManager* mManager;
    String mDirectory;
    int mBoneCounter = 0;
    ModelData* mModel = nullptr;
    std::unique_ptr<ModelData> mOwnedModel;
    std::unique_ptr<DynamicModel> mDynamicModel;
    std::unique_ptr<Bone> mReadRoot;
};
