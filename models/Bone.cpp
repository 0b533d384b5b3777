/*
 * Binds a model's vertices to a tree of bones, poses the tree from motions and writes the moved
 * vertices, and stores the tree and its links in binary form. A model's links start empty, gain
 * vertex indices, and get offsets either from binding or from a stream. A lay-out pass then turns
 * each link into flat runs of targets, offsets and copy counts, which posing reads without looking
 * at the indices again. Whatever changes a link's vertices, offsets or copies must therefore be
 * followed by a lay-out. Posing works on world positions and rotations kept in the bones, so a
 * parent has to be done before its children.
 */
#include "models/Bone.h"

#include "common/math/MatrixStream.h"
#include "common/renderer/Direct3DLitVertex.h"
#include "foundation/Debugger.h"
#include "models/BinaryStream.h"
#include "models/ModelData.h"
#include "models/MotionData.h"
#include "models/VectorBinary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>

namespace {

constexpr std::uint32_t kMaxNameLength = 255;

Vector3 Rotated(const Quat& q, const Vector3& v) {
    Vector3 out;
    q.Rotate(v, out);
    return out;
}

// Dividing the conjugate by the squared norm inverts a quaternion that is not of unit length too:
// (0, 0, 0, 2) has norm 4 and gives w = 0.5. A zero quaternion gives the default one instead of a
// division by zero.
Quat Inverse(const Quat& q) {
    const float norm = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (norm == 0.0f)
        return Quat();
    return {-q.x / norm, -q.y / norm, -q.z / norm, q.w / norm};
}

Vector3 Scaled(const Vector3& v, const Vector3& s) {
    return {v.x * s.x, v.y * s.y, v.z * s.z};
}

// Appends the link's targets to the block and lays out its runs; the runs the link holds
// (those of the copy it was cloned from) stay shared when they say the same.
void LayOutRuns(BoneModelLink& link, std::vector<Direct3DLitVertex*>& block) {
    // With no copies there is nothing to write to. Laying out a cloned link before its copies are
    // attached thus also drops the runs it was keeping to share.
    if (!link.copies) {
        link.runs.reset();
        return;
    }
    // The lists differ in length when vertices were added after the last bind; those without an
    // offset are left out until the next one.
    const std::size_t count = std::min(link.offsets.size(), link.vertexIndices.size());
    // Laid out again for every copy of a model and mostly found the same as the copy kept: the
    // lists are kept from one lay-out to the next, and copied only when the runs are new.
    thread_local SkinRuns runs;
    runs.blocks.clear();
    runs.copies.clear();
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t v = std::size_t(link.vertexIndices[k]);
        // A negative index has become a huge unsigned one, so this catches both ends. The vertex
        // still takes its place in the runs, with no copies, so that later offsets and counts stay
        // paired.
        if (v >= link.copies->size()) {
            runs.Append(link.offsets[k], 0);
            continue;
        }
        const VertexCopyMap::Copies copies = (*link.copies)[v];
        // A position drawn by three lit vertices adds three pointers here and a count of 3 below;
        // posing relies on the two agreeing to step from one vertex to the next.
        block.insert(block.end(), copies.begin(), copies.end());
        runs.Append(link.offsets[k], std::uint32_t(copies.size()));
    }
    if (!link.runs || !link.runs->SameAs(runs))
        link.runs = std::make_shared<const SkinRuns>(runs);
}

// The bone, its descendants, then its following siblings: the order in which posing visits them.
template <typename Visit>
void WalkAsPosed(Bone* first, Visit& visit) {
    // Must visit in the order of EvaluateKept. Each link holds its own start in the block, so
    // another order would still pose correctly but would no longer read the block straight
    // through.
    for (Bone* bone = first; bone; bone = bone->GetNext()) {
        visit(*bone);
        if (bone->GetChild())
            WalkAsPosed(bone->GetChild(), visit);
    }
}

} // namespace

Bone::~Bone() {
    // Long sibling chains are let go one by one rather than by nested destructors.
    while (mNext) {
        // For siblings B then C, C is first taken out of B, and B is then destroyed with no
        // sibling left to recurse into. Children still go by nested destructors, as deep as the
        // tree.
        std::unique_ptr<Bone> next = std::move(mNext->mNext);
        mNext = std::move(next);
    }
}

// Takes one bone with its descendants, not a chain of siblings: only the child itself gets this
// parent, and only its own subtree is counted below.
Bone* Bone::AddChild(std::unique_ptr<Bone> child) {
    child->mParent = this;
    // Keeps mAnimatedBelow true for each ancestor: a child that plays a motion and has two playing
    // descendants adds 3 all the way up to the root.
    const int playing = child->mAnimatedBelow + (child->mAnimated ? 1 : 0);
    for (Bone* above = this; above; above = above->mParent)
        above->mAnimatedBelow += playing;
    // Walking the owning pointers rather than the bones makes an empty list and the end of a long
    // one the same case.
    std::unique_ptr<Bone>* slot = &mChild;
    while (*slot)
        slot = &(*slot)->mNext;
    *slot = std::move(child);
    return slot->get();
}

// Following siblings count as well, so only a call on the root gives the size of a skeleton. A
// bone with two leaf children and one leaf sibling after it gives 1 + 2 + 1 = 4.
int Bone::CountTree() const {
    int count = 0;
    for (const Bone* bone = this; bone; bone = bone->GetNext())
        count += 1 + (bone->mChild ? bone->mChild->CountTree() : 0);
    return count;
}

// Searches depth first, a bone's descendants before its next sibling, and returns the first match;
// null when no bone has the name.
Bone* Bone::Find(const char* name) {
    for (Bone* bone = this; bone; bone = bone->GetNext()) {
        if (bone->mName == name)
            return bone;
        if (Bone* found = bone->mChild ? bone->mChild->Find(name) : nullptr)
            return found;
    }
    return nullptr;
}

std::unique_ptr<Bone> Bone::CloneTree(Bone* parent) const {
    // The links are copied once every bone is made, so that the bones, which a tick walks,
    // lie together rather than each among its links.
    std::unique_ptr<Bone> head = CloneShape(parent);
    CopyLinksWalk(head.get());
    return head;
}

void Bone::CopyLinksWalk(Bone* copy) const {
    // Both trees are walked in step. The copy comes from CloneShape and has the same shape, which
    // is why its pointers are not tested.
    for (const Bone* bone = this; bone; bone = bone->GetNext(), copy = copy->GetNext()) {
        copy->mLinks = bone->mLinks;
        // The copy skins nothing until attached; it keeps the runs, to share them then.
        for (BoneModelLink& link : copy->mLinks) {
            link.copies = nullptr;
            // The targets point at the source model's lit vertices; left in place, they would tie
            // the copy to them and hold their block alive.
            link.targets = nullptr;
            link.targetBlock.reset();
        }
        if (bone->mChild)
            bone->mChild->CopyLinksWalk(copy->mChild.get());
    }
}

// Playback fields are left at their defaults. mAnimated and mAnimatedBelow belong together:
// copying one without the other would make the ancestors' counts wrong.
std::unique_ptr<Bone> Bone::CloneShape(Bone* parent) const {
    std::unique_ptr<Bone> head;
    std::unique_ptr<Bone>* slot = &head;
    for (const Bone* bone = this; bone; bone = bone->GetNext()) {
        auto copy = std::make_unique<Bone>();
        copy->mParent = parent;
        copy->mPosition = bone->mPosition;
        copy->mRotation = bone->mRotation;
        copy->mTransform = bone->mTransform;
        copy->mWorldPosition = bone->mWorldPosition;
        copy->mAnimRotation = bone->mAnimRotation;
        copy->mWorldRotation = bone->mWorldRotation;
        copy->mName = bone->mName;
        copy->mTrack = bone->mTrack;
        copy->mOverrideRotation = bone->mOverrideRotation;
        copy->mOverrideWeight = bone->mOverrideWeight;
        copy->mScaleOverride = bone->mScaleOverride;
        copy->mScaleValue = bone->mScaleValue;
        copy->mBounds = bone->mBounds;
        // The children keep the copy's address as their parent. It stays valid when the copy is
        // moved into its slot, since only the owning pointer moves.
        if (bone->mChild)
            copy->mChild = bone->mChild->CloneShape(copy.get());
        *slot = std::move(copy);
        slot = &(*slot)->mNext;
    }
    return head;
}

bool Bone::AllocateModelLinks(int count) {
    // Links that already exist are kept and the call refused, so their vertices are not lost. Call
    // it on the root once the tree is complete: a bone added later has no links, and AddVertex
    // refuses it.
    if (count < 1 || !mLinks.empty())
        return false;
    for (Bone* bone = this; bone; bone = bone->GetNext()) {
        bone->mLinks.assign(std::size_t(count), BoneModelLink{});
        if (bone->mChild)
            bone->mChild->AllocateModelLinks(count);
    }
    return true;
}

// Only the model is checked here, not the vertex; BindOne and LayOutRuns deal with an index out of
// range. The vertex moves with the bone only after the next Bind.
bool Bone::AddVertex(int vertex, int model) {
    if (model < 0 || model >= int(mLinks.size()))
        return false;
    mLinks[std::size_t(model)].vertexIndices.push_back(vertex);
    return true;
}

// The lay-out waits until the whole walk is done, because it needs the offsets of all the bones to
// put them in one block.
void Bone::Bind(ModelData* data, const VertexCopyMap* copies, int model) {
    BindWalk(data, copies, model);
    LayOutSkin(model);
}

void Bone::BindWalk(ModelData* data, const VertexCopyMap* copies, int model) {
    for (Bone* bone = this; bone; bone = bone->GetNext())
        bone->BindOne(data, copies, model);
}

// Also walks down to the children, so a bone refused here leaves its descendants unbound too.
void Bone::BindOne(ModelData* data, const VertexCopyMap* copies, int model) {
    if (!data || model < 0 || model >= int(mLinks.size()))
        return;
    BoneModelLink& link = mLinks[std::size_t(model)];
    link.vertexIndices.shrink_to_fit();
    link.modelData = data;
    link.copies = copies;
    // The bind pose is built from mPosition and mRotation alone and replaces whatever pose the
    // bone last held. The parent's world values must already be those of the bind pose.
    if (mParent) {
        mWorldPosition = Rotated(mParent->mWorldRotation, mPosition) + mParent->mWorldPosition;
        mWorldRotation = mParent->mWorldRotation * mRotation;
    } else {
        mWorldPosition = mPosition;
        mWorldRotation = mRotation;
    }
    // An offset is the vertex as seen from the bone, so posing can rotate it and add the bone's
    // position. With no rotation and the bone at (1, 0, 0), a vertex at (3, 0, 0) gets the offset
    // (2, 0, 0).
    const Quat inverse = Inverse(mWorldRotation);
    const int vertexCount = data->mPositions.GetCount();
    link.offsets.clear();
    for (int v : link.vertexIndices) {
        // An index outside the model counts as lying on the bone and gets a zero offset, which
        // keeps offsets and vertexIndices the same length.
        const Vector3 position =
            v >= 0 && v < vertexCount ? data->mPositions.GetData()[v] : mWorldPosition;
        link.offsets.push_back(Rotated(inverse, position - mWorldPosition));
    }
    if (mChild)
        mChild->BindWalk(data, copies, model);
    // The bounds come from the first model only; binding the other levels leaves them alone.
    if (model == 0)
        ComputeBounds();
}

void Bone::ComputeBounds() {
    BoneBounds bounds;
    const std::vector<Vector3>& offsets = mLinks[0].offsets;
    if (!mChild) {
        // The box starts at the bone's origin and so includes it. Offsets (2, 0, 0) and (4, 0, 0)
        // give a box from 0 to 4, centre (2, 0, 0) and radius 2. With no offsets, centre and
        // radius stay zero.
        Vector3 low(0, 0, 0), high(0, 0, 0);
        for (const Vector3& o : offsets) {
            low = {std::min(low.x, o.x), std::min(low.y, o.y), std::min(low.z, o.z)};
            high = {std::max(high.x, o.x), std::max(high.y, o.y), std::max(high.z, o.z)};
        }
        bounds.centre = 0.5f * (low + high);
        for (const Vector3& o : offsets)
            bounds.radius = std::max(bounds.radius, (o - bounds.centre).Length());
    } else {
        Vector3 sum(0, 0, 0);
        int children = 0;
        for (const Bone* child = mChild.get(); child; child = child->GetNext(), ++children)
            sum += child->mPosition;
        // Halfway from the bone's origin to the mean of its children: children at (4, 0, 0) and
        // (0, 4, 0) give (1, 1, 0). The radius then reaches the farthest child; vertices play no
        // part in it.
        bounds.centre = (0.5f / float(children)) * sum;
        for (const Bone* child = mChild.get(); child; child = child->GetNext())
            bounds.radius = std::max(bounds.radius, (child->mPosition - bounds.centre).Length());
    }
    // The second half: a vertical axis through the centre, enclosing the offsets' spread.
    bounds.secondCentre = bounds.centre;
    bounds.axisPoint = bounds.centre + Vector3(0, 0, 1);
    float spread = 0.0f;
    for (const Vector3& o : offsets)
        spread = std::max(spread, std::hypot(o.x - bounds.centre.x, o.y - bounds.centre.y));
    // The spread is measured in x and y only, away from the axis. A spread of 10 gives a radius of
    // 8.5, so the outermost offsets lie beyond it.
    bounds.axisRadius = 0.85f * spread;
    mBounds = bounds;
}

// For links whose offsets are already there, cloned or read from a stream: neither offsets nor
// bounds are computed. Null copies detach the model, as the lay-out then clears targets and runs.
void Bone::AttachModel(ModelData* data, const VertexCopyMap* copies, int model) {
    AttachWalk(data, copies, model);
    LayOutSkin(model);
}

void Bone::LayOutSkin(int model) {
    if (model < 0)
        return;
    // Gathered in lists kept from one lay-out to the next, the block then made at its size.
    thread_local std::vector<Direct3DLitVertex*> gathered;
    thread_local std::vector<std::pair<BoneModelLink*, std::size_t>> starts;
    gathered.clear();
    starts.clear();
    auto layOut = [&](Bone& bone) {
        if (model >= int(bone.mLinks.size()))
            return;
        BoneModelLink& link = bone.mLinks[std::size_t(model)];
        // Starts are kept as indices because the list may move in memory as it grows. If the first
        // bone gathers 5 pointers, the second starts at 5; the addresses are taken once the block
        // has its final place.
        starts.emplace_back(&link, gathered.size());
        LayOutRuns(link, gathered);
    };
    WalkAsPosed(this, layOut);
    const auto block = std::make_shared<const std::vector<Direct3DLitVertex*>>(gathered);
    for (auto& [link, start] : starts) {
        link->targets = link->copies ? block->data() + start : nullptr;
        // Each link shares ownership of the block, so its targets stay valid even if other links
        // are laid out again into a new one.
        link->targetBlock = block;
    }
}

void Bone::AttachWalk(ModelData* data, const VertexCopyMap* copies, int model) {
    for (Bone* bone = this; bone; bone = bone->GetNext()) {
        if (model >= 0 && model < int(bone->mLinks.size())) {
            BoneModelLink& link = bone->mLinks[std::size_t(model)];
            link.modelData = data;
            link.copies = copies;
        }
        if (bone->mChild)
            bone->mChild->AttachWalk(data, copies, model);
    }
}

// --- Evaluation ---------------------------------------------------------------------------

void Bone::Evaluate(const PoseSource& source, int model, bool skin, const Vector3* skeletonScale) {
    // A bone left alone keeps its last world pose, and its children are posed from that.
    if (!source.motion || mTrack < 0)
        return;
    // The link of a model copy lies apart from the bone: asked for now, it comes in while the
    // pose is worked out.
    if (skin && model >= 0 && std::size_t(model) < mLinks.size())
        __builtin_prefetch(&mLinks[std::size_t(model)]);
    Vector3 position = mPosition;
    // Past the last frame with a motion queued, the final partial frame fades into its start.
    const float last = float(source.motion->GetFrameCount() - 1);
    // With 10 frames the last is 9, so frame 9.25 gives 0.25: a quarter of the way to the queued
    // motion's frame 0. A blend already under way (factor above 0) takes precedence, and partial
    // is then 0.
    const float partial = source.factor > 0.0f || source.frame <= last ? 0.0f : source.frame - last;
    // Only the root takes its position from the motion. Other bones keep their bind position
    // relative to the parent and merely rotate.
    if (!mParent) {
        if (!source.motion->EvaluateRoot(source.frame, position))
            return;
        Vector3 queued;
        if (source.factor > 0.0f && source.queued &&
            source.queued->EvaluateRoot(source.queuedFrame, queued))
            position = position + (queued - position) * source.factor;
        else if (source.queued && partial > 0.0f && source.queued->EvaluateRoot(0.0f, queued))
            position = position + (queued - position) * partial;
    }
    Quat rotation;
    // No member has been written up to here, so a motion without this track or frame leaves the
    // previous pose whole.
    if (!source.motion->EvaluateTrack(mTrack, source.frame, rotation))
        return;
    Quat queued;
    if (source.factor > 0.0f && source.queued &&
        source.queued->EvaluateTrack(mTrack, source.queuedFrame, queued))
        rotation = Lerp(rotation, queued, source.factor);
    else if (source.queued && partial > 0.0f && source.queued->EvaluateTrack(mTrack, 0.0f, queued))
        rotation = Lerp(rotation, queued, partial);
    mAnimRotation = rotation;
    // The override is mixed in after the motions are blended and before the parent's rotation
    // applies, so it is relative to the parent, and the children follow it.
    if (mOverrideWeight > 0.0f)
        mAnimRotation = Lerp(mAnimRotation, mOverrideRotation, mOverrideWeight);
    mWorldRotation = mAnimRotation;
    // The vertices round the bone take the skeleton's scale, the bone's own, or both.
    bool scaled = false;
    Vector3 vertexScale(1, 1, 1);
    if (skeletonScale) {
        position = Scaled(position, *skeletonScale);
        vertexScale = *skeletonScale;
        scaled = true;
    }
    if (mScaleOverride) {
        position = Scaled(position, mScaleValue);
        // A skeleton scale of (2, 2, 2) and an own scale of (1, 3, 1) give (2, 6, 2). Children
        // inherit only world position and rotation, so a bone's own scale does not stretch the
        // bones below it.
        vertexScale = Scaled(vertexScale, mScaleValue);
        scaled = true;
    }
    if (mParent) {
        // The scaled position is still in the parent's frame; it is turned and moved by the
        // parent's world pose, which must be this update's.
        position = Rotated(mParent->mWorldRotation, position) + mParent->mWorldPosition;
        mWorldRotation = mParent->mWorldRotation * mAnimRotation;
    }
    mWorldPosition = position;
    // The world pose is complete by now, so children can be posed and bones queried even when no
    // vertices are written.
    if (!skin || model < 0 || model >= int(mLinks.size()))
        return;
    const BoneModelLink& link = mLinks[std::size_t(model)];
    if (!link.modelData || !link.copies || !link.runs || !link.targets)
        return;
    // One set of rotation factors per bone, then the vertices four at a time.
    const SkinMove move(ComputeRotationFactorsOrIdentity(mWorldRotation), mWorldPosition,
                        scaled ? &vertexScale : nullptr);
    const SkinRuns& runs = *link.runs;
    Direct3DLitVertex* const* target = link.targets;
    const std::uint32_t* copies = runs.copies.data();
    std::size_t left = runs.copies.size();
    for (const SkinRuns::Block& block : runs.blocks) {
        SkinMove::Lanes x, y, z;
        move.Apply(block, x, y, z);
        // The last block may be part filled: 6 vertices take two blocks, with 4 lanes written from
        // the first and 2 from the second.
        const std::size_t lanes = std::min<std::size_t>(left, 4);
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            // The target pointer advances once per copy. A count of 0 writes nothing and leaves it
            // in place for the next vertex.
            for (std::uint32_t n = copies[lane]; n > 0; --n)
                (*target++)->SetPosition(x[lane], y[lane], z[lane]);
        }
        copies += lanes;
        left -= lanes;
    }
}

void Bone::EvaluateTree(const PoseSource& source, int model, bool skin) {
    std::size_t next = 0;
    EvaluateKept(source, {}, next, model, skin, nullptr); // nothing kept: each bone inherits
}

void Bone::EvaluateKept(const PoseSource& inherited, const std::vector<BoneSource>& kept,
                        std::size_t& next, int model, bool skin, const Vector3* skeletonScale) {
    for (Bone* bone = this; bone; bone = bone->GetNext()) {
        Fetch(bone->mChild.get());
        Fetch(bone->mNext.get());
        // Only the head of the list is compared, so kept must be in the order of this walk; an
        // entry whose bone is not met would hold back all those after it.
        const bool own = next < kept.size() && kept[next].bone == bone;
        const PoseSource& source = own ? kept[next++].source : inherited;
        bone->Evaluate(source, model, skin, skeletonScale);
        // Children inherit the source this bone used, while its next sibling goes back to the
        // inherited one.
        if (bone->mChild)
            bone->mChild->EvaluateKept(source, kept, next, model, skin, skeletonScale);
    }
}

// --- SKL ----------------------------------------------------------------------------------

void Bone::WriteSkeleton(std::ostream& stream) const {
    // Call it on the root: the count takes in following siblings, and ReadSkeleton refuses a first
    // bone that has any.
    binary::Put(stream, std::uint32_t(CountTree()));
    WriteRecord(stream);
}

// A bone's fields come after the records of its next sibling and first child. For a root with
// children A and B, the fields are written in the order B, A, root. ReadRecord must follow the
// same order.
void Bone::WriteRecord(std::ostream& stream) const {
    binary::Put(stream, std::uint8_t(mNext ? 1 : 0));
    if (mNext)
        mNext->WriteRecord(stream);
    binary::Put(stream, std::uint8_t(mChild ? 1 : 0));
    if (mChild)
        mChild->WriteRecord(stream);
    binary::PutValue(stream, mPosition);
    binary::PutValue(stream, mRotation);
    Matrix43::WriteBinary(stream, mTransform);
    binary::PutValue(stream, mWorldPosition);
    binary::PutValue(stream, mAnimRotation);
    binary::PutValue(stream, mWorldRotation);
    String::WriteBinary(stream, mName);
    binary::Put(stream, mTrack);
    // Tells the reader that bounds follow. ReadRecord also accepts 0, and the bone then keeps its
    // default bounds.
    binary::Put(stream, std::uint8_t(1));
    binary::PutValue(stream, mBounds.centre);
    binary::Put(stream, mBounds.radius);
    binary::PutValue(stream, mBounds.secondCentre);
    binary::PutValue(stream, mBounds.axisPoint);
    binary::Put(stream, mBounds.axisRadius);
}

std::unique_ptr<Bone> Bone::ReadRecord(std::istream& stream, Bone* parent, int& budget) {
    // The budget is shared by the whole recursion and drops by one per bone, which also limits how
    // deep a damaged stream can drive it.
    if (--budget < 0)
        return nullptr;
    auto bone = std::make_unique<Bone>();
    bone->mParent = parent;
    std::uint8_t flag = 0;
    if (!binary::Get(stream, flag))
        return nullptr;
    if (flag) {
        bone->mNext = ReadRecord(stream, parent, budget);
        if (!bone->mNext)
            return nullptr;
    }
    if (!binary::Get(stream, flag))
        return nullptr;
    if (flag) {
        bone->mChild = ReadRecord(stream, bone.get(), budget);
        if (!bone->mChild)
            return nullptr;
    }
    // The fields are read in the order WriteRecord puts them; the chain stops at the first one
    // that fails, and the bone is then dropped with all it owns.
    bool ok = binary::GetValue(stream, bone->mPosition) &&
              binary::GetValue(stream, bone->mRotation) &&
              Matrix43::ReadBinary(stream, bone->mTransform) &&
              binary::GetValue(stream, bone->mWorldPosition) &&
              binary::GetValue(stream, bone->mAnimRotation) &&
              binary::GetValue(stream, bone->mWorldRotation) &&
              binary::GetString(stream, bone->mName) && bone->mName.Length() <= kMaxNameLength &&
              binary::Get(stream, bone->mTrack) && binary::Get(stream, flag);
    if (ok && flag) {
        BoneBounds& b = bone->mBounds;
        ok = binary::GetValue(stream, b.centre) && binary::Get(stream, b.radius) &&
             binary::GetValue(stream, b.secondCentre) && binary::GetValue(stream, b.axisPoint) &&
             binary::Get(stream, b.axisRadius);
    }
    return ok ? std::move(bone) : nullptr;
}

std::unique_ptr<Bone> Bone::ReadSkeleton(std::istream& stream) {
    std::uint32_t count = 0;
    int budget = 0;
    std::unique_ptr<Bone> root;
    if (binary::Get(stream, count) && count >= 1 && count <= std::uint32_t(kMaxBones)) {
        budget = int(count);
        root = ReadRecord(stream, nullptr, budget);
    }
    // A count of 5 with only 4 records leaves a budget of 1 and is refused, just as a fifth record
    // under a count of 4 is.
    if (root && (budget != 0 || root->mNext)) // every bone counted, one root
        root.reset();
    // Names key the bone table: two of one name would hide one bone.
    std::vector<const Bone*> bones;
    auto collect = [&](auto& self, const Bone* bone) -> void {
        for (; bone; bone = bone->GetNext()) {
            bones.push_back(bone);
            self(self, bone->GetChild());
        }
    };
    collect(collect, root.get());
    for (std::size_t i = 0; root && i < bones.size(); ++i) {
        for (std::size_t j = i + 1; j < bones.size(); ++j) {
            if (bones[i]->mName == bones[j]->mName) {
                // This frees the bones the list points to, so both loops must end here: the inner
                // by the break, the outer by its test of root.
                root.reset();
                break;
            }
        }
    }
    if (!root)
        LogLine("*** skeleton file is cut short, too large or names a bone twice");
    return root;
}

// --- CRP ----------------------------------------------------------------------------------

void Bone::WriteModelLinks(std::ostream& stream, int model) const {
    WriteLinksWalk(stream, model);
}

// A bone without a link for the model writes nothing, not even a zero count. The stream therefore
// fits only a tree of the same shape with its links allocated alike.
void Bone::WriteLinksWalk(std::ostream& stream, int model) const {
    if (model >= 0 && model < int(mLinks.size())) {
        const BoneModelLink& link = mLinks[std::size_t(model)];
        binary::Put(stream, std::int32_t(link.vertexIndices.size()));
        for (int v : link.vertexIndices)
            binary::Put(stream, std::int32_t(v));
        // A vertex without an offset is written with a zero one, so that the offsets match the
        // count the reader goes by.
        for (std::size_t k = 0; k < link.vertexIndices.size(); ++k)
            binary::PutValue(stream, k < link.offsets.size() ? link.offsets[k] : Vector3(0, 0, 0));
    }
    if (mNext)
        mNext->WriteLinksWalk(stream, model);
    if (mChild)
        mChild->WriteLinksWalk(stream, model);
}

bool Bone::ReadModelLinks(std::istream& stream, int model, int vertexCount) {
    const bool read = ReadLinksWalk(stream, model, vertexCount);
    // Done after a failed read too: some links may already hold new lists, which the old targets
    // and runs no longer match. Reading sets no copies, so a link not yet attached skins nothing
    // until AttachModel.
    LayOutSkin(model);
    if (read)
        return true;
    LogLine("*** skeleton links are cut short or name a vertex the model does not have");
    return false;
}

bool Bone::ReadLinksWalk(std::istream& stream, int model, int vertexCount) {
    if (model >= 0 && model < int(mLinks.size())) {
        BoneModelLink& link = mLinks[std::size_t(model)];
        std::int32_t count = 0;
        // A record takes 16 bytes, 4 for the index and 12 for the offset. A count of 1000 thus
        // needs 16000 bytes left, and a damaged count fails before the lists are sized from it.
        if (!binary::GetCount(stream, count, 16))
            return false;
        link.vertexIndices.assign(std::size_t(count), 0);
        link.offsets.assign(std::size_t(count), Vector3(0, 0, 0));
        for (int& v : link.vertexIndices) {
            std::int32_t index = 0;
            if (!binary::Get(stream, index) || index < 0 || index >= vertexCount)
                return false;
            v = index;
        }
        for (Vector3& offset : link.offsets) {
            if (!binary::GetValue(stream, offset))
                return false;
        }
    }
    // Siblings come before children, as in WriteLinksWalk. The first failure ends the walk,
    // leaving the links read so far filled in.
    return (!mNext || mNext->ReadLinksWalk(stream, model, vertexCount)) &&
           (!mChild || mChild->ReadLinksWalk(stream, model, vertexCount));
}
