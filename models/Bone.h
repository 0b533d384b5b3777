#pragma once
// A skeleton is a tree of bones shared by the level-of-detail models of one animated object.
// Each bone keeps, per model, the vertices it moves with their offsets in its bind frame;
// evaluating a motion frame poses the bones parents first and writes the moved positions into
// every lit-vertex copy of the model (skinning). SKL holds the tree, CRP one model's links.

#include "common/math/Matrix43.h"
#include "common/math/Quat.h"
#include "common/math/Vector3.h"
#include "foundation/String.h"
#include "models/SkinRuns.h"
#include "models/VertexCopyMap.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class ModelData;
class MotionData;
struct Direct3DLitVertex;

struct BoneBounds {
    Vector3 centre{0, 0, 0};
    float radius = 0.0f;
    Vector3 secondCentre{0, 0, 0};
    Vector3 axisPoint{0, 0, 0};
    float axisRadius = 0.0f;
};

// One bone's share of one model: the vertex positions it moves and their bind offsets.
struct BoneModelLink {
    ModelData* modelData = nullptr;        // not owned
    const VertexCopyMap* copies = nullptr; // the model's lit copies of each position
    std::vector<int> vertexIndices;
    std::vector<Vector3> offsets;
    // The lit copies of each vertex in one flat run, laid out when the copies are attached:
    // posing writes through them without a visit to each vertex's own list. The runs of all
    // the bones of a tree lie in one block, in the order posing walks the bones, so that
    // posing a model reads one stream rather than a short array per bone. Null: no copies.
    Direct3DLitVertex* const* targets = nullptr;
    std::shared_ptr<const std::vector<Direct3DLitVertex*>> targetBlock; // holds `targets`
    // The offsets and copy counts side by side, in the order of vertexIndices, laid out with
    // the targets. Every copy of a model whose copies are laid out alike shares one: a crowd
    // posed in a frame reads them from the cache, not each from memory of its own.
    std::shared_ptr<const SkinRuns> runs;
};

// What a pose is evaluated from: a motion at a frame, optionally fading into a queued one.
struct PoseSource {
    const MotionData* motion = nullptr;
    float frame = 0.0f;
    const MotionData* queued = nullptr;
    float queuedFrame = 0.0f;
    float factor = 0.0f;
};

class Bone;

// The source a bone posed from its own motion at an update: kept, in the order the bones are
// posed, so that the pose can be worked out later, however the clocks have moved on since.
struct BoneSource {
    const Bone* bone = nullptr;
    PoseSource source;
};

class Bone {
public:
    static constexpr int kMaxBones = 255; // the bone table's size

    Bone() = default;
    Bone(const Bone&) = delete;
    Bone& operator=(const Bone&) = delete;
    ~Bone();

    Bone* GetParent() const { return mParent; }
    Bone* GetNext() const { return mNext.get(); }
    Bone* GetChild() const { return mChild.get(); }
    // Appends at the end of this bone's children.
    Bone* AddChild(std::unique_ptr<Bone> child);
    // This bone and all below it and after it, in the walk of the files.
    int CountTree() const;
    Bone* Find(const char* name);

    // A copy of this bone, its descendants and its following siblings under parent: their
    // shape, bind pose, bounds and model links (pointing at the same models' copies until
    // attached anew), with nothing playing.
    std::unique_ptr<Bone> CloneTree(Bone* parent) const;

    // Once per tree: count empty links on this bone, its siblings and all their descendants.
    bool AllocateModelLinks(int count);
    bool AddVertex(int vertex, int model);
    // Computes the bind offsets of the model's vertices for this bone, its children and its
    // following siblings; for model 0 also the bounds. Parents before children.
    void Bind(ModelData* data, const VertexCopyMap* copies, int model);
    void AttachModel(ModelData* data, const VertexCopyMap* copies, int model);

    // Poses this bone from the source (a bone with a negative track is left alone) and, with
    // skin set, writes its vertices into the model's copies. A skeleton scale, when given,
    // scales every bone's position and the vertices round it.
    void Evaluate(const PoseSource& source, int model, bool skin,
                  const Vector3* skeletonScale = nullptr);
    // This bone, its children, then its following siblings, all from one source.
    void EvaluateTree(const PoseSource& source, int model, bool skin);
    // This bone, its children, then its following siblings, as an update that kept the sources
    // (from `next` on) posed them: a bone kept takes its own, the others the one inherited.
    void EvaluateKept(const PoseSource& inherited, const std::vector<BoneSource>& kept,
                      std::size_t& next, int model, bool skin, const Vector3* skeletonScale);

    // Playback (BonePlayback.cpp). A motion queued on a bone drives it and, through their own
    // tracks, its descendants that play nothing of their own.
    struct PlaybackSettings {
        int model = 0;
        bool evaluate = true;
        bool skin = true;
        bool backward = false;
        bool step = false; // move to the next whole frame instead of by the clock
        const Vector3* skeletonScale = nullptr;  // the whole skeleton's scale, when enabled
        std::vector<BoneSource>* kept = nullptr; // gets the sources of bones playing their own
    };
    void QueueMotion(const MotionData* motion, bool loop, float frames, float offset);
    void QueueMotionNow(const MotionData* motion, bool loop, float frames, bool lock, float offset,
                        bool noRestart);
    // The tree update from this bone: time is the owner's clock in seconds, fps the rate.
    // Without evaluation only the bones that play a motion, and those above them, are visited.
    void Update(float time, float fps, const PoseSource& inherited,
                const PlaybackSettings& settings, bool reset);
    int GetMotionLength() const;
    float GetMotionTime() const;

    // SKL form: the bone count, then the tree. Read refuses, with a log line, a tree larger than
    // its count or 255 bones, two bones of one name, a name over 255 characters, or a short
    // file.
    void WriteSkeleton(std::ostream& stream) const;
    static std::unique_ptr<Bone> ReadSkeleton(std::istream& stream);
    // CRP form of one model's links; vertex indices must lie below vertexCount.
    void WriteModelLinks(std::ostream& stream, int model) const;
    bool ReadModelLinks(std::istream& stream, int model, int vertexCount);

    Vector3 mPosition{0, 0, 0}; // relative to the parent; model space for the root
    Quat mRotation;
    Matrix43 mTransform; // kept and stored, not used by evaluation
    Vector3 mWorldPosition{0, 0, 0};
    Quat mAnimRotation;
    Quat mWorldRotation;
    String mName;
    std::int32_t mTrack = -1; // index of the bone's rotation track in every motion
    Quat mOverrideRotation;
    float mOverrideWeight = 0.0f;
    std::vector<BoneModelLink> mLinks;
    std::uint8_t mScaleOverride = 0;
    Vector3 mScaleValue{1, 1, 1};
    BoneBounds mBounds;

    // Playback state.
    std::uint8_t mAnimated = 0; // plays, or has queued, a motion of its own
    const MotionData* mPreviousMotion = nullptr;
    const MotionData* mCurrentMotion = nullptr;
    const MotionData* mQueuedMotion = nullptr;
    std::uint8_t mLoops = 0;
    std::uint8_t mQueuedLoops = 0;
    std::uint8_t mLocked = 0; // descendants' own motions are cancelled while this one plays
    float mFrame = 0.0f;
    float mLastTime = 0.0f;
    float mBlendLength = 0.0f;
    float mBlendProgress = 0.0f;
    std::uint8_t mBlending = 0;
    std::int32_t mAnimatedBelow = 0; // descendants with mAnimated set

private:
    // Asks for every line of a bone. The walks go from bone to bone through their links, each
    // apart in memory: asked for while the one before is posed, the next is there when its turn
    // comes rather than one wait after another down the tree.
    [[gnu::always_inline]] static void Fetch(const Bone* bone) {
        if (!bone)
            return;
        const auto at = reinterpret_cast<std::uintptr_t>(bone);
        for (std::uintptr_t line = at & ~std::uintptr_t(63); line < at + sizeof(Bone); line += 64)
            __builtin_prefetch(reinterpret_cast<const void*>(line));
    }
    bool Advance(float time, float fps, const PoseSource& inherited,
                 const PlaybackSettings& settings);
    void UpdateChildren(float time, float fps, const PoseSource& source,
                        const PlaybackSettings& settings, bool reset);
    void SetAnimated(bool animated);
    void SetQueued(const MotionData* motion, bool loop, float frames, float offset);
    void PromoteQueued();

    // CloneTree's two walks: the bones without their links, then the links.
    std::unique_ptr<Bone> CloneShape(Bone* parent) const;
    void CopyLinksWalk(Bone* copy) const;
    void BindWalk(ModelData* data, const VertexCopyMap* copies, int model);
    void BindOne(ModelData* data, const VertexCopyMap* copies, int model);
    void AttachWalk(ModelData* data, const VertexCopyMap* copies, int model);
    // Lays out the targets and runs of the model's links on this bone, its descendants and its
    // following siblings, in the order of the walk that poses them.
    void LayOutSkin(int model);
    void ComputeBounds();
    void WriteRecord(std::ostream& stream) const;
    static std::unique_ptr<Bone> ReadRecord(std::istream& stream, Bone* parent, int& budget);
    void WriteLinksWalk(std::ostream& stream, int model) const;
    bool ReadLinksWalk(std::istream& stream, int model, int vertexCount);

    Bone* mParent = nullptr;
    std::unique_ptr<Bone> mNext;  // next sibling, same parent
    std::unique_ptr<Bone> mChild; // first child
};
