#pragma once
// The animated visual of one game object: its level-of-detail models, skinned by one shared
// skeleton that plays the motion table's motions. The skeleton and each model are read from
// their caches beside the model files (SKL for the bone tree, CRP for a model's links and
// geometry) when those are not older than the POZ text, and otherwise from the text, after
// which the caches are written.

#include "common/math/Quat.h"
#include "common/math/Vector3.h"
#include "foundation/Filename.h"
#include "foundation/HashTable.h"
#include "foundation/String.h"
#include "models/Bone.h"

#include <cstdint>
#include <memory>
#include <vector>

class DynamicModel;
class ModelData;
class ModelDataManager;
class MotionData;
struct MotionClock;

class AnimatedModel {
public:
    using BoneTable = HashTable<String, Bone*>;
    using MotionHashTable = HashTable<String, MotionData*>;

    static constexpr float kDefaultSecondsPerFrame = 0.033333f;

    AnimatedModel();
    // With a bone table of boneSlots (a model whose skeleton is known, such as a clone, needs
    // no room for the largest one).
    explicit AnimatedModel(int boneSlots);
    ~AnimatedModel();
    AnimatedModel(const AnimatedModel&) = delete;
    AnimatedModel& operator=(const AnimatedModel&) = delete;

    // A new model of the same files: the skeleton and its links copied, the levels built anew
    // from the same shared geometry, nothing playing. Null when some geometry is this model's
    // own (it cannot be shared) or there is no skeleton.
    std::unique_ptr<AnimatedModel> Clone() const;

    // Room for count models; refused when models are already reserved.
    bool ReserveModels(int count);
    void ResetTimeStep();
    // The skeleton from the SKL cache of the file; false when there is none to use.
    bool LoadSkeleton(const String& directory, const Filename& file);
    bool LoadModel(const String& directory, const Filename& file, int index);
    bool LoadModelFromCache(const String& directory, const Filename& file, int index);
    bool LoadModelFromPoz(const String& directory, const Filename& file, int index,
                          bool buildSkeleton);
    bool LoadMotion(const String& directory, const String& motion, const String& key);

    bool SetBoneScale(const Vector3& scale, const String& boneName, bool subtree);
    bool SetBoneRotation(const String& boneName, const Quat& rotation, float weight);
    void PlayMotion(const String& motion, bool loop, int frames, const String& boneName,
                    float offset);
    void PlayMotionOnce(const String& motion, bool loop, bool lock, int frames,
                        const String& boneName, float offset, bool noRestart);
    // The same on the root, for a motion already found in the model's motions: no name is
    // looked up.
    void PlayFoundMotionOnce(const MotionData* motion, bool loop, bool noRestart);
    // Advances and poses the skeleton at the owner's clock (seconds).
    void Animate(float time);
    // The same, but the pose (when posing) is left to its first reader, who calls SettlePose:
    // updates that nobody reads in between pose nothing, and the reader gets, bit for bit, the
    // pose Animate would have left.
    void AnimateDeferred(float time);
    void SettlePose();
    // The root's motion clock, when an unposed update would change nothing else (a lone motion
    // on the root, nothing queued, no bone below playing, not posing); false otherwise. The
    // skeleton must not be used again until the clock is handed back.
    bool LendRootClock(MotionClock& clock) const;
    void ReturnRootClock(const MotionClock& clock);
    int GetMotionLength(const String& boneName) const;
    float GetMotionTime(const String& boneName) const;

    // Makes model index current (setting mModelChanged when it changes); false outside.
    bool SelectModel(int index);
    DynamicModel* GetModel(int index) const;
    DynamicModel* GetCurrentModel() const { return GetModel(mCurrentModel); }
    Bone* FindBone(const String& name) const;
    Bone* GetRoot() const { return mRoot.get(); }

    std::int32_t mModelCount = 0;
    std::vector<std::unique_ptr<DynamicModel>> mModels;
    std::int32_t mCurrentModel = -1;
    std::uint8_t mModelChanged = 0;
    std::uint8_t mBonesChanged = 0;
    BoneTable mBones;
    std::uint32_t mBoneCount = 0; // also the number of rotation tracks of every motion
    Vector3 mImportScale{1, 1, 1};
    std::uint32_t mAxisMode = 1;
    MotionHashTable* mMotions = nullptr; // the motion table's, not owned
    float mSecondsPerFrame = kDefaultSecondsPerFrame;
    float mFramesPerSecond = 1.0f / kDefaultSecondsPerFrame;
    std::uint8_t mScaleEnabled = 0;
    Vector3 mScale{1, 1, 1};
    std::uint8_t mStepMode = 0;
    std::uint8_t mForward = 1;
    std::uint8_t mSkin = 1;
    std::uint8_t mEvaluate = 1;
    float mDefaultSecondsPerFrame = kDefaultSecondsPerFrame;
    float mDefaultFramesPerSecond = 1.0f / kDefaultSecondsPerFrame;
    ModelDataManager* mModelDataManager = nullptr; // the motion table's, not owned

private:
    // A pose left to its reader: the sources its update kept and how it was to be posed.
    struct WaitingPose {
        bool waiting = false;
        int model = -1;
        bool skin = false;
        bool scaled = false;
        Vector3 scale{1, 1, 1};
        std::vector<BoneSource> kept;
    };
    void Pose(const WaitingPose& pose);
    // Whether posing `pose` writes every bone and vertex `before` wrote, whatever they held.
    bool Overwrites(const WaitingPose& pose, const WaitingPose& before) const;
    int HighestTrack() const;

    Bone* BoneOrRoot(const String& boneName) const;
    const MotionData* FindMotion(const String& name) const;
    void EnterBones(Bone* root);
    void ClearLinks(int index);
    void WriteCaches(const String& directory, const Filename& file, int index,
                     bool withSkeleton) const;

    std::unique_ptr<Bone> mRoot;
    WaitingPose mWaiting;
    WaitingPose mSpare; // the next update's, kept apart while the waiting pose may still count
    mutable int mHighestTrack = kUnknownTrack;
    static constexpr int kUnknownTrack = -2;
    // Geometry no manager holds: read with no manager, or a second copy of a held file.
    std::vector<std::unique_ptr<ModelData>> mOwnedData;
};
