/*
 * Loads a skeleton and the models hung on it, plays motions on its bones, and poses them at once
 * or later. LoadModel tries the SKL and CRP caches first and falls back to the POZ source, which
 * then rewrites them; ReserveModels has to come before, as it sets the number of model slots.
 * Animate evaluates directly, while AnimateDeferred only records what each pose needs in mWaiting,
 * for SettlePose to work out. Code that changes how bones are posed must settle the waiting pose
 * first. The bones point into the models' vertex copies, which ties the lifetimes of the two
 * together.
 */
#include "models/AnimatedModel.h"

#include "models/Bone.h"
#include "models/DynamicModel.h"
#include "models/ModelData.h"
#include "models/ModelDataManager.h"
#include "models/ModelFiles.h"
#include "models/MotionClock.h"
#include "models/MotionData.h"
#include "models/MotionFiles.h"
#include "models/PozReader.h"

#include <algorithm>
#include <climits>
#include <fstream>

namespace {

// The default size of the bone table, and the upper limit for a clone's.
constexpr int kBoneSlots = 255;

// The file beside the model file, with another extension.
Filename Beside(const String& directory, const Filename& file, const char* extension) {
    Filename name((directory + file).GetText());
    name.SetExtension(extension);
    return name;
}

// A cache is used when it exists and is not older than its source (when that exists).
bool CacheIsFresh(const Filename& cache, const Filename& source) {
    return cache.Exists() && !(source.Exists() && cache.IsOlderThan(source));
}

// Visits the given bone, its later siblings and their descendants, each parent before its
// children. The visitor must not delete the bone, whose child and next links are read afterwards.
template <class Visit>
void ForEachBone(Bone* bone, const Visit& visit) {
    for (; bone; bone = bone->GetNext()) {
        visit(*bone);
        ForEachBone(bone->GetChild(), visit);
    }
}

} // namespace

AnimatedModel::AnimatedModel() : AnimatedModel(kBoneSlots) {}

AnimatedModel::AnimatedModel(int boneSlots) : mBones(String(), nullptr, boneSlots) {}

AnimatedModel::~AnimatedModel() {
    // The bones point into the models' vertex copies: they go first.
    mRoot.reset();
    mModels.clear();
}

// Makes a second instance with its own bones and vertex copies that shares the model data and the
// motions. Data in mOwnedData belongs to this instance alone and would die with it under the
// clone, so such a model is not cloned. The waiting pose is not carried over, because its entries
// point at this tree's bones.
std::unique_ptr<AnimatedModel> AnimatedModel::Clone() const {
    if (!mRoot || !mOwnedData.empty())
        return nullptr;
    // Twice the bones keeps the table's chains short; past the full table's size, the same
    // bones as this one's find no slot.
    const int bones = mRoot->CountTree();
    // 40 bones give 81 slots and 127 give 255; from there on the limit holds.
    auto copy = std::make_unique<AnimatedModel>(std::min(2 * bones + 1, kBoneSlots));
    copy->mModels.resize(mModels.size());
    copy->mModelCount = mModelCount;
    copy->mCurrentModel = mCurrentModel;
    copy->mModelChanged = mModelChanged;
    copy->mBonesChanged = mBonesChanged;
    copy->mBoneCount = mBoneCount;
    copy->mImportScale = mImportScale;
    copy->mAxisMode = mAxisMode;
    copy->mMotions = mMotions;
    copy->mSecondsPerFrame = mSecondsPerFrame;
    copy->mFramesPerSecond = mFramesPerSecond;
    copy->mScaleEnabled = mScaleEnabled;
    copy->mScale = mScale;
    copy->mStepMode = mStepMode;
    copy->mForward = mForward;
    copy->mSkin = mSkin;
    copy->mEvaluate = mEvaluate;
    copy->mDefaultSecondsPerFrame = mDefaultSecondsPerFrame;
    copy->mDefaultFramesPerSecond = mDefaultFramesPerSecond;
    copy->mModelDataManager = mModelDataManager;
    copy->mRoot = mRoot->CloneTree(nullptr);
    // The table is filled from the cloned tree, so that lookups in the copy find its own bones.
    copy->EnterBones(copy->mRoot.get());
    for (std::size_t i = 0; i < mModels.size(); ++i) {
        // An empty slot stays empty, which keeps the model indexes the same in both.
        if (!mModels[i])
            continue;
        auto model = std::make_unique<DynamicModel>();
        model->Build(mModels[i]->mModelData, nullptr);
        copy->mRoot->AttachModel(mModels[i]->mModelData, &model->VertexCopies(), int(i));
        copy->mModels[i] = std::move(model);
    }
    return copy;
}

// Works once, and has to run before anything is loaded: LoadModel checks indexes against
// mModelCount, and LoadSkeleton allocates that many links per bone.
bool AnimatedModel::ReserveModels(int count) {
    if (!mModels.empty() || count < 1)
        return false;
    mModels.resize(std::size_t(count));
    mModelCount = count;
    return true;
}

void AnimatedModel::ResetTimeStep() {
    if (mSecondsPerFrame != mDefaultSecondsPerFrame) {
        mSecondsPerFrame = mDefaultSecondsPerFrame;
        mFramesPerSecond = mDefaultFramesPerSecond;
    }
}

void AnimatedModel::EnterBones(Bone* root) {
    ForEachBone(root, [this](Bone& bone) { mBones.Insert(bone.mName, &bone); });
}

// Reads the skeleton from its cache only; false sends LoadModel on to the POZ file. A skeleton
// already present is kept and counts as success.
bool AnimatedModel::LoadSkeleton(const String& directory, const Filename& file) {
    if (mRoot)
        return true;
    const Filename cache = Beside(directory, file, "SKL");
    if (!CacheIsFresh(cache, Beside(directory, file, "POZ")))
        return false;
    std::ifstream stream;
    if (!OpenModelFile(stream, cache))
        return false;
    std::unique_ptr<Bone> root = Bone::ReadSkeleton(stream);
    if (!root)
        return false;
    // The members change only after the whole tree was read, so a damaged cache leaves the model
    // without a skeleton and the POZ file can still supply one.
    mRoot = std::move(root);
    // The highest track was worked out for another tree; HighestTrack finds it anew when asked.
    mHighestTrack = kUnknownTrack;
    mBoneCount = std::uint32_t(mRoot->CountTree());
    EnterBones(mRoot.get());
    mRoot->AllocateModelLinks(mModelCount);
    return true;
}

bool AnimatedModel::LoadModel(const String& directory, const Filename& file, int index) {
    if (index < 0 || index >= mModelCount)
        return false;
    const bool hadSkeleton = mRoot != nullptr;
    // The result is not needed, since mRoot shows whether a skeleton was found.
    if (!hadSkeleton)
        LoadSkeleton(directory, file);
    if (mRoot && LoadModelFromCache(directory, file, index))
        return true;
    // The skeleton is built from the POZ file only if there was none before and the cache gave
    // none; otherwise the model is fitted to the existing bones.
    return LoadModelFromPoz(directory, file, index, !hadSkeleton && !mRoot);
}

// Puts one model's link on each bone back to its default, so that a read that failed halfway
// leaves nothing behind. Without a skeleton it does nothing.
void AnimatedModel::ClearLinks(int index) {
    ForEachBone(mRoot.get(), [index](Bone& bone) {
        if (index >= 0 && index < int(bone.mLinks.size()))
            bone.mLinks[std::size_t(index)] = BoneModelLink{};
    });
}

bool AnimatedModel::LoadModelFromCache(const String& directory, const Filename& file, int index) {
    const Filename cache = Beside(directory, file, "CRP");
    const Filename source = Beside(directory, file, "POZ");
    if (!mRoot || index < 0 || index >= mModelCount || !CacheIsFresh(cache, source))
        return false;
    std::ifstream stream;
    if (!OpenModelFile(stream, cache))
        return false;
    // The key comes from the source's name, not the cache's, and lets models read from the same
    // file share one ModelData.
    const Filename key = ModelDataManager::NormalizedName(source);
    ModelData* data = mModelDataManager ? mModelDataManager->Find(key) : nullptr;
    std::unique_ptr<ModelData> read;
    if (!data) {
        // The geometry follows the links: skip them, read it, then read the links against it.
        const std::streampos links = stream.tellg();
        read = std::make_unique<ModelData>();
        // This first pass only moves the stream past the links. The vertex count is not known yet,
        // hence INT_MAX as the limit; the second pass below uses the real count.
        if (!mRoot->ReadModelLinks(stream, index, INT_MAX) || !read->Read(stream)) {
            ClearLinks(index);
            LogModelLine(String("*** model cache ") + cache + " is damaged; reading the model");
            return false;
        }
        read->PointOwnersHere();
        read->mFileName = source;
        // Reading the geometry may have left end-of-file or failure flags set, which would spoil
        // the reads after the seek.
        stream.clear();
        stream.seekg(links);
        data = read.get();
    }
    // On failure, geometry read here is freed with its unique_ptr and never reaches the manager,
    // and LoadModel goes on to the POZ file.
    if (!mRoot->ReadModelLinks(stream, index, data->mPositions.GetCount())) {
        ClearLinks(index);
        return false;
    }
    auto model = std::make_unique<DynamicModel>();
    model->Build(data, nullptr);
    // The bones are pointed at the new vertex copies before the slot is assigned, because the
    // assignment destroys a model that was there before.
    mRoot->AttachModel(data, &model->VertexCopies(), index);
    mModels[std::size_t(index)] = std::move(model);
    // Ownership is handed over last, once the links have fitted. The object itself does not move,
    // so the pointers taken from data above stay valid.
    if (read) {
        if (mModelDataManager) {
            mModelDataManager->AddIfAbsent(key, read.release());
        } else {
            // Without a manager this instance owns the data, and Clone then refuses to copy it.
            mOwnedData.push_back(std::move(read));
        }
    }
    return true;
}

bool AnimatedModel::LoadModelFromPoz(const String& directory, const Filename& file, int index,
                                     bool buildSkeleton) {
    if (index < 0 || index >= mModelCount)
        return false;
    // Drops links left by an earlier model in this slot before the reader sets new ones.
    ClearLinks(index);
    PozReader reader(int(mAxisMode), mModelDataManager);
    reader.mScale = mImportScale;
    // Null while the skeleton is being built; otherwise the reader gets the existing tree, which
    // stays owned here.
    reader.mRoot = buildSkeleton ? nullptr : mRoot.get();
    Filename name = file;
    name.SetExtension("POZ");
    if (!reader.ReadPozModel(directory, name, &mBones, index, mModelCount, buildSkeleton))
        return false;
    mModels[std::size_t(index)] = reader.TakeDynamicModel();
    if (std::unique_ptr<ModelData> unshared = reader.TakeUnsharedModel())
        mOwnedData.push_back(std::move(unshared));
    if (buildSkeleton) {
        mRoot = reader.TakeRoot();
        mHighestTrack = kUnknownTrack;
        mBoneCount = std::uint32_t(reader.GetBoneCount());
    }
    // Lets the next load use the caches. The skeleton is written only when this file supplied it,
    // not when it came from a cache or from another model.
    WriteCaches(directory, file, index, buildSkeleton && mRoot);
    return true;
}

void AnimatedModel::WriteCaches(const String& directory, const Filename& file, int index,
                                bool withSkeleton) const {
    const DynamicModel* model = GetModel(index);
    if (!model || !mRoot)
        return;
    if (withSkeleton) {
        WriteCacheFile(Beside(directory, file, "SKL"), "skeleton cache",
                       [this](std::ostream& stream) { mRoot->WriteSkeleton(stream); });
    }
    // The links go first and the geometry second; LoadModelFromCache relies on this order, so the
    // two change together.
    WriteCacheFile(Beside(directory, file, "CRP"), "model cache",
                   [this, model, index](std::ostream& stream) {
                       mRoot->WriteModelLinks(stream, index);
                       model->mModelData->Write(stream);
                   });
}

// Needs a skeleton first, as the motion files are read against the bone table.
bool AnimatedModel::LoadMotion(const String& directory, const String& motion, const String& key) {
    if (mBoneCount < 1 || !mRoot || !mMotions)
        return false;
    MotionTextSettings settings;
    settings.axisMode = mAxisMode;
    settings.importScale = mImportScale;
    return LoadMotionFiles(directory, motion, key, int(mBoneCount), mBones, settings, *mMotions);
}

Bone* AnimatedModel::FindBone(const String& name) const {
    return mBones.Find(name);
}

// An empty name means the root, but an unknown name gives null, so a misspelt bone does not move
// the whole figure.
Bone* AnimatedModel::BoneOrRoot(const String& boneName) const {
    return boneName.Length() == 0 ? mRoot.get() : FindBone(boneName);
}

const MotionData* AnimatedModel::FindMotion(const String& name) const {
    return mMotions ? mMotions->Find(name) : nullptr;
}

bool AnimatedModel::SetBoneScale(const Vector3& scale, const String& boneName, bool subtree) {
    Bone* bone = FindBone(boneName);
    if (!bone)
        return false;
    // The waiting pose was recorded under the old scale and has to be worked out before the bones
    // change.
    SettlePose();
    auto set = [&scale](Bone& b) {
        b.mScaleOverride = 1;
        b.mScaleValue = scale;
    };
    set(*bone);
    // Starting at the child keeps the bone's own siblings out, which ForEachBone would visit as
    // well.
    if (subtree)
        ForEachBone(bone->GetChild(), set);
    mBonesChanged = 1;
    return true;
}

bool AnimatedModel::SetBoneRotation(const String& boneName, const Quat& rotation, float weight) {
    Bone* bone = FindBone(boneName);
    if (!bone)
        return false;
    const Quat& now = bone->mOverrideRotation;
    // Setting the same values again counts as success but does not settle the waiting pose, so a
    // caller may repeat them each frame without losing the deferral.
    if (bone->mOverrideWeight == weight && now.x == rotation.x && now.y == rotation.y &&
        now.z == rotation.z && now.w == rotation.w)
        return true;
    SettlePose();
    bone->mOverrideRotation = rotation;
    bone->mOverrideWeight = weight;
    return true;
}

// An unknown bone or motion is passed over in silence.
void AnimatedModel::PlayMotion(const String& motion, bool loop, int frames, const String& boneName,
                               float offset) {
    Bone* bone = BoneOrRoot(boneName);
    const MotionData* data = FindMotion(motion);
    if (bone && data)
        bone->QueueMotion(data, loop, float(frames), offset);
}

void AnimatedModel::PlayMotionOnce(const String& motion, bool loop, bool lock, int frames,
                                   const String& boneName, float offset, bool noRestart) {
    Bone* bone = BoneOrRoot(boneName);
    const MotionData* data = FindMotion(motion);
    if (bone && data)
        bone->QueueMotionNow(data, loop, float(frames), lock, offset, noRestart);
}

// For callers that already hold the motion: it skips the lookup by name and plays on the root,
// with zero frames, no lock and no offset.
void AnimatedModel::PlayFoundMotionOnce(const MotionData* motion, bool loop, bool noRestart) {
    if (mRoot && motion)
        mRoot->QueueMotionNow(motion, loop, 0.0f, false, 0.0f, noRestart);
}

void AnimatedModel::Animate(float time) {
    if (!mRoot)
        return;
    // The older pose is applied before the new one; left waiting, it would later overwrite this
    // call's result.
    if (mEvaluate)
        SettlePose();
    Bone::PlaybackSettings settings;
    settings.model = mCurrentModel;
    settings.evaluate = mEvaluate != 0;
    settings.skin = mSkin != 0;
    settings.backward = mForward == 0;
    settings.step = mStepMode != 0;
    settings.skeletonScale = mScaleEnabled ? &mScale : nullptr;
    mRoot->Update(time, mFramesPerSecond, PoseSource{}, settings, false);
}

// Moves the playback on at once but only notes which motion and frame each bone needs; the bones
// are posed when SettlePose runs. With evaluation switched off there is nothing to put off, so
// Animate does the work.
void AnimatedModel::AnimateDeferred(float time) {
    if (!mRoot || !mEvaluate) {
        Animate(time);
        return;
    }
    // Model, skin and scale are stored with the pose, since they may change before it is worked
    // out.
    WaitingPose& pose = mSpare;
    pose.model = mCurrentModel;
    pose.skin = mSkin != 0;
    pose.scaled = mScaleEnabled != 0;
    pose.scale = mScale;
    pose.kept.clear();
    Bone::PlaybackSettings settings;
    settings.model = mCurrentModel;
    settings.evaluate = false;
    settings.backward = mForward == 0;
    settings.step = mStepMode != 0;
    settings.kept = &pose.kept;
    mRoot->Update(time, mFramesPerSecond, PoseSource{}, settings, false);
    // The pose waiting is dropped only when this one leaves no trace of it.
    if (mWaiting.waiting && !Overwrites(pose, mWaiting))
        Pose(mWaiting);
    // After two deferred calls in a row where the second overwrites the first, only the second is
    // ever evaluated. Swapping also lets the two records reuse their storage.
    std::swap(mWaiting, mSpare);
    mWaiting.waiting = true;
}

void AnimatedModel::SettlePose() {
    if (!mWaiting.waiting)
        return;
    mWaiting.waiting = false;
    Pose(mWaiting);
}

// The kept entries refer to bones by pointer, so the tree has to be the one they were recorded
// from.
void AnimatedModel::Pose(const WaitingPose& pose) {
    std::size_t next = 0;
    mRoot->EvaluateKept(PoseSource{}, pose.kept, next, pose.model, pose.skin,
                        pose.scaled ? &pose.scale : nullptr);
}

// Tells whether the earlier pose can be skipped unseen. It cannot if it was for another model, or
// if it was to be skinned and the new one is not. A false answer costs only an extra evaluation,
// so doubtful cases return false.
bool AnimatedModel::Overwrites(const WaitingPose& pose, const WaitingPose& before) const {
    if (pose.model != before.model || (before.skin && !pose.skin))
        return false;
    // Every bone must take a motion: each bone at the top plays its own.
    std::size_t top = 0;
    for (const Bone* bone = mRoot.get(); bone; bone = bone->GetNext()) {
        // top only moves forward, which relies on the kept entries following the order of the
        // siblings. With two top bones and an entry for the first alone, the search for the second
        // runs off the end.
        while (top < pose.kept.size() && pose.kept[top].bone != bone)
            ++top;
        if (top == pose.kept.size())
            return false;
    }
    // And no bone may keep its last pose for want of a value.
    const int highest = HighestTrack();
    for (const BoneSource& kept : pose.kept) {
        const MotionData* motion = kept.source.motion;
        const float frame = kept.source.frame;
        // With a highest track of 30 the motion needs at least 31 tracks. With 20 whole frames,
        // frame 19.5 passes and 20 does not; the negated comparisons also turn away a NaN.
        if (!motion || highest >= motion->GetTrackCount() || !(frame >= 0.0f) ||
            !(frame < float(motion->GetWholeFrames())))
            return false;
    }
    return true;
}

// Walks the tree once and keeps the answer until a new skeleton resets it. The result is -1 when
// no bone has a track of 0 or more.
int AnimatedModel::HighestTrack() const {
    if (mHighestTrack == kUnknownTrack) {
        int highest = -1;
        ForEachBone(mRoot.get(),
                    [&highest](Bone& bone) { highest = std::max(highest, bone.mTrack); });
        mHighestTrack = highest;
    }
    return mHighestTrack;
}

// Copies out the root's playback state so that the caller can advance it without walking the tree.
// The conditions leave only the plain case: a single root playing one motion forward, with nothing
// queued, blending or animated below it, and no pose to evaluate.
bool AnimatedModel::LendRootClock(MotionClock& clock) const {
    const Bone* root = mRoot.get();
    if (!root || root->GetNext() || !root->mAnimated || !root->mCurrentMotion ||
        root->mQueuedMotion || root->mBlending || root->mAnimatedBelow != 0 || mEvaluate ||
        !mForward || mStepMode)
        return false;
    clock.motion = root->mCurrentMotion;
    clock.frame = root->mFrame;
    clock.lastTime = root->mLastTime;
    clock.frames = float(root->mCurrentMotion->GetFrameCount());
    clock.fps = mFramesPerSecond;
    clock.loops = root->mLoops != 0;
    return true;
}

// Call it only after LendRootClock returned true, as mRoot is not tested. Just the frame and the
// last time come back, and they replace whatever the root was given in between.
void AnimatedModel::ReturnRootClock(const MotionClock& clock) {
    mRoot->mFrame = clock.frame;
    mRoot->mLastTime = clock.lastTime;
}

// 0 also stands for an unknown bone.
int AnimatedModel::GetMotionLength(const String& boneName) const {
    const Bone* bone = BoneOrRoot(boneName);
    return bone ? bone->GetMotionLength() : 0;
}

float AnimatedModel::GetMotionTime(const String& boneName) const {
    const Bone* bone = BoneOrRoot(boneName);
    return bone ? bone->GetMotionTime() : 0.0f;
}

bool AnimatedModel::SelectModel(int index) {
    if (index < 0 || index >= mModelCount)
        return false;
    // The flag is raised only by a real change; selecting the current model again leaves it as it
    // was.
    if (mCurrentModel != index)
        mModelChanged = 1;
    // The index is within range, but its slot may not be loaded yet, and GetModel then gives null.
    mCurrentModel = index;
    return true;
}

// Null for an index out of range as well as for a slot still empty, so callers need just one test.
DynamicModel* AnimatedModel::GetModel(int index) const {
    return index >= 0 && index < int(mModels.size()) ? mModels[std::size_t(index)].get() : nullptr;
}
