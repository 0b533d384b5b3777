// Key tracks, motions, their binary cache form and the MOT text with its relative rotations.

#include "models/MotionData.h"
#include "models/MotionText.h"
#include "tests/models/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

using models_test::Bytes;

namespace {

// The sign of the dot product decides whether q is flipped before comparing, so (0, 0, 0, -1)
// passes against (0, 0, 0, 1). The tolerance applies to each component separately.
void ExpectQuat(const Quat& q, const Quat& expected, float tolerance = 1e-5f) {
    // q and -q are the same rotation.
    const float sign =
        q.x * expected.x + q.y * expected.y + q.z * expected.z + q.w * expected.w < 0.0f ? -1.0f
                                                                                         : 1.0f;
    EXPECT_NEAR(sign * q.x, expected.x, tolerance);
    EXPECT_NEAR(sign * q.y, expected.y, tolerance);
    EXPECT_NEAR(sign * q.z, expected.z, tolerance);
    EXPECT_NEAR(sign * q.w, expected.w, tolerance);
}

// Keys at frames 0, 4 and 8 of a 12-frame track.
PositionKeyTrack ThreeKeys() {
    PositionKeyTrack track;
    // Init takes the frame count first, then the key count. SetKey takes the value, the key index
    // and then the frame, so key 1 sits at frame 4.
    track.Init(12, 3);
    EXPECT_TRUE(track.SetKey({0, 0, 0}, 0, 0));
    EXPECT_TRUE(track.SetKey({8, 0, 0}, 1, 4));
    EXPECT_TRUE(track.SetKey({8, 16, 0}, 2, 8));
    return track;
}

// The angle is converted to radians for the axis-angle constructor: 90 degrees becomes about
// 1.5708.
Quat AboutZ(float degrees) {
    return Quat(Vector3(0, 0, 1), degrees * std::numbers::pi_v<float> / 180.0f);
}

// Stands in for a skeleton: each known name yields a track number and whether the bone is the
// root, whose positions are kept. Names are compared bare, so "Hips:" in a motion text matches
// only once the reader has stripped the colon.
MotionBoneLookup TwoBones() {
    return [](const char* name, MotionBone& bone) {
        if (std::string(name) == "Hips") {
            bone = {0, true};
            return true;
        }
        if (std::string(name) == "Tail") {
            bone = {1, false};
            return true;
        }
        // Refusing a name leaves bone untouched and marks the controller as one with no track, as
        // happens to Ghost below.
        return false;
    };
}

} // namespace

// Values between keys are linear: at 2 the track is halfway from frame 0 to frame 4, so x is 4; at
// 6 it is halfway to frame 8, so y is 8. Past the last key the value holds, but only while t is
// below the 12 frames; 12 itself, negative times and NaN are refused.
TEST(KeyTrack, EvaluatesBetweenAndAtKeysAndHoldsTheLastOne) {
    const PositionKeyTrack track = ThreeKeys();
    struct Case {
        float t;
        bool ok;
        Vector3 value;
    } cases[] = {
        {0.0f, true, {0, 0, 0}}, {2.0f, true, {4, 0, 0}},  {4.0f, true, {8, 0, 0}},
        {6.0f, true, {8, 8, 0}}, {8.0f, true, {8, 16, 0}}, {11.5f, true, {8, 16, 0}},
        {-0.5f, false, {}},      {12.0f, false, {}},       {NAN, false, {}},
    };
    for (const Case& c : cases) {
        Vector3 out(-1, -1, -1);
        EXPECT_EQ(track.Evaluate(c.t, out), c.ok) << c.t;
        if (c.ok) {
            EXPECT_FLOAT_EQ(out.x, c.value.x) << c.t;
            EXPECT_FLOAT_EQ(out.y, c.value.y) << c.t;
        }
    }
}

// With a single key there is nothing to interpolate towards, so times from 0 up to just under the
// frame count return that key.
TEST(KeyTrack, OneKeyHoldsEverywhereAndBadKeysAreRefused) {
    RotationKeyTrack track;
    track.Init(5, 1);
    EXPECT_FALSE(track.SetKey(AboutZ(90), 1, 0)); // key index outside
    EXPECT_FALSE(track.SetKey(AboutZ(90), 0, 5)); // frame outside
    EXPECT_TRUE(track.SetKey(AboutZ(90), 0, 0));
    for (float t : {0.0f, 2.5f, 4.9f}) {
        Quat q;
        ASSERT_TRUE(track.Evaluate(t, q));
        ExpectQuat(q, AboutZ(90));
    }
    RotationKeyTrack empty;
    // Time 1 lies inside the five frames, so the refusal can only come from there being no key.
    empty.Init(5, 0);
    Quat q;
    EXPECT_FALSE(empty.Evaluate(1.0f, q));
}

TEST(MotionData, RefusesKeysAndTracksOutsideItsCounts) {
    // Two tracks of ten frames: valid track indices are 0 and 1, and a track may not have more
    // keys than the motion has frames, so 11 is refused.
    MotionData motion(2, 10);
    EXPECT_FALSE(motion.InitTrack(2, 1));
    EXPECT_FALSE(motion.InitTrack(0, 11));
    EXPECT_FALSE(motion.InitRootTrack(11));
    ASSERT_TRUE(motion.InitTrack(1, 2));
    // The order here is track, frame, key index and value, unlike SetKey on a track. Key 2 is one
    // past the two keys that InitTrack made.
    EXPECT_FALSE(motion.SetTrackKey(1, 0, 2, Quat()));
    EXPECT_FALSE(motion.SetTrackKey(-1, 0, 0, Quat()));
    EXPECT_TRUE(motion.SetTrackKey(1, 0, 0, Quat()));
    EXPECT_TRUE(motion.SetTrackKey(1, 9, 1, AboutZ(90)));
    Quat q;
    // Frame 9 is the last one that can be evaluated; the time 10 equals the frame count and is
    // refused below.
    EXPECT_TRUE(motion.EvaluateTrack(1, 9.0f, q));
    ExpectQuat(q, AboutZ(90));
    EXPECT_FALSE(motion.EvaluateTrack(1, 10.0f, q));
    EXPECT_FALSE(motion.EvaluateTrack(2, 1.0f, q));
}

TEST(MotionData, TheCacheHasTheDocumentedLayoutAndReadsBack) {
    MotionData motion(1, 2);
    motion.mName = "walk";
    ASSERT_TRUE(motion.InitRootTrack(1));
    ASSERT_TRUE(motion.SetRootKey(0, 0, {1, 2, 3}));
    ASSERT_TRUE(motion.InitTrack(0, 2));
    ASSERT_TRUE(motion.SetTrackKey(0, 0, 0, Quat()));
    ASSERT_TRUE(motion.SetTrackKey(0, 1, 1, Quat(0, 0, 1, 0)));
    std::ostringstream written;
    motion.Write(written);
    Bytes expected;
    // The header is the track count followed by the frame count, both 32-bit.
    expected.I32(1).I32(2);
    // The root track comes before the bone tracks: its own frame count, a 16-bit key index for
    // each frame, the key count, then each key as its frame and three floats. Both frames name key
    // 0, the only one.
    expected.I32(2).U16(0).U16(0).I32(1).I32(0).F32(1).F32(2).F32(3);
    // A bone track has the same shape, with four floats per key in x, y, z, w order. Frame 0 names
    // key 0 and frame 1 names key 1.
    expected.I32(2).U16(0).U16(1).I32(2);
    expected.I32(0).F32(0).F32(0).F32(0).F32(1);
    expected.I32(1).F32(0).F32(0).F32(1).F32(0);
    expected.Str("walk");
    // Six more floats follow the name; they are zero for a motion that never set them.
    for (int i = 0; i < 6; ++i)
        expected.F32(0);
    EXPECT_EQ(written.str(), expected.AsString());

    std::istringstream in(written.str());
    MotionData read;
    ASSERT_TRUE(read.Read(in));
    EXPECT_EQ(read.mName, "walk");
    // Writing the motion that was read must reproduce the same bytes, which also covers fields not
    // compared one by one.
    std::ostringstream again;
    read.Write(again);
    EXPECT_EQ(again.str(), written.str());
}

TEST(MotionData, ACacheCutShortOrOutOfRangeIsRefusedAtEveryLength) {
    MotionData motion(3, 20);
    motion.mName = "idle";
    for (int t = 0; t < 3; ++t) {
        ASSERT_TRUE(motion.InitTrack(t, 2));
        ASSERT_TRUE(motion.SetTrackKey(t, 0, 0, Quat()));
        ASSERT_TRUE(motion.SetTrackKey(t, 10, 1, AboutZ(30)));
    }
    std::ostringstream written;
    motion.Write(written);
    const std::string bytes = written.str();
    // Each proper prefix is tried, from no bytes up to one byte short. A failed read must also
    // leave no tracks behind, however many were complete before the cut.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        std::istringstream in(bytes.substr(0, cut));
        MotionData read;
        EXPECT_FALSE(read.Read(in)) << cut;
        EXPECT_EQ(read.GetTrackCount(), 0);
    }
    Bytes tooMany;
    tooMany.I32(256).I32(1);
    // The padding supplies bytes after the header, so the stream does not simply end right after
    // the two counts.
    std::istringstream in(tooMany.AsString() + std::string(4096, '\0'));
    MotionData read;
    EXPECT_FALSE(read.Read(in));
    // A track covering other frames than the motion's.
    std::string other = bytes;
    const std::int32_t frames = 19;
    // Offsets 0 to 7 hold the track and frame counts, so offset 8 is the root track's own frame
    // count. Setting it to 19 contradicts the 20 in the header.
    std::memcpy(&other[8], &frames, 4);
    std::istringstream mismatched(other);
    EXPECT_FALSE(read.Read(mismatched));
}

TEST(MotionText, TurnsRelativeKeysIntoAbsoluteRotationsAndConvertsAxes) {
    // Each rotation key turns 90 degrees on from the one before, written in the file's sense:
    // the negated axis part, with y negated again by axis mode 1.
    const Quat step = AboutZ(90);
    std::ostringstream text;
    text << "// a test motion\nAnimationSequence \"test\" {\n 8\n"
         << "TransformController { \"Hips:\"\n"
         << " PositionKeys { 2\n  0 1 2 3\n  8 1 4 3 }\n"
         << " RotationKeys { 3\n";
    // The first key is the identity and the next two are each a quarter turn, so the absolute
    // rotations have to come out as 0, 90 and 180 degrees.
    for (int frame : {0, 4, 8}) {
        const Quat q = frame == 0 ? Quat() : step;
        text << "  " << frame << ' ' << -q.x << ' ' << q.y << ' ' << -q.z << ' ' << q.w << '\n';
    }
    // Ghost is unknown to the lookup, yet its keys have to be consumed for the Tail controller
    // after it to be found.
    text << " }\n ScaleKeys { 1\n  0 1 1 1 0 0 0 1 }\n}\n"
         << "TransformController { Ghost.\n PositionKeys { 0 } RotationKeys { 1 0 0 0 0 1 }"
         << " ScaleKeys { 0 } }\n"
         << "TransformController { Tail:\n PositionKeys { 1 0 9 9 9 } RotationKeys { 0 }"
         << " ScaleKeys { 0 } }\n}\n";
    std::istringstream in(text.str());
    MotionData motion;
    motion.mName = "run";
    ASSERT_TRUE(ReadMotionText(in, 2, TwoBones(), {}, motion));
    // The count of 8 in the text gives nine frames, 0 to 8, which makes room for the key at frame
    // 8.
    EXPECT_EQ(motion.GetFrameCount(), 9);
    EXPECT_EQ(motion.GetTrackCount(), 2);
    // The name set beforehand stays; the text's own name, "test", does not replace it.
    EXPECT_EQ(motion.mName, "run");
    Quat q;
    ASSERT_TRUE(motion.EvaluateTrack(0, 4.0f, q));
    ExpectQuat(q, AboutZ(90));
    ASSERT_TRUE(motion.EvaluateTrack(0, 8.0f, q));
    // Here the keys must have been accumulated: the key at frame 8 taken alone would give 90
    // degrees.
    ExpectQuat(q, AboutZ(180));
    Vector3 root;
    // Frame 4 is halfway between the position keys at 0 and 8, so y is 3 before conversion, midway
    // from 2 to 4.
    ASSERT_TRUE(motion.EvaluateRoot(4.0f, root));
    EXPECT_FLOAT_EQ(root.x, 1.0f);
    EXPECT_FLOAT_EQ(root.y, -3.0f); // mode 1 negates y
    EXPECT_FLOAT_EQ(root.z, 3.0f);
    EXPECT_EQ(motion.mTracks[1].mKeyCount, 0); // only the root keeps positions
    // Mode 0 exchanges y and z and negates the old y: y = 2, z = 3 becomes y = 3, z = -2. Mode 2
    // leaves y as it is.
    EXPECT_EQ(ConvertMotionAxes(0, {1, 2, 3}).y, 3.0f);
    EXPECT_EQ(ConvertMotionAxes(0, {1, 2, 3}).z, -2.0f);
    EXPECT_EQ(ConvertMotionAxes(2, {1, 2, 3}).y, 2.0f);
}

TEST(MotionText, AMalformedFileLeavesTheMotionAsItWas) {
    // These fail at different depths: at the header, at a frame count that is out of range, and
    // inside a controller after the header was accepted. In the last one a count of 4 allows
    // frames 0 to 4, so a key at 5 is just outside.
    const char* const bad[] = {
        "",
        "AnimationSequence x 4 }",
        "AnimationSequence x { -1 }",
        "AnimationSequence x { 70000 }",
        "AnimationSequence x { 4 TransformController { Hips: PositionKeys { 1 0 1 2 } }",
        "AnimationSequence x { 4 TransformController { Hips: PositionKeys { 1 0 1 two 3 } "
        "RotationKeys { 0 } ScaleKeys { 0 } } }",
        "AnimationSequence x { 4 TransformController { Hips: PositionKeys { 0 } RotationKeys { 5 "
        "0 0 0 0 1 } ScaleKeys { 0 } } }",
    };
    for (const char* text : bad) {
        std::istringstream in(text);
        // The motion starts with values of its own, so a partial store would show: a count of 4
        // written too early would give five frames instead of three.
        MotionData motion(1, 3);
        motion.mName = "kept";
        EXPECT_FALSE(ReadMotionText(in, 2, TwoBones(), {}, motion)) << text;
        EXPECT_EQ(motion.GetFrameCount(), 3) << text;
        EXPECT_EQ(motion.mName, "kept");
    }
    // Apart from its 300-character name this text is well formed, and an unknown name alone would
    // only be skipped, so the refusal comes from the length.
    std::istringstream longName("AnimationSequence x { 4 TransformController { " +
                                std::string(300, 'a') +
                                " PositionKeys { 0 } RotationKeys { 0 } ScaleKeys { 0 } } }");
    MotionData motion;
    EXPECT_FALSE(ReadMotionText(longName, 2, TwoBones(), {}, motion));
}

TEST(MotionData, ACacheKeyOffItsFramesOrNotFiniteIsRefused) {
    // One track of two frames, its second key as given.
    auto cache = [](std::int32_t frame, float w) {
        // Builds the cache by hand, since the key setters would turn away a bad frame before it
        // could be written. Only the second key's frame and w vary; the first case shows that the
        // remaining bytes are acceptable.
        Bytes b;
        b.I32(1).I32(2);
        b.I32(2).U16(0).U16(0).I32(1).I32(0).F32(0).F32(0).F32(0);
        b.I32(2).U16(0).U16(1).I32(2);
        b.I32(0).F32(0).F32(0).F32(0).F32(1);
        b.I32(frame).F32(0).F32(0).F32(0).F32(w);
        b.Str("m");
        for (int i = 0; i < 6; ++i)
            b.F32(0);
        return b.AsString();
    };
    const struct Case {
        std::int32_t frame;
        float w;
        bool read;
    } cases[] = {
        {1, 1.0f, true},
        {2, 1.0f, false},               // past the last frame
        {-2147483647 - 1, 1.0f, false}, // before the first
        {1, std::nanf(""), false},      // not a number
        {1, HUGE_VALF, false},          // not finite
    };
    for (const Case& c : cases) {
        std::istringstream in(cache(c.frame, c.w));
        MotionData read;
        EXPECT_EQ(read.Read(in), c.read) << c.frame;
        Quat q;
        // Time 0.5 lies between the two keys, so a good cache uses both. After a refused read
        // there is no track 0 left to evaluate.
        EXPECT_EQ(read.EvaluateTrack(0, 0.5f, q), c.read) << c.frame;
    }
}

// The frames at which every track gives a value: all of them for a motion keyed throughout;
// none when the root or a bone's track has no key; up to the first frame whose key is missing
// (as a cache may say); and worked out again when a key is set after it was asked.
TEST(MotionData, WholeFramesEndWhereSomeTrackHasNoValue) {
    auto keyed = [](int tracks, int frames) {
        MotionData motion(tracks, frames);
        // One key at frame 0 is enough for the root and for each track, because it holds over the
        // later frames.
        motion.InitRootTrack(1);
        motion.SetRootKey(0, 0, {0, 0, 0});
        for (int t = 0; t < tracks; ++t) {
            motion.InitTrack(t, 1);
            motion.SetTrackKey(t, 0, 0, Quat());
        }
        return motion;
    };
    struct Case {
        const char* name;
        void (*change)(MotionData&);
        int whole;
    };
    // In the missing-key case frame 7 names key 5 of a track that has one key, so frames 0 to 6
    // remain and the count is 7, even though later frames are valid again.
    const Case cases[] = {
        {"keyed throughout", [](MotionData&) {}, 12},
        {"a bone's track without keys", [](MotionData& m) { m.InitTrack(2, 0); }, 0},
        {"the root without keys", [](MotionData& m) { m.InitRootTrack(0); }, 0},
        {"a frame naming a missing key", [](MotionData& m) { m.mTracks[1].mFrameKeys[7] = 5; }, 7},
        {"no frames", [](MotionData& m) { m = MotionData(3, 0); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotionData motion = keyed(3, 12);
        c.change(motion);
        EXPECT_EQ(motion.GetWholeFrames(), c.whole);
    }
    MotionData motion = keyed(3, 12);
    // The two new keys have not been given values, yet the count stays 12: what matters is that
    // the key a frame names exists. Asking here also gives the next InitTrack an earlier answer to
    // invalidate.
    motion.InitTrack(0, 2);
    EXPECT_EQ(motion.GetWholeFrames(), 12);
    motion.InitTrack(0, 0);
    EXPECT_EQ(motion.GetWholeFrames(), 0) << "a stale answer";
    // InitTrack has to run first, because a track with no keys has no key 0 to set; && keeps that
    // order.
    EXPECT_TRUE(motion.InitTrack(0, 1) && motion.SetTrackKey(0, 0, 0, Quat()));
    EXPECT_EQ(motion.GetWholeFrames(), 12);
}
