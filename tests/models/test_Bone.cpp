// Skeletons: binding, posing and skinning, and the SKL and CRP cache forms.

#include "common/renderer/Direct3DLitVertex.h"
#include "models/Bone.h"
#include "models/ModelData.h"
#include "models/MotionData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <sstream>
#include <vector>

namespace {

Quat AboutZ(float degrees) {
    return Quat(Vector3(0, 0, 1), degrees * std::numbers::pi_v<float> / 180.0f);
}

// A root at the origin, a spine 10 up and a head 10 above that; vertex 0 on the root, 1 and 2
// on the spine, 3 on the head. Each position has two lit copies.
struct Rig {
    Rig() {
        root = std::make_unique<Bone>();
        root->mName = "Root";
        root->mTrack = 0;
        auto spine = std::make_unique<Bone>();
        spine->mName = "Spine";
        spine->mTrack = 1;
        spine->mPosition = {0, 0, 10};
        auto head = std::make_unique<Bone>();
        head->mName = "Head";
        head->mTrack = 2;
        head->mPosition = {0, 0, 10};
        spine->AddChild(std::move(head));
        root->AddChild(std::move(spine));
        for (const Vector3& p :
             {Vector3(1, 0, 0), Vector3(5, 0, 10), Vector3(0, 5, 12), Vector3(0, 0, 25)})
            data.AppendVertex(p);
        lit.resize(8);
        VertexCopyMap::Builder litCopies(4);
        for (std::size_t i = 0; i < 8; ++i)
            litCopies.Add(i / 2, &lit[i]);
        copies = litCopies.Finish();
        EXPECT_TRUE(root->AllocateModelLinks(1));
        root->AddVertex(0, 0);
        root->Find("Spine")->AddVertex(1, 0);
        root->Find("Spine")->AddVertex(2, 0);
        root->Find("Head")->AddVertex(3, 0);
        root->Bind(&data, &copies, 0);
    }
    Vector3 Lit(int i) const { return {lit[size_t(i)].x, lit[size_t(i)].y, lit[size_t(i)].z}; }

    std::unique_ptr<Bone> root;
    ModelData data;
    std::vector<Direct3DLitVertex> lit;
    VertexCopyMap copies;
};

// The root stays at the origin; the spine turns by spineDegrees about z at frame 1.
MotionData TurnSpine(float spineDegrees) {
    MotionData motion(3, 2);
    EXPECT_TRUE(motion.InitRootTrack(1));
    EXPECT_TRUE(motion.SetRootKey(0, 0, {0, 0, 0}));
    for (int t = 0; t < 3; ++t) {
        EXPECT_TRUE(motion.InitTrack(t, 2));
        EXPECT_TRUE(motion.SetTrackKey(t, 0, 0, Quat()));
        EXPECT_TRUE(motion.SetTrackKey(t, 1, 1, t == 1 ? AboutZ(spineDegrees) : Quat()));
    }
    return motion;
}

void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

} // namespace

TEST(Bone, BindingWithIdentityOrientationsOffsetsFromTheWorldPosition) {
    Rig rig;
    const Bone* spine = rig.root->Find("Spine");
    ExpectNear(spine->mWorldPosition, {0, 0, 10});
    ExpectNear(spine->mLinks[0].offsets[0], {5, 0, 0});
    ExpectNear(spine->mLinks[0].offsets[1], {0, 5, 2});
    ExpectNear(rig.root->Find("Head")->mLinks[0].offsets[0], {0, 0, 5});
    EXPECT_EQ(rig.root->CountTree(), 3);
    EXPECT_FALSE(rig.root->AllocateModelLinks(2)); // once per tree
    EXPECT_FALSE(rig.root->AddVertex(0, 1));
    EXPECT_GT(rig.root->Find("Head")->mBounds.radius, 0.0f);
}

TEST(Bone, PosingTurnsTheSubtreeAndSkinsEveryCopy) {
    Rig rig;
    const MotionData motion = TurnSpine(90);
    rig.root->EvaluateTree({&motion, 1.0f}, 0, true);
    // The spine's (5, 0) offset turns to (0, 5); the head above it turns with it.
    ExpectNear(rig.Lit(2), {0, 5, 10});
    ExpectNear(rig.Lit(3), {0, 5, 10});
    ExpectNear(rig.Lit(4), {-5, 0, 12});
    ExpectNear(rig.Lit(6), {0, 0, 25});
    ExpectNear(rig.Lit(0), {1, 0, 0});
    // Halfway, the interpolated rotation is 45 degrees (not renormalised, so a little short).
    rig.root->EvaluateTree({&motion, 0.5f}, 0, true);
    EXPECT_NEAR(rig.Lit(2).x, rig.Lit(2).y, 1e-4f);
}

TEST(Bone, WithoutTheSkinFlagBonesMoveButVerticesDoNot) {
    Rig rig;
    const MotionData motion = TurnSpine(90);
    rig.root->EvaluateTree({&motion, 0.0f}, 0, true);
    const Vector3 before = rig.Lit(2);
    rig.root->EvaluateTree({&motion, 1.0f}, 0, false);
    ExpectNear(rig.Lit(2), before);
    const Vector3 head = rig.root->Find("Head")->mWorldPosition;
    ExpectNear(head, {0, 0, 20});
    // A frame outside the motion leaves the previous pose.
    rig.root->EvaluateTree({&motion, 5.0f}, 0, true);
    ExpectNear(rig.Lit(2), before);
}

TEST(Bone, ABlendFadesTowardTheQueuedMotion) {
    Rig rig;
    const MotionData still = TurnSpine(0), turned = TurnSpine(90);
    rig.root->EvaluateTree({&still, 1.0f, &turned, 1.0f, 1.0f}, 0, true);
    ExpectNear(rig.Lit(2), {0, 5, 10});
    rig.root->EvaluateTree({&still, 1.0f, &turned, 1.0f, 0.0f}, 0, true);
    ExpectNear(rig.Lit(2), {5, 0, 10});
}

TEST(Bone, TheSklAndCrpCachesGiveIdenticalSkinnedVertices) {
    Rig rig;
    std::ostringstream skeleton, links;
    rig.root->WriteSkeleton(skeleton);
    rig.root->WriteModelLinks(links, 0);

    std::istringstream skeletonIn(skeleton.str()), linksIn(links.str());
    std::unique_ptr<Bone> read = Bone::ReadSkeleton(skeletonIn);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->CountTree(), 3);
    ASSERT_TRUE(read->AllocateModelLinks(1));
    ASSERT_TRUE(read->ReadModelLinks(linksIn, 0, rig.data.mPositions.GetCount()));
    std::vector<Direct3DLitVertex> lit(8);
    VertexCopyMap::Builder litCopies(4);
    for (std::size_t i = 0; i < 8; ++i)
        litCopies.Add(i / 2, &lit[i]);
    const VertexCopyMap copies = litCopies.Finish();
    read->AttachModel(&rig.data, &copies, 0);
    std::ostringstream again;
    read->WriteSkeleton(again);
    EXPECT_EQ(again.str(), skeleton.str());

    const MotionData motion = TurnSpine(37);
    for (float frame : {0.0f, 0.3f, 1.0f}) {
        rig.root->EvaluateTree({&motion, frame}, 0, true);
        read->EvaluateTree({&motion, frame}, 0, true);
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(lit[i].x, rig.lit[i].x);
            EXPECT_EQ(lit[i].y, rig.lit[i].y);
            EXPECT_EQ(lit[i].z, rig.lit[i].z);
        }
    }
}

TEST(Bone, DamagedCachesAreRefused) {
    Rig rig;
    std::ostringstream skeleton, links;
    rig.root->WriteSkeleton(skeleton);
    rig.root->WriteModelLinks(links, 0);
    const std::string bytes = skeleton.str();
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        std::istringstream in(bytes.substr(0, cut));
        EXPECT_FALSE(Bone::ReadSkeleton(in)) << cut;
    }
    // A count that does not match the tree, and more than 255 bones.
    for (std::uint32_t count : {2u, 4u, 256u}) {
        std::string other = bytes;
        std::memcpy(&other[0], &count, 4);
        std::istringstream in(other);
        EXPECT_FALSE(Bone::ReadSkeleton(in)) << count;
    }
    // Vertex indices must lie inside the model.
    std::unique_ptr<Bone> read;
    {
        std::istringstream in(bytes);
        read = Bone::ReadSkeleton(in);
    }
    ASSERT_TRUE(read && read->AllocateModelLinks(1));
    std::istringstream linksIn(links.str());
    EXPECT_FALSE(read->ReadModelLinks(linksIn, 0, 3));
    const std::string linkBytes = links.str();
    for (std::size_t cut = 0; cut < linkBytes.size(); ++cut) {
        std::istringstream in(linkBytes.substr(0, cut));
        EXPECT_FALSE(read->ReadModelLinks(in, 0, 4)) << cut;
    }
}

// Copies of a skeleton share the runs posing reads while their lit copies are laid out alike;
// each still poses its own vertices exactly as a skeleton of its own would (to the bit), and a
// copy laid out otherwise, or bound again, gets runs of its own without touching the others'.
TEST(Bone, CopiesShareWhatPosingReadsAndEachPosesAsASkeletonOfItsOwn) {
    Rig rig;
    const auto attachCopy = [&](std::vector<Direct3DLitVertex>& lit, VertexCopyMap& copies,
                                std::size_t extraCopyOf) {
        lit.assign(9, {});
        VertexCopyMap::Builder litCopies(4);
        for (std::size_t i = 0; i < 8; ++i)
            litCopies.Add(i / 2, &lit[i]);
        if (extraCopyOf < 4) // a third lit copy of one position
            litCopies.Add(extraCopyOf, &lit[8]);
        copies = litCopies.Finish();
        std::unique_ptr<Bone> copy = rig.root->CloneTree(nullptr);
        copy->AttachModel(&rig.data, &copies, 0);
        return copy;
    };
    std::vector<Direct3DLitVertex> litA, litB, litC;
    VertexCopyMap copiesA, copiesB, copiesC;
    std::unique_ptr<Bone> a = attachCopy(litA, copiesA, 4);
    std::unique_ptr<Bone> b = attachCopy(litB, copiesB, 4);
    std::unique_ptr<Bone> c = attachCopy(litC, copiesC, 2); // vertex 2 has three copies
    const Bone* spineA = a->Find("Spine");
    EXPECT_EQ(spineA->mLinks[0].runs, rig.root->Find("Spine")->mLinks[0].runs);
    EXPECT_EQ(b->Find("Spine")->mLinks[0].runs, spineA->mLinks[0].runs);
    EXPECT_NE(c->Find("Spine")->mLinks[0].runs, spineA->mLinks[0].runs);
    EXPECT_EQ(c->Find("Head")->mLinks[0].runs, rig.root->Find("Head")->mLinks[0].runs);

    const auto expectSame = [](const std::vector<Direct3DLitVertex>& got,
                               const std::vector<Direct3DLitVertex>& want, std::size_t count,
                               const char* what) {
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_EQ(std::memcmp(&got[i].x, &want[i].x, sizeof(float)), 0) << what << i;
            EXPECT_EQ(std::memcmp(&got[i].y, &want[i].y, sizeof(float)), 0) << what << i;
            EXPECT_EQ(std::memcmp(&got[i].z, &want[i].z, sizeof(float)), 0) << what << i;
        }
    };
    const MotionData turn = TurnSpine(37), other = TurnSpine(-80);
    for (float frame : {0.0f, 0.4f, 1.0f}) {
        // Each copy in a pose of its own; the rig, a skeleton of its own, in each pose after.
        a->EvaluateTree({&turn, frame}, 0, true);
        b->EvaluateTree({&other, 1.0f - frame}, 0, true);
        c->EvaluateTree({&turn, frame}, 0, true);
        rig.root->EvaluateTree({&turn, frame}, 0, true);
        expectSame(litA, rig.lit, 8, "a ");
        EXPECT_EQ(litA[8].x, 0.0f) << "a copy writes only its own vertices";
        EXPECT_EQ(litC[8].x, litC[5].x);
        EXPECT_EQ(litC[8].y, litC[5].y);
        EXPECT_EQ(litC[8].z, litC[5].z);
        expectSame(litC, rig.lit, 8, "c ");
        rig.root->EvaluateTree({&other, 1.0f - frame}, 0, true);
        expectSame(litB, rig.lit, 8, "b ");
    }

    // Bound again at a new rest pose, the original's runs change; the copies keep theirs.
    const std::shared_ptr<const SkinRuns> before = spineA->mLinks[0].runs;
    rig.root->Find("Spine")->mPosition = {0, 0, 12};
    rig.root->Bind(&rig.data, &rig.copies, 0);
    EXPECT_NE(rig.root->Find("Spine")->mLinks[0].runs, before);
    EXPECT_EQ(spineA->mLinks[0].runs, before);
    const SkinRuns::Block& first = before->blocks.front();
    ExpectNear({first.x[0], first.y[0], first.z[0]}, {5, 0, 0});
}

// Skinning moves vertices four at a time; each lit copy gets, to the bit, its offset (scaled
// when the skeleton is) turned by the bone's rotation and moved to the bone, one vertex at a
// time. Twenty-three vertices leave a partial last block, and the copies run from none to three.
TEST(Bone, EachVertexIsMovedToTheBitAsAloneWhateverItsBlockAndCopies) {
    constexpr int kVertices = 23;
    Bone root;
    root.mName = "Root";
    root.mTrack = 0;
    ModelData data;
    // Coordinates of mixed sizes, so that sums in another order would round otherwise.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> power(-3, 3);
    const auto coordinate = [&] { return unit(random) * std::pow(10.0f, float(power(random))); };
    for (int v = 0; v < kVertices; ++v)
        data.AppendVertex({coordinate(), coordinate(), coordinate()});
    std::vector<Direct3DLitVertex> lit(kVertices * 3);
    VertexCopyMap::Builder litCopies(kVertices);
    std::size_t used = 0;
    for (int v = 0; v < kVertices; ++v)
        for (int c = 0; c < (v * 7) % 4; ++c)
            litCopies.Add(std::size_t(v), &lit[used++]);
    const VertexCopyMap copies = litCopies.Finish();
    ASSERT_TRUE(root.AllocateModelLinks(1));
    for (int v = 0; v < kVertices; ++v)
        root.AddVertex(v, 0);
    root.Bind(&data, &copies, 0);

    // Keys off the unit sphere, so that the rotation's own scale takes part.
    MotionData motion(1, 2);
    ASSERT_TRUE(motion.InitRootTrack(2));
    ASSERT_TRUE(motion.SetRootKey(0, 0, {1.5f, -2.25f, 3.0f}));
    ASSERT_TRUE(motion.SetRootKey(1, 1, {-0.5f, 4.0f, 0.75f}));
    ASSERT_TRUE(motion.InitTrack(0, 2));
    ASSERT_TRUE(motion.SetTrackKey(0, 0, 0, Quat(0.3f, -0.5f, 0.2f, 0.9f)));
    ASSERT_TRUE(motion.SetTrackKey(0, 1, 1, Quat(-0.7f, 0.1f, 0.6f, 0.4f)));
    const Vector3 scale(1.25f, 0.5f, -2.0f);
    for (const Vector3* skeletonScale : {static_cast<const Vector3*>(nullptr), &scale}) {
        for (const float frame : {0.0f, 0.37f, 1.0f}) {
            SCOPED_TRACE(frame);
            std::fill(lit.begin(), lit.end(), Direct3DLitVertex{});
            root.Evaluate({&motion, frame}, 0, true, skeletonScale);
            const RotationFactors factors = ComputeRotationFactorsOrIdentity(root.mWorldRotation);
            const BoneModelLink& link = root.mLinks[0];
            for (int v = 0; v < kVertices; ++v) {
                Vector3 offset = link.offsets[std::size_t(v)];
                if (skeletonScale)
                    offset = {offset.x * scale.x, offset.y * scale.y, offset.z * scale.z};
                Vector3 want;
                RotateWithFactors(factors, offset, want);
                want += root.mWorldPosition;
                for (const Direct3DLitVertex* copy : copies[std::size_t(v)]) {
                    EXPECT_EQ(std::memcmp(&copy->x, &want.x, sizeof(float)), 0) << v;
                    EXPECT_EQ(std::memcmp(&copy->y, &want.y, sizeof(float)), 0) << v;
                    EXPECT_EQ(std::memcmp(&copy->z, &want.z, sizeof(float)), 0) << v;
                }
            }
            for (std::size_t unused = used; unused < lit.size(); ++unused)
                EXPECT_EQ(lit[unused].x, 0.0f) << "nothing past the copies is written";
        }
    }
}
